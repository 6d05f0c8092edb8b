#pragma once
// The PC keyboard as programs see it through the BIOS: keystrokes (scan code
// and character), the keys known by name, the scan codes of the US layout's
// character keys (one table for every host and program), and the BIOS
// keyboard buffer with the interrupt mask that holds keys back from it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace zepa {

struct Keystroke {
  std::uint8_t scan = 0;
  std::uint8_t character = 0;  // 0 for cursor, editing and function keys
  bool operator==(const Keystroke&) const = default;
};

// Scan codes (set 1) as INT 16h hands them to programs.
namespace scan {
inline constexpr std::uint8_t kEsc = 0x01, kBackspace = 0x0E, kTab = 0x0F, kEnter = 0x1C, kSpace = 0x39;
inline constexpr std::uint8_t kF1 = 0x3B, kF2 = 0x3C, kF3 = 0x3D, kF4 = 0x3E, kF5 = 0x3F, kF6 = 0x40,
                              kF7 = 0x41, kF8 = 0x42, kF9 = 0x43, kF10 = 0x44;
inline constexpr std::uint8_t kHome = 0x47, kUp = 0x48, kPgUp = 0x49, kLeft = 0x4B, kRight = 0x4D,
                              kEnd = 0x4F, kDown = 0x50, kPgDn = 0x51, kIns = 0x52, kDel = 0x53;
}  // namespace scan

// The characters of the keys that type a control code.
namespace key_char {
inline constexpr std::uint8_t kBackspace = 8, kTab = 9, kEnter = 13, kEsc = 27, kSpace = 32;
}  // namespace key_char

// The keystrokes of the keys known by name: a control code and its key's
// scan code, or character 0 and the scan code for the keys that type nothing.
namespace key {
inline constexpr Keystroke kEnter{scan::kEnter, key_char::kEnter}, kEsc{scan::kEsc, key_char::kEsc},
    kSpace{scan::kSpace, key_char::kSpace}, kBackspace{scan::kBackspace, key_char::kBackspace},
    kTab{scan::kTab, key_char::kTab};
inline constexpr Keystroke kUp{scan::kUp, 0}, kDown{scan::kDown, 0}, kLeft{scan::kLeft, 0},
    kRight{scan::kRight, 0}, kHome{scan::kHome, 0}, kEnd{scan::kEnd, 0}, kPgUp{scan::kPgUp, 0},
    kPgDn{scan::kPgDn, 0}, kIns{scan::kIns, 0}, kDel{scan::kDel, 0};
inline constexpr Keystroke kF1{scan::kF1, 0}, kF2{scan::kF2, 0}, kF3{scan::kF3, 0}, kF4{scan::kF4, 0},
    kF5{scan::kF5, 0}, kF6{scan::kF6, 0}, kF7{scan::kF7, 0}, kF8{scan::kF8, 0}, kF9{scan::kF9, 0},
    kF10{scan::kF10, 0};
}  // namespace key

// Shift+Tab, the back-tab: character 0 with the Tab key's scan code.
inline constexpr Keystroke kBackTab{scan::kTab, 0};

struct NamedKey {
  std::string_view name;
  Keystroke key;
};

// The keys known by name: "Enter", "Esc", "Space", "Backspace", "Tab", "Up",
// "Down", "Left", "Right", "Home", "End", "PgUp", "PgDn", "Ins", "Del",
// "F1".."F10".
std::span<const NamedKey> NamedKeys();

// The scan code of the US keyboard key that types `character` (shifted or
// not), or 0 when no key types it alone.
std::uint8_t ScanOfCharacter(std::uint8_t character);
// The keystroke of a typed code page 437 character.
Keystroke KeystrokeOfCharacter(std::uint8_t character);

// A keystroke by name: a name above, a single UTF-8 character, or "code N"
// (character N, 0..255). Unknown names give nullopt.
std::optional<Keystroke> KeystrokeByName(std::string_view name);

// The BIOS keyboard buffer: a ring of 16 words at 0040:001E..003D, with its
// head and tail pointers (0040:001A, 0040:001C); one word stays free, so it
// holds 15 keys. Beside it the interrupt controller's mask, which holds
// keys back while a program has masked interrupts.
class BiosKeyboard {
 public:
  static constexpr std::uint16_t kBufferStart = 0x1E;
  static constexpr std::uint16_t kBufferEnd = 0x3E;
  static constexpr std::size_t kCapacity = (kBufferEnd - kBufferStart) / 2 - 1;  // keys it holds

  bool Empty() const { return head_ == tail_; }
  std::size_t KeysWaiting() const;
  std::uint16_t Head() const { return head_; }
  std::uint16_t Tail() const { return tail_; }
  // A head outside the ring or between its words is ignored.
  void SetHead(std::uint16_t head);
  // False when the buffer is full: the key is lost.
  bool Push(Keystroke key);
  std::optional<Keystroke> Pop();
  void Flush() { head_ = tail_; }

  bool InterruptMasked() const { return masked_; }
  void SetInterruptMasked(bool masked) { masked_ = masked; }

  void Reset() { *this = {}; }

 private:
  std::uint16_t head_ = kBufferStart;
  std::uint16_t tail_ = kBufferStart;
  std::array<std::uint16_t, kCapacity + 1> words_{};  // scan code << 8 | character
  bool masked_ = false;
};

}  // namespace zepa
