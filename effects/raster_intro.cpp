/*
 * Shows a red band by rewriting DAC entry 0 once per scan line, timed purely by polling the input
 * status port. PlayIntro prepares a black screen and hands over to RasterBars, which takes one
 * start line per frame from the sine table; DrawBand waits out that many lines, then writes the
 * shades.
 */
#include "effects/raster_intro.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "effects/crunch.h"
#include "effects/cursor.h"
#include "platform/video.h"

namespace zepa {

namespace {

constexpr int kBandHalfLines = 64;  // 64 lines rising, 64 falling

bool StatusBit(VideoHardware& v, std::uint8_t bit) { return (v.In(port::kInputStatus) & bit) != 0; }

void WaitStatus(VideoHardware& v, std::uint8_t bit, bool wanted) {
  while (StatusBit(v, bit) != wanted) {
  }
}

void WriteBandEntry(VideoHardware& v, std::uint8_t red) {
  v.Out(port::kDacWriteIndex, 0);
  v.Out(port::kDacData, red);
  v.Out(port::kDacData, 0);
  v.Out(port::kDacData, 0);
}

// One band line: the write lands in the horizontal blank, so it shows from
// the next line on.
void BandLine(VideoHardware& v, std::uint8_t red) {
  WaitStatus(v, status::kDisplayBlanked, true);
  WriteBandEntry(v, red);
  WaitStatus(v, status::kDisplayBlanked, false);
}

void DrawBand(VideoHardware& v, std::uint16_t lines_above) {
  // Waiting for the retrace to begin and then to end ties the line count below to the top of a
  // frame.
  WaitStatus(v, status::kVerticalRetrace, true);
  WaitStatus(v, status::kVerticalRetrace, false);
  // Runs lines_above + 1 times: with 0, the first write falls in the blank after the first
  // displayed line.
  for (int i = 0; i <= lines_above; ++i) {
    WaitStatus(v, status::kDisplayBlanked, false);
    WaitStatus(v, status::kDisplayBlanked, true);
  }
  for (int level = 0; level < kBandHalfLines; ++level) BandLine(v, static_cast<std::uint8_t>(level));
  // Ends on level 0, which leaves entry 0 black below the band.
  for (int level = kBandHalfLines - 1; level >= 0; --level) BandLine(v, static_cast<std::uint8_t>(level));
}

// Drops every waiting keystroke; true when there was one.
bool DropWaitingKeys(KeyboardPorts& k) {
  const std::uint16_t tail = k.KeyboardTail();
  if (k.KeyboardHead() == tail) return false;
  k.SetKeyboardHead(tail);
  return true;
}

}  // namespace

BarTable BuildBarTable() {
  BarTable table{};
  for (int i = 0; i < static_cast<int>(table.size()); ++i) {
    // Entry 0 gives 135, entry 32 the lowest position, 270, and entry 96 the top, 0.
    table[i] = static_cast<std::uint16_t>((std::sin(i * std::numbers::pi / 64) + 1) * 135);
  }
  return table;
}

void RasterBars(Pc m) {
  VideoHardware& v = m.video();
  KeyboardPorts& k = m.keyboard();
  const BarTable table = BuildBarTable();
  // The counter wraps at 65536, a multiple of 128, so the motion has no jump there.
  for (std::uint16_t counter = 0;; ++counter) {
    // An interrupt during the polling could make DrawBand miss a blank and shift the band.
    k.MaskInterrupts();
    DrawBand(v, table[counter % table.size()]);
    k.UnmaskInterrupts();
    if (DropWaitingKeys(k)) {
      WriteBandEntry(v, 0);
      return;
    }
  }
}

void PlayIntro(Pc m, PaletteState& p, std::span<const std::uint8_t> intro_image) {
  SavePalette(m.video(), p);
  FadeOut(m.video());
  HideCursor(m.video());
  // FadeOut leaves entry 0 alone; this blacks it too.
  BlackPalette(m.video());
  m.console().ClrScr();
  UncrunchScreen(intro_image, m.video().TextMemory());
  RasterBars(m);
  FadeOut(m.video());  // everything it steps is black already: a 64-frame pause
  m.console().ClrScr();
}

}  // namespace zepa
