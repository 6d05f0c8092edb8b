/*
 * Draws the generator's text effects straight to the console, pacing them with delays or palette
 * fades, so each effect holds the caller until it ends. The five section headers share one routine
 * and differ only in their text and the bracket it leaves. The start prompt is written once and
 * then animated through the palette alone.
 */
#include "appgen/text_effects.h"

#include <string>

namespace zepa {
namespace {

enum class Bracket { kLeft, kRight };

// The header text slides out of one bracket: out of the left one as growing
// suffixes written from the cell after it, out of the right one as growing
// prefixes ending next to it.
void RevealHeader(Pc m, std::string_view text, Bracket from, int left_x, int left_y, int right_x, int right_y,
                  int colour) {
  Console& c = m.console();
  c.GotoXY(left_x, left_y);
  c.TextColor(8);
  c.WriteText("[");
  c.GotoXY(right_x, right_y);
  c.TextColor(8);
  c.WriteText("]");
  const int n = static_cast<int>(text.size());
  // Step k shows k characters, so "Personal Info" takes 13 steps of 80 ms, 1040 ms in all. The
  // brackets need at least n cells between them, or the text overwrites the opposite one.
  for (int k = 1; k <= n; ++k) {
    if (from == Bracket::kLeft) {
      c.GotoXY(left_x + 1, left_y);
      c.TextColor(colour);
      c.WriteText(text.substr(static_cast<std::size_t>(n - k)));
    } else {
      // The start moves left as the prefix grows, so its last character stays at right_x - 1.
      c.GotoXY(right_x - k, right_y);
      c.TextColor(colour);
      c.WriteText(text.substr(0, static_cast<std::size_t>(k)));
    }
    c.Delay(kRevealStepMs);
  }
}

constexpr std::string_view kPressEnterText = "Press Your Enter Key NOW!";
constexpr int kPromptFirst = 0, kPromptLast = 4;

}  // namespace

// Blocks for three times ms and leaves the text in white.
void FlashText(Pc m, int x, int y, std::string_view text, int ms) {
  Console& c = m.console();
  for (int colour : {8, 7, 15}) {
    c.GotoXY(x, y);
    c.TextColor(colour);
    c.WriteText(text);
    c.Delay(ms);
  }
}

void PressEnterPrompt(Pc m, PaletteState& p) {
  Console& c = m.console();
  c.GotoXY(29, 25);
  c.TextColor(4);
  c.WriteText(kPressEnterText);
  BlankRange(m.video(), p, kPromptFirst, kPromptLast);
  // A fade that has begun runs to its end before the key is noticed.
  do {
    // A key already waiting skips both fades and leaves the colours blanked; one arriving during
    // the fade in skips the fade out, leaving the prompt visible.
    if (!c.KeyPressed()) FadeRangeIn(m.video(), p, kPromptFirst, kPromptLast);
    if (!c.KeyPressed()) FadeRangeOut(m.video(), p, kPromptFirst, kPromptLast);
  } while (!c.KeyPressed());
}

void RevealPersonalInfo(Pc m, int left_x, int left_y, int right_x, int right_y, int colour) {
  RevealHeader(m, "Personal Info", Bracket::kLeft, left_x, left_y, right_x, right_y, colour);
}
void RevealAppQuestions(Pc m, int left_x, int left_y, int right_x, int right_y, int colour) {
  RevealHeader(m, "Current App Questions", Bracket::kRight, left_x, left_y, right_x, right_y, colour);
}
void RevealModderInfo(Pc m, int left_x, int left_y, int right_x, int right_y, int colour) {
  RevealHeader(m, "Modder   Info", Bracket::kLeft, left_x, left_y, right_x, right_y, colour);
}
void RevealArtistInfo(Pc m, int left_x, int left_y, int right_x, int right_y, int colour) {
  RevealHeader(m, "Artist   Info", Bracket::kLeft, left_x, left_y, right_x, right_y, colour);
}
void RevealCoderInfo(Pc m, int left_x, int left_y, int right_x, int right_y, int colour) {
  RevealHeader(m, "Coder    Info", Bracket::kLeft, left_x, left_y, right_x, right_y, colour);
}

void WipeRow(Pc m, int y) {
  Console& c = m.console();
  c.GotoXY(4, y);
  c.TextColor(8);
  c.WriteText(" " + std::string(72, '$') + " ");
}

void InitScreenFont(Pc m, std::span<const std::uint8_t> font) {
  VideoHardware& v = m.video();
  v.SelectPage(0);
  v.SetMode3();
  // Setting a text mode reloads the ROM font, so the custom font must come last.
  v.LoadFont(font);
}

}  // namespace zepa
