/*
 * Runs two screen effects that a key ends. RasterBars polls the input status port and rewrites DAC
 * entry 0 in the blanks, so the display itself sets its pace; PlayIntro adds the palette and
 * screen steps around it. SmashEnterPrompt works through the console and timed delays instead.
 * RasterBars drops the key that ends it, while the prompt leaves it waiting.
 */
#include "effects/intro.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>

#include "effects/crunch.h"
#include "platform/video.h"

namespace zepa {

namespace {

constexpr int kBandHalfLines = 64;  // 64 lines rising, 64 falling

bool StatusBit(Machine& m, std::uint8_t bit) { return (m.video().In(port::kInputStatus) & bit) != 0; }

void WaitStatus(Machine& m, std::uint8_t bit, bool wanted) {
  while (StatusBit(m, bit) != wanted) {
  }
}

void WriteBandEntry(Machine& m, std::uint8_t red) {
  VideoHardware& v = m.video();
  v.Out(port::kDacWriteIndex, 0);
  v.Out(port::kDacData, red);
  v.Out(port::kDacData, 0);
  v.Out(port::kDacData, 0);
}

// One band line: the write lands in the horizontal blank, so it shows from
// the next line on.
void BandLine(Machine& m, std::uint8_t red) {
  WaitStatus(m, status::kDisplayBlanked, true);
  WriteBandEntry(m, red);
  WaitStatus(m, status::kDisplayBlanked, false);
}

void DrawBand(Machine& m, std::uint16_t lines_above) {
  WaitStatus(m, status::kVerticalRetrace, true);
  WaitStatus(m, status::kVerticalRetrace, false);
  for (int i = 0; i <= lines_above; ++i) {
    WaitStatus(m, status::kDisplayBlanked, false);
    WaitStatus(m, status::kDisplayBlanked, true);
  }
  for (int v = 0; v < kBandHalfLines; ++v) BandLine(m, static_cast<std::uint8_t>(v));
  for (int v = kBandHalfLines - 1; v >= 0; --v) BandLine(m, static_cast<std::uint8_t>(v));
}

// Drops every waiting keystroke; true when there was one.
bool DropWaitingKeys(Machine& m) {
  VideoHardware& v = m.video();
  const std::uint16_t tail = v.KeyboardTail();
  // Equal head and tail mean an empty buffer, so moving the head to the tail drops the keys
  // without reading them.
  if (v.KeyboardHead() == tail) return false;
  v.SetKeyboardHead(tail);
  return true;
}

void ModifyCursorOffBit(Machine& m, std::uint8_t (*change)(std::uint8_t)) {
  VideoHardware& v = m.video();
  v.Out(port::kCrtcIndex, crtc::kCursorStart);
  const std::uint8_t value = v.In(port::kCrtcData);
  v.Out(port::kCrtcIndex, crtc::kCursorStart);
  v.Out(port::kCrtcData, change(value));
}

// The prompt line, columns 31..53 of row 24, and its colours at rest.
constexpr int kPromptRow = 24;
constexpr int kPromptColumn = 31;
constexpr std::string_view kPromptLine = ".xX SMasH tHe eNteR Xx.";
struct PromptPiece {
  std::string_view text;
  int colour;
};
constexpr PromptPiece kPromptPieces[] = {
    {".", 8}, {"x", 3}, {"X", 11}, {" SMasH tHe eNteR ", 8}, {"X", 11}, {"x", 3}, {".", 8},
};
// Ends on 8, the letters' colour at rest, so the pulse leaves each letter as it found it.
constexpr int kPulseColours[] = {3, 11, 15, 15, 11, 3, 8};
// Leaves out columns 40 and 44, the spaces between the words.
constexpr int kSweepColumns[] = {35, 36, 37, 38, 39, 41, 42, 43, 45, 46, 47, 48, 49,
                                 49, 48, 47, 46, 45, 43, 42, 41, 39, 38, 37, 36, 35};
constexpr int kPromptDelayMs = 30;

void DrawPromptAtRest(Console& c) {
  c.GotoXY(kPromptColumn, kPromptRow);
  for (const PromptPiece& piece : kPromptPieces) {
    c.TextColor(piece.colour);
    c.WriteText(piece.text);
  }
}

// Once a key waits, the rest of the cycle runs without delays, so the prompt ends soon and with
// the line at rest.
void DelayUnlessKey(Console& c) {
  if (!c.KeyPressed()) c.Delay(kPromptDelayMs);
}

// One whole cycle; true when a keystroke is waiting at its end.
bool PromptCycle(Console& c) {
  DrawPromptAtRest(c);
  DelayUnlessKey(c);
  const int last_column = std::size(kSweepColumns) - 1;
  for (int s = 0; s <= last_column; ++s) {
    const int column = kSweepColumns[s];
    for (std::size_t k = 0; k < std::size(kPulseColours); ++k) {
      c.GotoXY(column, kPromptRow);
      c.TextColor(kPulseColours[k]);
      // Column 35 gives index 4, the S.
      c.WriteText(kPromptLine.substr(column - kPromptColumn, 1));
      const bool last_step = s == last_column && k + 1 == std::size(kPulseColours);
      if (!last_step) DelayUnlessKey(c);
    }
  }
  return c.KeyPressed();
}

}  // namespace

BarTable BuildBarTable() {
  BarTable table{};
  // Entry 0 is 135, entry 32 is 270, entry 64 is 135 again and entry 96 is 0.
  for (int i = 0; i < static_cast<int>(table.size()); ++i) {
    table[i] = static_cast<std::uint16_t>((std::sin(i * std::numbers::pi / 64) + 1) * 135);
  }
  return table;
}

void RasterBars(Machine& m) {
  const BarTable table = BuildBarTable();
  VideoHardware& v = m.video();
  // The counter wraps from 65535 to 0 without a jump in the band, as 65536 is a multiple of 128.
  for (std::uint16_t counter = 0;; ++counter) {
    v.MaskInterrupts();
    DrawBand(m, table[counter % table.size()]);
    // Unmasked before the key check, so that a key pressed during the band can reach the BIOS
    // buffer.
    v.UnmaskInterrupts();
    if (DropWaitingKeys(m)) {
      WriteBandEntry(m, 0);
      return;
    }
  }
}

void PlayIntro(Machine& m, PaletteState& p, std::span<const std::uint8_t> intro_image) {
  // Comes before FadeOut, which darkens the DAC; a later save would keep the darkened colours.
  SavePalette(m, p);
  FadeOut(m);
  HideCursor(m);
  BlackPalette(m);
  m.console().ClrScr();
  // Capped before the cast: a size of 65536 would otherwise become 0.
  UncrunchScreen(intro_image, m.video().TextMemory(),
                 static_cast<std::uint16_t>(std::min<std::size_t>(intro_image.size(), 65535)));
  RasterBars(m);
  FadeOut(m);  // everything it steps is black already: a 64-frame pause
  m.console().ClrScr();
}

void SmashEnterPrompt(Machine& m) {
  while (!PromptCycle(m.console())) {
  }
}

void HideCursor(Machine& m) {
  ModifyCursorOffBit(m, [](std::uint8_t value) -> std::uint8_t { return value | crtc::kCursorOffBit; });
}

void ToggleCursor(Machine& m) {
  ModifyCursorOffBit(m, [](std::uint8_t value) -> std::uint8_t { return value ^ crtc::kCursorOffBit; });
}

void FlushKeys(Machine& m) {
  Console& c = m.console();
  while (c.KeyPressed()) c.ReadKey();
}

void SetTextMode(Machine& m) { m.video().SetMode3(); }

void Color(Machine& m, int colour) { m.console().TextColor(colour); }

}  // namespace zepa
