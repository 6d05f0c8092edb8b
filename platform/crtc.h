#pragma once
// The CRT controller: the registers the text mode uses (the cursor's shape
// and place), written by programs through ports 3D4h/3D5h and by the BIOS,
// and the input status register that follows its timing.
#include <array>
#include <cstdint>

#include "platform/types.h"

namespace zepa {

namespace crtc {
inline constexpr std::uint8_t kCursorStart = 0x0A;  // bit 5: cursor off, bits 0-4: first scan line
inline constexpr std::uint8_t kCursorEnd = 0x0B;    // bits 0-4: last scan line
inline constexpr std::uint8_t kCursorLocationHigh = 0x0E;
inline constexpr std::uint8_t kCursorLocationLow = 0x0F;
inline constexpr std::uint8_t kCursorOffBit = 0x20;
inline constexpr std::uint8_t kScanLineMask = 0x1F;
}  // namespace crtc

// Input status register 1 (3DAh).
namespace status {
inline constexpr std::uint8_t kDisplayBlanked = 0x01;  // horizontal or vertical blanking
inline constexpr std::uint8_t kVerticalRetrace = 0x08;
}  // namespace status

// The status bits with the beam at `line` and `dot` of the frame.
std::uint8_t InputStatusAt(int line, int dot);
// Dots from there until the status bits next read differently.
Dots DotsUntilStatusChange(int line, int dot);

class Crtc {
 public:
  static constexpr std::size_t kRegisters = 0x19;

  std::uint8_t Index() const { return index_; }
  void SelectIndex(std::uint8_t index) { index_ = index; }
  // The selected register; FFh past the last.
  std::uint8_t Read() const { return index_ < kRegisters ? regs_[index_] : 0xFF; }
  void Write(std::uint8_t value);  // into the selected register

  std::uint8_t CursorStart() const { return regs_[crtc::kCursorStart]; }
  std::uint8_t CursorEnd() const { return regs_[crtc::kCursorEnd]; }
  std::uint16_t CursorOffset() const;  // cell index, row * 80 + column
  void SetCursorLines(std::uint8_t start, std::uint8_t end);
  void SetCursorOffset(std::uint16_t offset);
  void SetRegister(std::uint8_t index, std::uint8_t value);

  // What the mode set programs: the VGA BIOS's emulated underline, cursor home.
  void Reset();
  // Whether a register was written since the last call.
  bool TakeWritten();

 private:
  static std::array<std::uint8_t, kRegisters> ModeThreeRegisters();

  std::uint8_t index_ = 0;
  std::array<std::uint8_t, kRegisters> regs_ = ModeThreeRegisters();
  bool written_ = false;
};

}  // namespace zepa
