#include "platform/crtc.h"

namespace zepa {

namespace {

// Vertical retrace on the last two lines of the frame, so that it ends
// exactly where line 0 begins.
constexpr int kRetraceFirstLine = kLinesPerFrame - 2;

// The VGA BIOS's emulated underline for 16-line cells.
constexpr std::uint8_t kModeThreeCursorStart = 0x0D;
constexpr std::uint8_t kModeThreeCursorEnd = 0x0E;

}  // namespace

std::uint8_t InputStatusAt(int line, int dot) {
  std::uint8_t value = 0;
  if (line >= kDisplayedLines || dot >= kDisplayedDots) value |= status::kDisplayBlanked;
  if (line >= kRetraceFirstLine) value |= status::kVerticalRetrace;
  return value;
}

// The bits change only at the start of a line or of its horizontal blank.
Dots DotsUntilStatusChange(int line, int dot) {
  const std::uint8_t now = InputStatusAt(line, dot);
  Dots t = 0;
  for (;;) {
    const int next_dot = dot < kDisplayedDots ? kDisplayedDots : kDotsPerLine;
    t += next_dot - dot;
    dot = next_dot;
    if (dot == kDotsPerLine) {
      dot = 0;
      line = (line + 1) % kLinesPerFrame;
    }
    if (InputStatusAt(line, dot) != now) return t;
  }
}

std::array<std::uint8_t, Crtc::kRegisters> Crtc::ModeThreeRegisters() {
  std::array<std::uint8_t, kRegisters> regs{};
  regs[crtc::kCursorStart] = kModeThreeCursorStart;
  regs[crtc::kCursorEnd] = kModeThreeCursorEnd;
  return regs;
}

void Crtc::Write(std::uint8_t value) {
  if (index_ < kRegisters) regs_[index_] = value;
  written_ = true;
}

std::uint16_t Crtc::CursorOffset() const {
  return static_cast<std::uint16_t>(regs_[crtc::kCursorLocationHigh] << 8 | regs_[crtc::kCursorLocationLow]);
}

void Crtc::SetCursorLines(std::uint8_t start, std::uint8_t end) {
  regs_[crtc::kCursorStart] = start;
  regs_[crtc::kCursorEnd] = end;
  written_ = true;
}

void Crtc::SetRegister(std::uint8_t index, std::uint8_t value) {
  if (index < kRegisters) regs_[index] = value;
  written_ = true;
}

void Crtc::SetCursorOffset(std::uint16_t offset) {
  regs_[crtc::kCursorLocationHigh] = static_cast<std::uint8_t>(offset >> 8);
  regs_[crtc::kCursorLocationLow] = static_cast<std::uint8_t>(offset & 0xFF);
  written_ = true;
}

void Crtc::Reset() {
  *this = {};
  written_ = true;
}

bool Crtc::TakeWritten() {
  const bool written = written_;
  written_ = false;
  return written;
}

}  // namespace zepa
