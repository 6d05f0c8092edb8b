#include "appgen/text_effects.h"

#include <array>
#include <string>

#include "platform/attribute.h"
#include "platform/text_mode_geometry.h"

namespace zepa {
namespace {

constexpr int kBracketColour = text_colour::kDarkGrey;
// A flashed text's shades, each shown for the flash's time.
constexpr std::array<int, 3> kFlashShades = {text_colour::kDarkGrey, text_colour::kLightGrey,
                                             text_colour::kWhite};
// The start prompt, red on the bottom row.
constexpr int kPressEnterColumn = 29, kPressEnterRow = kRows, kPressEnterColour = text_colour::kRed;
// The wipe covers the inside of the form screen's frame: a blank, the
// texture and a blank, in dark grey.
constexpr int kWipeColumn = 4, kTextureWidth = 72, kWipeColour = text_colour::kDarkGrey;
constexpr char kTexture = '$';

constexpr std::string_view kPressEnterText = "Press Your Enter Key NOW!";
constexpr int kPromptFirst = 0, kPromptLast = 4;

}  // namespace

void FlashText(Pc m, int x, int y, std::string_view text, int ms) {
  Console& c = m.console();
  for (int colour : kFlashShades) {
    c.GotoXY(x, y);
    c.TextColor(colour);
    c.WriteText(text);
    c.Delay(ms);
  }
}

void PressEnterPrompt(Pc m, PaletteState& p) {
  Console& c = m.console();
  c.GotoXY(kPressEnterColumn, kPressEnterRow);
  c.TextColor(kPressEnterColour);
  c.WriteText(kPressEnterText);
  BlankRange(m.video(), p, kPromptFirst, kPromptLast);
  // A fade that has begun runs to its end before the key is noticed.
  do {
    if (!c.KeyPressed()) FadeRangeIn(m.video(), p, kPromptFirst, kPromptLast);
    if (!c.KeyPressed()) FadeRangeOut(m.video(), p, kPromptFirst, kPromptLast);
  } while (!c.KeyPressed());
}

// The text slides out of one bracket: out of the left one as growing
// suffixes written from the cell after it, out of the right one as growing
// prefixes ending next to it.
void RevealHeader(Pc m, const Header& h) {
  Console& c = m.console();
  const int n = static_cast<int>(h.text.size());
  const int right = h.column + n + 1;
  c.GotoXY(h.column, h.row);
  c.TextColor(kBracketColour);
  c.WriteText("[");
  c.GotoXY(right, h.row);
  c.TextColor(kBracketColour);
  c.WriteText("]");
  for (int k = 1; k <= n; ++k) {
    if (h.from_left) {
      c.GotoXY(h.column + 1, h.row);
      c.TextColor(h.colour);
      c.WriteText(h.text.substr(static_cast<std::size_t>(n - k)));
    } else {
      c.GotoXY(right - k, h.row);
      c.TextColor(h.colour);
      c.WriteText(h.text.substr(0, static_cast<std::size_t>(k)));
    }
    c.Delay(kRevealStepMs);
  }
}

void WipeRow(Pc m, int y) {
  Console& c = m.console();
  c.GotoXY(kWipeColumn, y);
  c.TextColor(kWipeColour);
  c.WriteText(" " + std::string(kTextureWidth, kTexture) + " ");
}

void InitScreenFont(Pc m, std::span<const std::uint8_t> font) {
  VideoHardware& v = m.video();
  v.SelectPage(0);
  v.SetMode3();
  // Setting a text mode reloads the ROM font, so the custom font must come last.
  v.LoadFont(font);
}

}  // namespace zepa
