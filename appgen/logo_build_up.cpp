/*
 * Plays the opening show in three parts: a flash to white and back, the scripted assembly of the
 * logo, then colour passes over the name. Script steps and passes run strictly in sequence and do
 * not look at the keyboard. Timing comes from each step's flash_ms and the fixed delay after a
 * pass.
 */
#include "appgen/logo_build_up.h"

#include <array>
#include <string_view>

#include "appgen/text_effects.h"
#include "effects/cursor.h"

namespace zepa {
namespace {

struct NamePiece {
  int column;
  std::string_view text;
};

// "Zen Eternals Pathfinders Arcs": the blanks between the words are never written.
constexpr std::array<NamePiece, 4> kInitials{{{27, "Z"}, {31, "E"}, {40, "P"}, {52, "A"}}};
// Each rest starts one column after its initial: "Z" at 27, "en" at 28 and 29, column 30
// untouched, "E" at 31.
constexpr std::array<NamePiece, 4> kRests{{{28, "en"}, {32, "ternals"}, {41, "athfinders"}, {53, "rcs"}}};

struct NamePass {
  const std::array<NamePiece, 4>* pieces;
  int colour;
};
// The initials brighten first and stay at 15; the rests brighten after them and drop back to 7.
// Seven passes of 160 ms take 1120 ms.
constexpr std::array<NamePass, 7> kNamePasses{{{&kInitials, 8},
                                               {&kInitials, 7},
                                               {&kInitials, 15},
                                               {&kRests, 8},
                                               {&kRests, 7},
                                               {&kRests, 15},
                                               {&kRests, 7}}};

void RunStep(Pc m, const content::LogoStep& step) {
  // The flash comes first, so the settle writes can overwrite its cells with their lasting
  // colours.
  FlashText(m, step.x, step.y, step.fragment, step.flash_ms);
  Console& c = m.console();
  for (const content::SettleWrite& settle : step.settles) {
    c.GotoXY(settle.x, settle.y);
    c.TextColor(settle.colour);
    c.WriteText(settle.chars);
  }
}

void HighlightName(Pc m) {
  Console& c = m.console();
  for (const NamePass& pass : kNamePasses) {
    for (const NamePiece& piece : *pass.pieces) {
      c.GotoXY(piece.column, kNameRow);
      c.TextColor(pass.colour);
      c.WriteText(piece.text);
    }
    c.Delay(kNamePassMs);
  }
}

}  // namespace

void LogoBuildUp(Pc m, PaletteState& p, std::span<const content::LogoStep> script) {
  HideCursor(m.video());
  BlankRange(m.video(), p, 0, 15);
  FadeRangeToWhite(m.video(), p, 0, 15);
  FadeRangeFromWhite(m.video(), p, 0, 15);
  for (const content::LogoStep& step : script) RunStep(m, step);
  HighlightName(m);
}

}  // namespace zepa
