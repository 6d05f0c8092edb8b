#include "appgen/logo_build_up.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "appgen/text_effects.h"
#include "effects/cursor.h"
#include "platform/attribute.h"

namespace zepa {
namespace {

// The name lights up in passes: its initials through three shades, then the
// rest of each word through four, ending light grey.
enum class NamePart { kInitials, kRests };
struct NamePass {
  NamePart part;
  int colour;
};
constexpr std::array<NamePass, 7> kNamePasses{{{NamePart::kInitials, text_colour::kDarkGrey},
                                               {NamePart::kInitials, text_colour::kLightGrey},
                                               {NamePart::kInitials, text_colour::kWhite},
                                               {NamePart::kRests, text_colour::kDarkGrey},
                                               {NamePart::kRests, text_colour::kLightGrey},
                                               {NamePart::kRests, text_colour::kWhite},
                                               {NamePart::kRests, text_colour::kLightGrey}}};
// The flash: every text colour through white and back.
constexpr int kFlashFirst = text_colour::kBlack, kFlashLast = text_colour::kWhite;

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

// Writes the initials or the rest of every word of the name in the pass's
// colour; the blanks are skipped.
void WriteNamePart(Console& c, const content::LogoName& name, const NamePass& pass) {
  const std::string_view text = name.text;
  for (std::size_t word = text.find_first_not_of(' '); word != std::string_view::npos;) {
    const std::size_t end = std::min(text.find(' ', word), text.size());
    const bool initial = pass.part == NamePart::kInitials;
    const std::size_t from = initial ? word : word + 1;
    const std::size_t to = initial ? word + 1 : end;
    if (to > from) {
      c.GotoXY(name.column + static_cast<int>(from), name.row);
      c.TextColor(pass.colour);
      c.WriteText(text.substr(from, to - from));
    }
    word = text.find_first_not_of(' ', end);
  }
}

void HighlightName(Pc m, const content::LogoName& name) {
  Console& c = m.console();
  for (const NamePass& pass : kNamePasses) {
    WriteNamePart(c, name, pass);
    c.Delay(kNamePassMs);
  }
}

}  // namespace

void LogoBuildUp(Pc m, PaletteState& p, std::span<const content::LogoStep> script,
                 const content::LogoName& name) {
  HideCursor(m.video());
  BlankRange(m.video(), p, kFlashFirst, kFlashLast);
  FadeRangeToWhite(m.video(), p, kFlashFirst, kFlashLast);
  FadeRangeFromWhite(m.video(), p, kFlashFirst, kFlashLast);
  for (const content::LogoStep& step : script) RunStep(m, step);
  HighlightName(m, name);
}

}  // namespace zepa
