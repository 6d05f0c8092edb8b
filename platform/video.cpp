#include "platform/video.h"

#include <algorithm>

#include "platform/machine.h"
#include "platform/rom_font.h"

namespace zepa {

namespace {

// Vertical retrace on the last two lines of the frame, so that it ends
// exactly where line 0 begins.
constexpr int kRetraceFirstLine = kLinesPerFrame - 2;

std::uint8_t StatusAt(int line, int dot) {
  std::uint8_t value = 0;
  if (line >= kDisplayedLines || dot >= kDisplayedDots) value |= status::kDisplayBlanked;
  if (line >= kRetraceFirstLine) value |= status::kVerticalRetrace;
  return value;
}

std::uint8_t InputStatus(const Machine& m) { return StatusAt(m.BeamLine(), m.BeamDot()); }

// Machine time at which the input status register next reads differently.
// The bits change only at the start of a line or of its horizontal blank.
Dots NextStatusChange(const Machine& m) {
  int line = m.BeamLine();
  int dot = m.BeamDot();
  const std::uint8_t now = StatusAt(line, dot);
  Dots t = m.Now();
  for (;;) {
    const int next_dot = dot < kDisplayedDots ? kDisplayedDots : kDotsPerLine;
    t += next_dot - dot;
    dot = next_dot;
    if (dot == kDotsPerLine) {
      dot = 0;
      line = (line + 1) % kLinesPerFrame;
    }
    if (StatusAt(line, dot) != now) return t;
  }
}

std::uint8_t ReadDacData(DacState& dac) {
  const std::uint8_t value = dac.entries[3 * dac.read_index + dac.read_phase];
  if (++dac.read_phase == 3) {
    dac.read_phase = 0;
    ++dac.read_index;
  }
  return value;
}

// BIOS cursor emulation: shapes given for 8-line cells are scaled to the
// 16-line cells of the text mode. Lines past 7, and with them every shape
// that sets the cursor-off bit (line 32 and up), are written as given.
std::uint8_t EmulatedLine(std::uint8_t line, bool is_start) {
  if (line > 7) return line;
  if (is_start && line == 0) return 0;
  return static_cast<std::uint8_t>(line + 7);
}

}  // namespace

// A program reading the status register over and over with nothing in
// between sees the same value until the beam reaches the next change, so
// machine time can go straight to just before the read that would first see
// it. The reads stay on their grid of kPortAccessDots, and the jump stops at
// the first frame boundary or hook wake-up, where input may arrive that the
// next read delivers: time, beam, frames and input reach the program exactly
// as without the jump. What it takes for granted is that a loop which read
// the same value twice and reads again goes on while the value lasts. A loop
// that counted its turns or wrote text memory directly between its reads
// would run fewer times, and a third loop in a row ending at once on that
// value would miss it; every wait of the programs is a plain "while the bit
// is so" loop, and their loops in a row wait for opposite values.
void VideoHardware::SkipStatusSpin() {
  const Dots now = m_.Now();
  const auto ReadsUntil = [now](Dots time) { return (time - now + kPortAccessDots - 1) / kPortAccessDots; };
  const Dots reads = std::min(ReadsUntil(NextStatusChange(m_)) - 1, ReadsUntil(m_.NextStop()));
  if (reads > 0) m_.AdvanceTo(now + reads * kPortAccessDots);
}

std::uint8_t VideoHardware::ReadInputStatus() {
  const bool consecutive = m_.PlatformCalls() == last_status_call_ && m_.Now() == last_status_time_;
  if (consecutive && same_status_reads_ >= 2 && !m_.InputPending()) SkipStatusSpin();
  m_.PlatformCall(kPortAccessDots);
  const std::uint8_t value = InputStatus(m_);
  same_status_reads_ = (consecutive && value == last_status_value_) ? same_status_reads_ + 1 : 1;
  last_status_value_ = value;
  last_status_call_ = m_.PlatformCalls();
  last_status_time_ = m_.Now();
  return value;
}

std::uint8_t VideoHardware::In(std::uint16_t port) {
  if (port == port::kInputStatus) return ReadInputStatus();
  m_.PlatformCall(kPortAccessDots);
  switch (port) {
    case port::kDacData:
      return ReadDacData(m_.dac);
    case port::kDacWriteIndex:
      return m_.dac.write_index;
    case port::kCrtcIndex:
      return m_.crtc.index;
    case port::kCrtcData:
      return m_.crtc.index < m_.crtc.regs.size() ? m_.crtc.regs[m_.crtc.index] : 0xFF;
    default:
      return 0xFF;
  }
}

void VideoHardware::Out(std::uint16_t port, std::uint8_t value) {
  m_.PlatformCall(kPortAccessDots);
  DacState& dac = m_.dac;
  switch (port) {
    case port::kDacReadIndex:
      dac.read_index = value;
      dac.read_phase = 0;
      break;
    case port::kDacWriteIndex:
      dac.write_index = value;
      dac.write_phase = 0;
      break;
    case port::kDacData:
      dac.write_latch[dac.write_phase] = value & 0x3F;
      if (++dac.write_phase == 3) {
        std::copy(dac.write_latch.begin(), dac.write_latch.end(), &dac.entries[3 * dac.write_index]);
        m_.NoteDacWrite(dac.write_index);
        dac.write_phase = 0;
        ++dac.write_index;
      }
      break;
    case port::kCrtcIndex:
      m_.crtc.index = value;
      break;
    case port::kCrtcData:
      if (m_.crtc.index < m_.crtc.regs.size()) m_.crtc.regs[m_.crtc.index] = value;
      m_.NotePictureWrite();
      break;
    default:
      break;
  }
}

void VideoHardware::SetMode3() {
  m_.PlatformCall(kBiosCallDots);
  m_.ResetVideoMode3();
  m_.NotePictureWrite();
  // The restored colours show from here on, like any DAC write, also when
  // the mode is set in the middle of a frame.
  for (int index = 0; index < 256; ++index) m_.NoteDacWrite(static_cast<std::uint8_t>(index));
  ++m_.mode_sets;
}

void VideoHardware::SelectPage(int) { m_.PlatformCall(kBiosCallDots); }

void VideoHardware::LoadFont(std::span<const std::uint8_t> font) {
  m_.PlatformCall(kBiosCallDots);
  const std::size_t n = std::min(font.size(), m_.font.size());
  std::copy_n(font.begin(), n, m_.font.begin());
  m_.NotePictureWrite();
  m_.font_is_rom =
      std::equal(m_.font.begin(), m_.font.end(), content::kRomFont.begin(), content::kRomFont.end());
}

void VideoHardware::SetCursorShape(std::uint16_t cx) {
  m_.PlatformCall(kBiosCallDots);
  m_.bios_cursor_shape = cx;
  m_.NotePictureWrite();
  m_.crtc.regs[crtc::kCursorStart] = EmulatedLine(static_cast<std::uint8_t>(cx >> 8), true);
  m_.crtc.regs[crtc::kCursorEnd] = EmulatedLine(static_cast<std::uint8_t>(cx & 0xFF), false);
}

std::uint16_t VideoHardware::KeyboardHead() {
  m_.PlatformCall(kPortAccessDots);
  if (m_.BufferEmpty()) {
    if (MachineHooks* hooks = m_.hooks()) {
      hooks->KeyboardPolledEmpty(m_);
      m_.RefreshWakeTime();
      m_.PlatformCall(0);
    }
  }
  return m_.keyboard.head;
}

std::uint16_t VideoHardware::KeyboardTail() {
  m_.PlatformCall(kPortAccessDots);
  return m_.keyboard.tail;
}

void VideoHardware::SetKeyboardHead(std::uint16_t head) {
  m_.PlatformCall(kPortAccessDots);
  if (head >= BiosKeyboard::kBufferStart && head < BiosKeyboard::kBufferEnd && head % 2 == 0) {
    m_.keyboard.head = head;
  }
}

void VideoHardware::MaskInterrupts() {
  m_.PlatformCall(kPortAccessDots);
  m_.interrupts_masked = true;
}

void VideoHardware::UnmaskInterrupts() {
  m_.interrupts_masked = false;
  m_.PlatformCall(kPortAccessDots);  // waiting keys reach the buffer now
}

// Whoever asks for the memory may write it: the frame counts as changed.
std::span<std::uint8_t, 4000> VideoHardware::TextMemory() {
  m_.NotePictureWrite();
  return std::span<std::uint8_t, 4000>(m_.text);
}

void VideoHardware::CopyToTextMemory(std::span<const std::uint8_t> image) {
  m_.PlatformCall(kConsoleCallDots);
  std::copy_n(image.begin(), std::min(image.size(), m_.text.size()), m_.text.begin());
  m_.NotePictureWrite();
}

}  // namespace zepa
