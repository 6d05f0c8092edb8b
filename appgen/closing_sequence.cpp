#include "appgen/closing_sequence.h"

#include <algorithm>
#include <string>

#include "appgen/app_file_writer.h"
#include "appgen/content/prompts.h"
#include "effects/crunch.h"
#include "effects/cursor.h"
#include "effects/keys.h"
#include "effects/smash_prompt.h"
#include "platform/attribute.h"

namespace zepa {
namespace {

// The mail screen's box: the inside of its frame, the row of the line that
// names the file and the empty row below the box's text.
constexpr int kBoxFirstColumn = 5, kBoxWidth = 72;
constexpr int kNamingRow = 17, kBelowTextRow = 19;
constexpr int kNoticeColour = text_colour::kLightGrey, kNameColour = text_colour::kWhite,
              kBoxBackground = text_colour::kBlack;
// The farewell screen leaves the cursor shown after its first line's text.
constexpr int kFarewellCursorColumn = 23, kFarewellCursorRow = 1;
constexpr std::string_view kNameMark = "{name}";

void DrawScreen(Pc m, std::span<const std::uint8_t> image) { UncrunchScreen(image, m.video().TextMemory()); }

// One line of the notice centred in the box's row, in place of what stood
// there; the file's name, where the line marks it, in the name's colour.
void DrawNoticeLine(Pc m, int row, std::string_view line, const std::string& name) {
  const std::size_t mark = line.find(kNameMark);
  const std::string_view before = line.substr(0, mark);
  const std::string_view after = mark == std::string_view::npos ? "" : line.substr(mark + kNameMark.size());
  const int width = static_cast<int>(before.size() + after.size()) +
                    (mark == std::string_view::npos ? 0 : static_cast<int>(name.size()));
  Console& c = m.console();
  c.TextBackground(kBoxBackground);
  c.TextColor(kNoticeColour);
  c.GotoXY(kBoxFirstColumn, row);
  c.WriteText(std::string(static_cast<std::size_t>(kBoxWidth), ' '));
  c.GotoXY(kBoxFirstColumn + std::max(0, (kBoxWidth - width) / 2), row);
  c.WriteText(before);
  if (mark == std::string_view::npos) return;
  c.TextColor(kNameColour);
  c.WriteText(name);
  c.TextColor(kNoticeColour);
  c.WriteText(after);
}

// Says which name the file got where it is not the typed abbreviation's.
void DrawRenamedNotice(Pc m, const GeneratorState& s, std::span<const std::string_view> notice) {
  if (!FileNameReplacesBytes(s.applicant) || notice.size() < 2) return;
  const std::string name = ShownFileName(s.applicant);
  DrawNoticeLine(m, kNamingRow, notice[0], name);
  DrawNoticeLine(m, kBelowTextRow, notice[1], name);
}

}  // namespace

void ClosingSequence(Pc m, GeneratorState& s, const ClosingScreens& screens) {
  Console& c = m.console();
  c.ClrScr();
  DrawScreen(m, screens.mail);
  DrawRenamedNotice(m, s, screens.renamed_notice);
  FadeIn(m.video(), s.palette);
  SmashEnterPrompt(m.console(), content::kSmashPrompt);
  FlushKeys(m.console());
  FadeOut(m.video());
  c.ClrScr();
  FadeIn(m.video(), s.palette);
  RestoreColors(m.video(), s.palette);
  FadeOut(m.video());
  DrawScreen(m, screens.farewell);
  FadeIn(m.video(), s.palette);
  c.GotoXY(kFarewellCursorColumn, kFarewellCursorRow);
  ToggleCursor(m.video());
}

}  // namespace zepa
