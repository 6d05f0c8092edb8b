#include "platform/video.h"

#include <algorithm>

#include "platform/bios_keyboard.h"
#include "platform/console.h"
#include "platform/dac.h"
#include "platform/platform_bus.h"
#include "platform/text_memory.h"

namespace zepa {

namespace {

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
  const MachineClock& clock = bus_.Time();
  const Dots now = clock.Now();
  const auto ReadsUntil = [now](Dots time) { return (time - now + kPortAccessDots - 1) / kPortAccessDots; };
  const Dots change = now + DotsUntilStatusChange(clock.BeamLine(), clock.BeamDot());
  const Dots reads = std::min(ReadsUntil(change) - 1, ReadsUntil(bus_.NextStop()));
  if (reads > 0) bus_.AdvanceTo(now + reads * kPortAccessDots);
}

std::uint8_t VideoHardware::ReadInputStatus() {
  const bool consecutive = bus_.Calls() == last_status_call_ && bus_.Time().Now() == last_status_time_;
  if (consecutive && same_status_reads_ >= 2 && !bus_.InputPending()) SkipStatusSpin();
  bus_.Call(kPortAccessDots);
  const std::uint8_t value = InputStatusAt(bus_.Time().BeamLine(), bus_.Time().BeamDot());
  same_status_reads_ = (consecutive && value == last_status_value_) ? same_status_reads_ + 1 : 1;
  last_status_value_ = value;
  last_status_call_ = bus_.Calls();
  last_status_time_ = bus_.Time().Now();
  return value;
}

std::uint8_t VideoHardware::In(std::uint16_t port) {
  if (port == port::kInputStatus) return ReadInputStatus();
  bus_.Call(kPortAccessDots);
  switch (port) {
    case port::kDacData:
      return u_.dac.ReadData();
    case port::kDacWriteIndex:
      return u_.dac.WriteIndex();
    case port::kCrtcIndex:
      return u_.crtc.Index();
    case port::kCrtcData:
      return u_.crtc.Read();
    default:
      return 0xFF;
  }
}

void VideoHardware::Out(std::uint16_t port, std::uint8_t value) {
  bus_.Call(kPortAccessDots);
  switch (port) {
    case port::kDacReadIndex:
      u_.dac.SetReadIndex(value);
      break;
    case port::kDacWriteIndex:
      u_.dac.SetWriteIndex(value);
      break;
    case port::kDacData:
      if (const std::optional<std::uint8_t> entry = u_.dac.WriteData(value)) NoteDacWrite(*entry);
      break;
    case port::kCrtcIndex:
      u_.crtc.SelectIndex(value);
      break;
    case port::kCrtcData:
      u_.crtc.Write(value);
      break;
    default:
      break;
  }
}

void VideoHardware::NoteDacWrite(std::uint8_t index) {
  u_.dac_log.Note(index, &u_.dac.Entries()[3 * index], bus_.Time().BeamLine(), bus_.Time().BeamDot());
}

void VideoHardware::SetMode3() {
  bus_.Call(kBiosCallDots);
  u_.text.Reset();
  u_.dac.Reset();
  u_.font.Reset();
  u_.crtc.Reset();
  bus_.ModeSet();  // the BIOS homes its cursor, the console's
  bios_cursor_shape_ = cursor_shape::kUnderline;
  // The restored colours show from here on, like any DAC write, also when
  // the mode is set in the middle of a frame.
  for (int index = 0; index < kDacEntries; ++index) NoteDacWrite(static_cast<std::uint8_t>(index));
  ++mode_sets_;
}

void VideoHardware::SelectPage(int) { bus_.Call(kBiosCallDots); }

void VideoHardware::LoadFont(std::span<const std::uint8_t> font) {
  bus_.Call(kBiosCallDots);
  u_.font.Load(font);
}

void VideoHardware::SetCursorShape(std::uint16_t cx) {
  bus_.Call(kBiosCallDots);
  bios_cursor_shape_ = cx;
  u_.crtc.SetCursorLines(EmulatedLine(static_cast<std::uint8_t>(cx >> 8), true),
                         EmulatedLine(static_cast<std::uint8_t>(cx & 0xFF), false));
}

std::span<std::uint8_t, kPageBytes> VideoHardware::TextMemory() { return u_.text.Cells(); }

void VideoHardware::CopyToTextMemory(std::span<const std::uint8_t> image) {
  bus_.Call(kConsoleCallDots);
  const std::span<std::uint8_t, kPageBytes> cells = u_.text.Cells();
  std::copy_n(image.begin(), std::min(image.size(), cells.size()), cells.begin());
}

}  // namespace zepa
