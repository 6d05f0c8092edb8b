#include "appgen/questionnaire.h"

#include <array>
#include <stdexcept>
#include <string>

#include "appgen/answer_slots.h"
#include "appgen/field_editor.h"
#include "appgen/text_effects.h"
#include "effects/crunch.h"
#include "effects/cursor.h"
#include "effects/keys.h"
#include "platform/attribute.h"

namespace zepa {
namespace {

constexpr int kQuestionColour = text_colour::kWhite, kTemplateColour = text_colour::kDarkGrey,
              kAnswerColour = text_colour::kLightGrey;
// A medium's box shows a red X when chosen, else its dark grey dot.
constexpr int kChosenColour = text_colour::kRed, kUnchosenColour = text_colour::kDarkGrey;
// The hint row, in cyan, over the colours 0..3 it fades.
constexpr int kHintColumn = 3, kHintRow = 11, kHintColour = text_colour::kCyan;
constexpr int kHintFadeFirst = 0, kHintFadeLast = 3;

// The modder's questions asked only after a yes to coding, as the forms source groups them.
constexpr std::string_view kIfCodingGroup = "if-coding";

// The artist form's first row holds the medium boxes; each box's dot is its
// mark. Ansi and askii share the text-art questions, vga and rip the
// pixel-art ones.
struct Medium {
  std::string_view answer;
  std::uint8_t ApplicantRecord::*toggle;
  std::string_view questions;  // the group asked when the medium is chosen
};
constexpr std::array<Medium, 4> kMediums{{{"medium_ansi", &ApplicantRecord::medium_ansi, "text-art"},
                                          {"medium_askii", &ApplicantRecord::medium_askii, "text-art"},
                                          {"medium_vga", &ApplicantRecord::medium_vga, "pixel-art"},
                                          {"medium_rip", &ApplicantRecord::medium_rip, "pixel-art"}}};
// What LastKey holds between two toggle steps and after a toggle: a key that
// neither toggles nor ends a step.
constexpr std::uint8_t kNeutralKey = 'a';

void DrawPromptLines(Pc m, std::span<const PromptLine> lines) {
  for (const PromptLine& line : lines) DrawPromptLine(m, line);
}

void WipeRows(Pc m, int first, int last) {
  for (int y = first; y <= last; ++y) WipeRow(m, y);
}

// The field of the form's source that holds the answer; a name the source
// lacks is a fault of the build, not of the applicant.
const AnswerField& Field(const Form& form, std::string_view answer) {
  for (const AnswerField& field : form.fields) {
    if (field.answer == answer) return field;
  }
  throw std::logic_error("the forms have no field for " + std::string(answer));
}

void Ask(Pc m, GeneratorState& s, const AnswerField& field) {
  m.console().GotoXY(field.column, field.row);
  EditField(m, s.insert_mode, AnswerSlot(s.applicant, field.answer), field.length);
}

// Asks the form's fields of the group, in the order the source gives them.
void AskGroup(Pc m, GeneratorState& s, const Form& form, std::string_view group) {
  for (const AnswerField& field : form.fields) {
    if (field.group == group) Ask(m, s, field);
  }
}

// Header, hint and prompt lines of a form, then the cursor on its first field.
void BeginQuestions(Pc m, const Form& form) {
  // The lines go first: drawing them changes the text colour, and the fields are typed in whatever
  // colour is current. The form must have at least one field, since front() is used below.
  DrawPromptLines(m, form.lines);
  Console& c = m.console();
  c.GotoXY(form.fields.front().column, form.fields.front().row);
  c.TextColor(kAnswerColour);
  ToggleCursor(m.video());
}

void HeaderAndHint(Pc m, GeneratorState& s, const Header& header, std::string_view hint) {
  RevealHeader(m, header);
  ShowHint(m, s.palette, hint);
}

void PersonalForm(Pc m, GeneratorState& s, const Form& f) {
  HeaderAndHint(m, s, f.header, s.hints.personal);
  BeginQuestions(m, f);
  AskGroup(m, s, f, "");
  HideCursor(m.video());
  WipeRows(m, kFormFirstRow, kPersonalLastRow);
}

// The questions before the coding ones, then those after a yes to coding
// (which adds the coder form), then the rest.
void ModderForm(Pc m, GeneratorState& s, const Form& f) {
  HeaderAndHint(m, s, f.header, s.hints.modder);
  BeginQuestions(m, f);
  auto field = f.fields.begin();
  for (; field != f.fields.end() && field->group != kIfCodingGroup; ++field) Ask(m, s, *field);
  const bool coding = CodingInvolved(s.applicant);
  if (coding && s.positions.coder_wanted == kOff) s.positions.coder_wanted = kOn;
  for (; field != f.fields.end() && field->group == kIfCodingGroup; ++field) {
    if (coding) Ask(m, s, *field);
  }
  m.console().TextColor(kAnswerColour);
  for (; field != f.fields.end(); ++field) Ask(m, s, *field);
  HideCursor(m.video());
}

void ToggleMedium(Pc m, std::uint8_t& toggle, const AnswerField& mark) {
  Console& c = m.console();
  c.GotoXY(mark.column, mark.row);
  if (toggle == kOff) {
    toggle = kOn;
    c.TextColor(kChosenColour);
    c.WriteText("X");
  } else {
    toggle = kOff;
    c.TextColor(kUnchosenColour);
    c.WriteText(".");
  }
}

// One step per medium, each repeated until Enter; the key taken before the
// first step counts as that step's first key.
void ChooseMediums(Pc m, GeneratorState& s, const Form& f) {
  Console& c = m.console();
  const AnswerField& first = Field(f, kMediums[0].answer);
  c.GotoXY(first.column, first.row);
  ToggleCursor(m.video());
  s.last_key = c.ReadKey();
  ApplicantRecord& a = s.applicant;
  for (const Medium& medium : kMediums) a.*medium.toggle = kOff;
  HideCursor(m.video());
  for (const Medium& medium : kMediums) {
    do {
      // Polls without waiting, so last_key keeps its old value on passes where no key is ready.
      if (c.KeyPressed()) s.last_key = c.ReadKey();
      if (s.last_key == key_char::kSpace) {
        ToggleMedium(m, a.*medium.toggle, Field(f, medium.answer));
        FlushKeys(m.console());  // one press toggles once; keys typed ahead are dropped
        // Otherwise the stored space would toggle the medium again on the next pass.
        s.last_key = kNeutralKey;
      }
    } while (s.last_key != key_char::kEnter);
    // Otherwise the Enter that ended this step would end the next one as well.
    s.last_key = kNeutralKey;
  }
}

void ArtistForm(Pc m, GeneratorState& s, const Form& f) {
  WipeRows(m, kFormFirstRow, kFormLastRow);
  HeaderAndHint(m, s, f.header, s.hints.mediums);
  DrawPromptLines(m, f.lines);
  ChooseMediums(m, s, f);
  ShowHint(m, s.palette, s.hints.artist);
  // The answers stay in the hint's cyan: no colour is set for them.
  ToggleCursor(m.video());
  // A second medium of a kind edits the first one's answers again.
  for (const Medium& medium : kMediums) {
    if (s.applicant.*medium.toggle == kOn) AskGroup(m, s, f, medium.questions);
  }
  AskGroup(m, s, f, "");
  HideCursor(m.video());
}

void CoderForm(Pc m, GeneratorState& s, const Form& f) {
  WipeRows(m, kFormFirstRow, kFormLastRow);
  HeaderAndHint(m, s, f.header, s.hints.coder);
  BeginQuestions(m, f);
  AskGroup(m, s, f, "");
  HideCursor(m.video());
}

}  // namespace

// Splits the text at its braces, switching colour at each one; the braces are not drawn and take
// no screen column. For "{Name}: [..]" the empty piece before the first brace is skipped, "Name"
// is written in white and ": [..]" in dark grey.
void DrawPromptLine(Pc m, const PromptLine& line) {
  Console& c = m.console();
  c.GotoXY(line.column, line.row);
  std::string_view rest = line.text;
  bool question = false;
  while (!rest.empty()) {
    const std::size_t brace = rest.find(question ? '}' : '{');
    // With no brace left, brace is npos and the segment is the whole remainder; the break below
    // then ends the loop.
    const std::string_view segment = rest.substr(0, brace);
    if (!segment.empty()) {
      c.TextColor(question ? kQuestionColour : kTemplateColour);
      c.WriteText(segment);
    }
    if (brace == std::string_view::npos) break;
    rest.remove_prefix(brace + 1);
    question = !question;
  }
}

void ShowHint(Pc m, PaletteState& p, std::string_view text) {
  BlankRange(m.video(), p, kHintFadeFirst, kHintFadeLast);
  FadeRangeOut(m.video(), p, kHintFadeFirst, kHintFadeLast);
  Console& c = m.console();
  c.GotoXY(kHintColumn, kHintRow);
  c.TextColor(kHintColour);
  c.WriteText(text);
  FadeRangeIn(m.video(), p, kHintFadeFirst, kHintFadeLast);
}

void RunQuestionnaire(Pc m, GeneratorState& s, std::span<const std::uint8_t> form_screen,
                      const QuestionnaireForms& forms) {
  Console& c = m.console();
  FadeOut(m.video());
  c.ClrScr();
  UncrunchScreen(form_screen, m.video().TextMemory());
  c.Delay(200);
  FadeIn(m.video(), s.palette);
  RevealHeader(m, forms.title);
  PersonalForm(m, s, forms.personal);
  if (s.positions.modder_wanted == kOn) ModderForm(m, s, forms.modder);
  if (s.positions.artist_wanted == kOn) ArtistForm(m, s, forms.artist);
  if (s.positions.coder_wanted == kOn) CoderForm(m, s, forms.coder);
}

}  // namespace zepa
