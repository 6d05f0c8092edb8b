#include "appgen/questionnaire.h"

#include <array>

#include "appgen/field_editor.h"
#include "appgen/text_effects.h"
#include "effects/crunch.h"
#include "effects/intro.h"

namespace zepa {
namespace {

constexpr int kQuestionColour = 15, kTemplateColour = 8, kAnswerColour = 7;

constexpr std::array<PromptLine, 9> kPersonalLines{{
    {25, 14, "[{handle}....:......................]"},
    {25, 15, "[{2 letter Abv}:..]"},
    {25, 16, "[{real}.{name}.:......................]"},
    {25, 17, "[{e}-{mail}.{address}:..............................]"},
    {25, 18, "[{voice}.{fone}:......................]"},
    {25, 19, "[{data}..{fone}:......................]"},
    {25, 20, "[{address}...:......................]"},
    {25, 21, "[{address}...:......................]"},
    {25, 22, "[{address}...:......................]"},
}};

constexpr std::array<PromptLine, 11> kModderLines{{
    {5, 14, "[{What Softwares Do You Know}?...:.......................................]"},
    {5, 15, "[{What Kinda Mods Have You Done}?:.......................................]"},
    {5, 16, "[{Any Coding Involved}?:.]"},
    {5, 17, "[{How Long Did Your Most Recent Coded Mod Take}?:........................]"},
    {5, 18, "[{If Yes To Above, Coding Section Will Be Put On Your App If Not Already}]"},
    {5, 19, "[{How Long Have You Been Modding}?..................:....................]"},
    {5, 20, "[{What's The Best Mod You've Ever Made To Date}?]"},
    {5, 21, "[......................................................................]"},
    {5, 22, "[{Would You Be Able To Turn Out At Least Two Mods Per Month}?:...]"},
    {5, 23, "[{What Other Affiliations Do You Currently Have}?:.......................]"},
    {5, 24, "[{What Past Affiliations Have You Had}?..........:.......................]"},
}};

constexpr std::array<PromptLine, 11> kArtistLines{{
    {11, 14, "[{What Medium Do You Draw In}?:[{ansi}:.][{askii}:.][{vga}:.][{rip}:.]"},
    {5, 15, "[..............................[{Ansi}/{Askii}]............................]"},
    {5, 16, "[{What Style Do You Draw In}?.....:......................................]"},
    {5, 17, "[{How Long Have You Been Drawing Ansi/Aski For}?:........................]"},
    {5, 18, "[{Can You Make An Ans/Asc In 2 Days or Less When Needed For a Mod}?:...]"},
    {5, 19, "[..............................[{vga}/{rip}]...............................]"},
    {5, 20, "[{What Style Do You Draw In}?.....:......................................]"},
    {5, 21, "[{How Long Have You Been Drawing VGA/RiP For}?:..........................]"},
    {5, 22, "[{Can You Produce At Least Two Art Piece's Per Month}?:...]"},
    {5, 23, "[{List Current Affiliations}:............................................]"},
    {5, 24, "[{List Past Affiliations}:...............................................]"},
}};

constexpr std::array<PromptLine, 10> kCoderLines{{
    {5, 14, "[{What Lang}({s}){ Do You Code in}?:.........................................]"},
    {5, 15, "[{How Long Have You Been Coding}?:.......................................]"},
    {5, 16, "[{     Loader Being Just A Simple Fade Route, Ansi Display, And Music   }]"},
    {5, 17, "[{How Long Does It Take You To Code A Loader}?:..........................]"},
    {5, 18, "[       [{Describe Your Best Code}: [{You Have 5 Lines To Describe}]       ]"},
    {5, 19, "[......................................................................]"},
    {5, 20, "[......................................................................]"},
    {5, 21, "[......................................................................]"},
    {5, 22, "[......................................................................]"},
    {5, 23, "[......................................................................]"},
}};

// The medium boxes of the artist form's first row; each box's dot is its mark.
constexpr int kMediumRow = 14;
struct Medium {
  int mark_column;
  std::uint8_t ApplicantRecord::*toggle;
};
constexpr std::array<Medium, 4> kMediums{{{46, &ApplicantRecord::medium_ansi},
                                          {55, &ApplicantRecord::medium_askii},
                                          {62, &ApplicantRecord::medium_vga},
                                          {69, &ApplicantRecord::medium_rip}}};
// What LastKey holds between two toggle steps and after a toggle: a key that
// neither toggles nor ends a step.
constexpr std::uint8_t kNeutralKey = 'a';

void DrawPromptLines(Machine& m, std::span<const PromptLine> lines) {
  for (const PromptLine& line : lines) DrawPromptLine(m, line);
}

void WipeRows(Machine& m, int first, int last) {
  for (int y = first; y <= last; ++y) WipeRow(m, y);
}

void Ask(Machine& m, GeneratorState& s, int column, int row, int max_len, std::string& answer) {
  m.console().GotoXY(column, row);
  EditField(m, s.insert_mode, answer, max_len);
}

// Header, hint and prompt lines of a form, then the cursor on its first field.
void BeginQuestions(Machine& m, std::span<const PromptLine> lines, int column, int row) {
  DrawPromptLines(m, lines);
  Console& c = m.console();
  c.GotoXY(column, row);
  c.TextColor(kAnswerColour);
  ToggleCursor(m);
}

void HeaderAndHint(Machine& m, GeneratorState& s,
                   void (*reveal)(Machine&, int, int, int, int, int), std::string_view hint) {
  reveal(m, 35, 12, 49, 12, 15);
  ShowHint(m, s.palette, hint);
}

void PersonalForm(Machine& m, GeneratorState& s) {
  HeaderAndHint(m, s, RevealPersonalInfo, s.hints.personal);
  BeginQuestions(m, kPersonalLines, 37, 14);
  ApplicantRecord& a = s.applicant;
  Ask(m, s, 37, 14, 22, a.handle);
  Ask(m, s, 39, 15, 2, a.handle_abbrev);
  Ask(m, s, 37, 16, 22, a.real_name);
  Ask(m, s, 41, 17, 30, a.mail_address);
  Ask(m, s, 37, 18, 22, a.voice_phone);
  Ask(m, s, 37, 19, 22, a.data_phone);
  for (int i = 0; i < 3; ++i) Ask(m, s, 37, 20 + i, 22, a.postal_address[static_cast<std::size_t>(i)]);
  HideCursor(m);
  WipeRows(m, kFormFirstRow, kPersonalLastRow);
}

void ModderForm(Machine& m, GeneratorState& s) {
  HeaderAndHint(m, s, RevealModderInfo, s.hints.modder);
  BeginQuestions(m, kModderLines, 37, 14);
  ApplicantRecord& a = s.applicant;
  Ask(m, s, 37, 14, 39, a.mod_software);
  Ask(m, s, 37, 15, 39, a.mod_kinds);
  Ask(m, s, 27, 16, 1, a.mod_coding_involved);
  if (CodingInvolved(a)) {
    if (s.positions.coder_wanted == kOff) s.positions.coder_wanted = kOn;
    Ask(m, s, 52, 17, 24, a.mod_coded_time);
  }
  m.console().TextColor(kAnswerColour);
  Ask(m, s, 56, 19, 20, a.modding_time);
  Ask(m, s, 6, 21, 70, a.best_mod);
  Ask(m, s, 65, 22, 3, a.mods_per_month);
  Ask(m, s, 53, 23, 23, a.mod_current_groups);
  Ask(m, s, 53, 24, 23, a.mod_past_groups);
  HideCursor(m);
}

void ToggleMedium(Machine& m, std::uint8_t& toggle, int mark_column) {
  Console& c = m.console();
  c.GotoXY(mark_column, kMediumRow);
  if (toggle == kOff) {
    toggle = kOn;
    c.TextColor(4);
    c.WriteText("X");
  } else {
    toggle = kOff;
    c.TextColor(8);
    c.WriteText(".");
  }
}

// One step per medium, each repeated until Enter; the key taken before the
// first step counts as that step's first key.
void ChooseMediums(Machine& m, GeneratorState& s) {
  Console& c = m.console();
  c.GotoXY(kMediums[0].mark_column, kMediumRow);
  ToggleCursor(m);
  s.last_key = c.ReadKey();
  ApplicantRecord& a = s.applicant;
  for (const Medium& medium : kMediums) a.*medium.toggle = kOff;
  HideCursor(m);
  for (const Medium& medium : kMediums) {
    do {
      if (c.KeyPressed()) s.last_key = c.ReadKey();
      if (s.last_key == key_char::kSpace) {
        ToggleMedium(m, a.*medium.toggle, medium.mark_column);
        FlushKeys(m);  // one press toggles once; keys typed ahead are dropped
        s.last_key = kNeutralKey;
      }
    } while (s.last_key != key_char::kEnter);
    s.last_key = kNeutralKey;
  }
}

void TextArtQuestions(Machine& m, GeneratorState& s) {
  ApplicantRecord& a = s.applicant;
  Ask(m, s, 38, 16, 38, a.text_art_style);
  Ask(m, s, 52, 17, 24, a.text_art_time);
  Ask(m, s, 71, 18, 3, a.text_art_two_days);
}

void PixelArtQuestions(Machine& m, GeneratorState& s) {
  ApplicantRecord& a = s.applicant;
  Ask(m, s, 38, 20, 38, a.pixel_art_style);
  Ask(m, s, 50, 21, 26, a.pixel_art_time);
  Ask(m, s, 58, 22, 3, a.art_per_month);
}

void ArtistForm(Machine& m, GeneratorState& s) {
  WipeRows(m, kFormFirstRow, kFormLastRow);
  HeaderAndHint(m, s, RevealArtistInfo, s.hints.mediums);
  DrawPromptLines(m, kArtistLines);
  ChooseMediums(m, s);
  ShowHint(m, s.palette, s.hints.artist);
  // The answers stay in the hint's cyan: no colour is set for them.
  ToggleCursor(m);
  const ApplicantRecord& a = s.applicant;
  // Ansi and askii share their questions, as do vga and rip: a second
  // medium of a group edits the first one's answers again.
  if (a.medium_ansi == kOn) TextArtQuestions(m, s);
  if (a.medium_askii == kOn) TextArtQuestions(m, s);
  if (a.medium_vga == kOn) PixelArtQuestions(m, s);
  if (a.medium_rip == kOn) PixelArtQuestions(m, s);
  Ask(m, s, 32, 23, 44, s.applicant.art_current_groups);
  Ask(m, s, 29, 24, 47, s.applicant.art_past_groups);
  HideCursor(m);
}

void CoderForm(Machine& m, GeneratorState& s) {
  WipeRows(m, kFormFirstRow, kFormLastRow);
  HeaderAndHint(m, s, RevealCoderInfo, s.hints.coder);
  BeginQuestions(m, kCoderLines, 35, 14);
  ApplicantRecord& a = s.applicant;
  Ask(m, s, 35, 14, 41, a.code_languages);
  Ask(m, s, 37, 15, 39, a.coding_time);
  Ask(m, s, 50, 17, 26, a.loader_time);
  for (int i = 0; i < 5; ++i) Ask(m, s, 6, 19 + i, 70, a.best_code[static_cast<std::size_t>(i)]);
  HideCursor(m);
}

}  // namespace

void DrawPromptLine(Machine& m, const PromptLine& line) {
  Console& c = m.console();
  c.GotoXY(line.column, line.row);
  std::string_view rest = line.text;
  bool question = false;
  while (!rest.empty()) {
    const std::size_t brace = rest.find(question ? '}' : '{');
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

void ShowHint(Machine& m, PaletteState& p, std::string_view text) {
  BlankRange(m, p, 0, 3);
  FadeRangeOut(m, p, 0, 3);
  Console& c = m.console();
  c.GotoXY(3, 11);
  c.TextColor(3);
  c.WriteText(text);
  FadeRangeIn(m, p, 0, 3);
}

void RunQuestionnaire(Machine& m, GeneratorState& s, std::span<const std::uint8_t> form_screen) {
  Console& c = m.console();
  FadeOut(m);
  c.ClrScr();
  UncrunchScreen(form_screen, m.video().TextMemory(), static_cast<std::uint16_t>(form_screen.size()));
  c.Delay(200);
  FadeIn(m, s.palette);
  RevealAppQuestions(m, 31, 10, 53, 10, 15);
  PersonalForm(m, s);
  if (s.positions.modder_wanted == kOn) ModderForm(m, s);
  if (s.positions.artist_wanted == kOn) ArtistForm(m, s);
  if (s.positions.coder_wanted == kOn) CoderForm(m, s);
}

}  // namespace zepa
