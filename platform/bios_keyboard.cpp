/*
 * Translates characters and key names into keystrokes and queues keystrokes in a ring addressed
 * like the BIOS buffer. Names resolve through the named keys, a number or a single character; the
 * last two share ScanOfCharacter, which searches the key rows and then the named keys. Push moves
 * the tail and Pop the head, each wrapping at the buffer's end.
 */
#include "platform/bios_keyboard.h"

#include <array>
#include <string>
#include <utility>

#include "platform/cp437.h"

namespace zepa {

namespace {

constexpr std::array<NamedKey, 25> kNamedKeys{{
    {"Enter", key::kEnter}, {"Esc", key::kEsc},   {"Space", key::kSpace}, {"Backspace", key::kBackspace},
    {"Tab", key::kTab},     {"Up", key::kUp},     {"Down", key::kDown},   {"Left", key::kLeft},
    {"Right", key::kRight}, {"Home", key::kHome}, {"End", key::kEnd},     {"PgUp", key::kPgUp},
    {"PgDn", key::kPgDn},   {"Ins", key::kIns},   {"Del", key::kDel},     {"F1", key::kF1},
    {"F2", key::kF2},       {"F3", key::kF3},     {"F4", key::kF4},       {"F5", key::kF5},
    {"F6", key::kF6},       {"F7", key::kF7},     {"F8", key::kF8},       {"F9", key::kF9},
    {"F10", key::kF10},
}};

// Each row of character keys, unshifted and shifted, with the scan code of
// its first key; the codes run on along the row.
struct KeyRow {
  // A character's position counts: 'e' is at index 2 of its row, so its scan code is 0x10 + 2 =
  // 0x12.
  std::string_view characters;
  std::uint8_t first_scan;
};
constexpr std::array<KeyRow, 8> kKeyRows{{
    {"1234567890-=", 0x02},
    {"!@#$%^&*()_+", 0x02},
    {"qwertyuiop[]", 0x10},
    {"QWERTYUIOP{}", 0x10},
    {"asdfghjkl;'`", 0x1E},
    {"ASDFGHJKL:\"~", 0x1E},
    {"\\zxcvbnm,./", 0x2B},
    {"|ZXCVBNM<>?", 0x2B},
}};

std::optional<std::uint8_t> CodeNumber(std::string_view digits) {
  // Three digits at most, so the value cannot overflow; leading zeros are accepted.
  if (digits.empty() || digits.size() > 3) return std::nullopt;
  int value = 0;
  for (char d : digits) {
    if (d < '0' || d > '9') return std::nullopt;
    value = value * 10 + (d - '0');
  }
  if (value > 255) return std::nullopt;
  return static_cast<std::uint8_t>(value);
}

}  // namespace

std::span<const NamedKey> NamedKeys() { return kNamedKeys; }

std::uint8_t ScanOfCharacter(std::uint8_t character) {
  for (const KeyRow& row : kKeyRows) {
    const std::size_t at = row.characters.find(static_cast<char>(character));
    if (at != std::string_view::npos) return static_cast<std::uint8_t>(row.first_scan + at);
  }
  for (const NamedKey& named : kNamedKeys) {
    // Character 0 must not match here, or it would get the scan code of Up, the first named key
    // that types nothing.
    if (named.key.character != 0 && named.key.character == character) return named.key.scan;
  }
  return 0;
}

Keystroke KeystrokeOfCharacter(std::uint8_t character) {
  return Keystroke{ScanOfCharacter(character), character};
}

std::optional<Keystroke> KeystrokeByName(std::string_view name) {
  for (const NamedKey& named : kNamedKeys) {
    if (named.name == name) return named.key;
  }
  constexpr std::string_view kCodePrefix = "code ";
  if (name.starts_with(kCodePrefix)) {
    // "code 13" gives the same keystroke as "Enter", since the scan code is looked up from the
    // character.
    const std::optional<std::uint8_t> code = CodeNumber(name.substr(kCodePrefix.size()));
    if (!code) return std::nullopt;
    return KeystrokeOfCharacter(*code);
  }
  const std::optional<std::string> cp437 = Utf8ToCp437(name);
  // The length is tested after conversion, so a character of several UTF-8 bytes still counts as
  // one.
  if (!cp437 || cp437->size() != 1) return std::nullopt;
  return KeystrokeOfCharacter(static_cast<std::uint8_t>((*cp437)[0]));
}

std::size_t BiosKeyboard::KeysWaiting() const {
  // The tail may have wrapped below the head: head 0x3A and tail 0x20 give -26, plus 32 is 6
  // bytes, so 3 keys.
  const int span = tail_ - head_;
  return static_cast<std::size_t>((span >= 0 ? span : span + (kBufferEnd - kBufferStart)) / 2);
}

void BiosKeyboard::SetHead(std::uint16_t head) {
  if (head >= kBufferStart && head < kBufferEnd && head % 2 == 0) head_ = head;
}

bool BiosKeyboard::Push(Keystroke key) {
  std::uint16_t next = static_cast<std::uint16_t>(tail_ + 2);
  if (next == kBufferEnd) next = kBufferStart;
  // Moving the tail onto the head would make a full ring look empty. The interrupt mask is not
  // consulted here.
  if (next == head_) return false;
  // The pointers are byte offsets from 0x1E in steps of 2, hence the halving. Enter is stored as
  // 0x1C0D.
  words_[(tail_ - kBufferStart) / 2] = static_cast<std::uint16_t>(key.scan << 8 | key.character);
  tail_ = next;
  return true;
}

std::optional<Keystroke> BiosKeyboard::Pop() {
  if (Empty()) return std::nullopt;
  const std::uint16_t word = words_[(head_ - kBufferStart) / 2];
  head_ = static_cast<std::uint16_t>(head_ + 2);
  if (head_ == kBufferEnd) head_ = kBufferStart;
  return Keystroke{static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word & 0xFF)};
}

}  // namespace zepa
