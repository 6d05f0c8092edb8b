// zepaapp driven through the headless host: the position menu, every form's
// prompt lines and fields, whole applications and their files, and the
// failures of writing the file.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "appgen/app_file_writer.h"
#include "appgen/content/app_file_block.h"
#include "appgen/content/forms.h"
#include "appgen/field_editor.h"
#include "appgen/generator.h"
#include "host/headless/headless_session.h"
#include "tests/test_support.h"

namespace zepa {
namespace {

constexpr std::uint8_t kWhite = 15, kLightGrey = 7, kDarkGrey = 8, kRed = 4, kCyan = 3;

using test::Entries;
using test::ReadFile;

// Runs every test in a fresh temporary directory: the program writes its
// file into the current one.
class InTempDir : public test::InTempDir {
 protected:
  InTempDir() : test::InTempDir("zepa-appgen-") {}
};

class Generator : public InTempDir {
 protected:
  // Null until StartToMenu runs, so the helpers below that read the screen or the machine may be
  // used only after it.
  std::unique_ptr<HeadlessSession> s;

  // Through the logo and the start prompt to the menu.
  void StartToMenu() {
    // Calling this again replaces the session with a fresh one at the menu, which lets a test loop
    // over several runs.
    s = std::make_unique<HeadlessSession>(RunGenerator);
    s->Idle();
    s->Press("Enter");
    // The first idle stop can fall before the first pulse (the start-up's
    // FlushKeys polled already); the second is at the end of a pulse.
    s->Idle();
  }
  Machine& m() { return s->machine(); }
  // The low four bits of the attribute are the foreground colour.
  std::uint8_t Fg(int x, int y) const { return s->AttrAt(x, y) & 0x0F; }
  std::string Cells(int x, int y, int n) const {
    std::string out;
    for (int i = 0; i < n; ++i) out.push_back(static_cast<char>(s->CharAt(x + i, y)));
    return out;
  }
  // The console state counts from 0, while the tests count columns and rows from 1 like the forms.
  int CursorX() { return m().console().State().cursor_x + 1; }
  int CursorY() { return m().console().State().cursor_y + 1; }
  // The cursor is hidden by a bit in the CRTC's cursor start register, not by moving it away.
  bool CursorVisible() { return (m().crtc().CursorStart() & crtc::kCursorOffBit) == 0; }
  // Types into the field that is open now; the Enter closes it, so the next call lands in whatever
  // the program opens after it.
  void Answer(std::string_view text) {
    s->Type(text);
    s->Press("Enter");
  }
};

// --- the position menu ---

struct MenuEntry {
  // The row comes first here, unlike Field further down, which starts with the column.
  int row, column;
  std::string_view text;
};
// Tests number the entries from 1 in this order, and the helpers subtract 1 to index the table.
const MenuEntry kEntries[] = {{18, 29, "Apply For Modder Position"},
                              {19, 29, "Apply For Artist Position"},
                              {20, 29, "Apply For Coder  Position"},
                              {21, 29, "Go Start The  Application"},
                              {22, 33, "Quit ZEPAs AppGen"}};

class PositionMenu : public Generator {
 protected:
  // The selected entry is left white by its pulse; every other entry that
  // was once selected is dark grey.
  void ExpectSelected(int entry) {
    const MenuEntry& e = kEntries[entry - 1];
    EXPECT_EQ(Cells(e.column, e.row, static_cast<int>(e.text.size())), e.text);
    for (int i = 0; i < static_cast<int>(e.text.size()); ++i) EXPECT_EQ(Fg(e.column + i, e.row), kWhite);
  }
  // Only for an entry that has been selected before and left again. The colour is sampled at its
  // first letter.
  void ExpectUnselected(int entry) {
    const MenuEntry& e = kEntries[entry - 1];
    EXPECT_EQ(Cells(e.column, e.row, static_cast<int>(e.text.size())), e.text);
    EXPECT_EQ(Fg(e.column, e.row), kDarkGrey);
  }
  void ExpectMarks(int row, char mark, std::uint8_t colour) {
    // The marks stand on both sides of the entry's text, and both must change together.
    for (int x : {25, 57}) {
      EXPECT_EQ(s->CharAt(x, row), mark) << "column " << x;
      EXPECT_EQ(Fg(x, row), colour) << "column " << x;
    }
  }
};

TEST_F(PositionMenu, EnterTogglesAPositionOnAndOff) {
  StartToMenu();
  ExpectSelected(1);
  ExpectMarks(18, 'x', kWhite);
  s->Press("Enter");
  ExpectMarks(18, 'X', kRed);
  s->Press("Enter");
  ExpectMarks(18, 'x', kWhite);
  ExpectSelected(1);
  // Moving on and toggling the second entry must leave the first one's marks alone: the positions
  // are independent of each other.
  s->Press("Down");
  s->Press("Enter");
  ExpectMarks(19, 'X', kRed);
  ExpectMarks(18, 'x', kWhite);
}

TEST_F(PositionMenu, MovesStopAtBothEndsAndTheQuitEntrySitsFourColumnsRight) {
  StartToMenu();
  s->Press("Up");
  ExpectSelected(1);
  s->Press("Down", 3);
  ExpectSelected(4);
  ExpectUnselected(3);
  s->Press("Down");
  ExpectSelected(5);  // at column 33
  ExpectUnselected(4);
  // Column 28 lies outside every entry, so an equal colour at 29 shows that the quit text was not
  // first drawn at the other entries' column.
  EXPECT_EQ(Fg(29, 22), Fg(28, 22)) << "nothing written from column 29 of the quit row";
  s->Press("Down");
  ExpectSelected(5);
  s->Press("Up");
  ExpectSelected(4);  // back at column 29
  ExpectUnselected(5);
  // The scan codes of Up and Down are 72 and 80, which are also the character codes of "H" and
  // "P". Three steps up from entry 4 reach entry 1.
  s->Press("H", 3);  // "H" and "P" act as the cursor keys
  ExpectSelected(1);
  s->Press("P");
  ExpectSelected(2);
  ExpectUnselected(1);
}

TEST_F(PositionMenu, QuitEndsWithTextModeAndAVisibleCursor) {
  StartToMenu();
  // Counted at the menu, so that the mode sets of the start-up do not enter into the check.
  const int mode_sets = m().video().ModeSets();
  EXPECT_FALSE(CursorVisible());
  s->Press("Down", 4);
  s->Press("Enter");
  s->RunToEnd();
  ASSERT_TRUE(s->Ended());
  EXPECT_EQ(s->ExitCode(), 0);
  EXPECT_EQ(m().video().ModeSets(), mode_sets + 1);
  EXPECT_TRUE(CursorVisible());
  EXPECT_TRUE(Entries().empty()) << "quitting writes no file";
}

TEST_F(PositionMenu, EscAndTheStartEntryBothStartTheApplication) {
  // Each pass starts a new session; both ways must arrive at the same screen, with the cursor in
  // the first personal field.
  for (bool by_escape : {true, false}) {
    SCOPED_TRACE(by_escape ? "Esc" : "start entry");
    StartToMenu();
    if (by_escape) {
      s->Press("Esc");
    } else {
      s->Press("Down", 3);
      s->Press("Enter");
    }
    EXPECT_EQ(Cells(31, 10, 23), "[Current App Questions]");
    EXPECT_EQ(Cells(35, 12, 15), "[Personal Info]");
    EXPECT_EQ(CursorX(), 37);
    EXPECT_EQ(CursorY(), 14);
  }
}

// --- the forms ---

// Where the program opens each answer field, as the forms lay them out.
struct Field {
  // Column and row are those of the first answer cell, just after the template's colon or bracket;
  // width is the number of cells the answer may fill.
  int column, row, width;
};

// Braces take no cell when the columns are counted: "[{2 letter Abv}:..]" starts at 25, its twelve
// letters fill 26 to 37, the colon is at 38 and the two-cell field begins at 39.
const Field kPersonalFields[] = {{37, 14, 22}, {39, 15, 2},  {37, 16, 22}, {41, 17, 30}, {37, 18, 22},
                                 {37, 19, 22}, {37, 20, 22}, {37, 21, 22}, {37, 22, 22}};

// The modder fields are split in three because the answer to the last one here decides whether the
// coded-mod field opens at all.
const Field kModderFieldsBeforeCoding[] = {{37, 14, 39}, {37, 15, 39}, {27, 16, 1}};
const Field kModderCodedTime{52, 17, 24};
const Field kModderFieldsAfterCoding[] = {{56, 19, 20}, {6, 21, 70}, {65, 22, 3}, {53, 23, 23}, {53, 24, 23}};

// The ansi and askii mediums share these three fields, and vga and rip share the next three; the
// group fields after them are asked once.
const Field kTextArtFields[] = {{38, 16, 38}, {52, 17, 24}, {71, 18, 3}};
const Field kPixelArtFields[] = {{38, 20, 38}, {50, 21, 26}, {58, 22, 3}};
const Field kArtGroupFields[] = {{32, 23, 44}, {29, 24, 47}};
// Columns in row 14 of the marks for ansi, askii, vga and rip, in the order the form steps through
// them.
const int kMediumMarks[] = {46, 55, 62, 69};

const Field kCoderFields[] = {{35, 14, 41}, {37, 15, 39}, {50, 17, 26}, {6, 19, 70},
                              {6, 20, 70},  {6, 21, 70},  {6, 22, 70},  {6, 23, 70}};

// The prompt lines come from the compiled forms: the words between braces
// are white questions, the rest dark grey.
const QuestionnaireForms& kForms = content::kQuestionnaireForms;

struct Cell {
  std::uint8_t ch, colour;
};
// Turns a line of form text into the cells it should draw. Braces only switch the colour:
// "[{e}-{mail}" gives a grey bracket, a white e, a grey hyphen and a white mail, eight cells in
// all short of the braces, counting the bracket, hyphen and letters.
std::vector<Cell> PromptCells(std::string_view text) {
  std::vector<Cell> cells;
  bool question = false;
  for (char c : text) {
    if (c == '{' || c == '}') {
      question = c == '{';
      continue;
    }
    cells.push_back({static_cast<std::uint8_t>(c), question ? kWhite : kDarkGrey});
  }
  return cells;
}

class Forms : public Generator {
 protected:
  // Every prompt cell as drawn, except those of fields opened so far.
  void ExpectPrompts(std::span<const PromptLine> prompts, std::span<const Field> opened = {}) {
    for (const PromptLine& p : prompts) {
      const std::vector<Cell> cells = PromptCells(p.text);
      for (int i = 0; i < static_cast<int>(cells.size()); ++i) {
        const int x = p.column + i;
        // An opened field has been redrawn in the answer colour, so its cells no longer match the
        // template. The range leaves out column + width, where the closing bracket must still
        // match.
        const bool in_field = std::any_of(opened.begin(), opened.end(), [&](const Field& f) {
          return f.row == p.row && x >= f.column && x < f.column + f.width;
        });
        if (in_field) continue;
        EXPECT_EQ(s->CharAt(x, p.row), cells[static_cast<std::size_t>(i)].ch)
            << "column " << x << ", row " << p.row;
        EXPECT_EQ(Fg(x, p.row), cells[static_cast<std::size_t>(i)].colour)
            << "column " << x << ", row " << p.row;
      }
    }
  }
  // The field the editor waits in: empty cells of dots in the answer colour,
  // the cursor on its first cell, the template's "]" after it.
  void ExpectOpenField(const Field& f, std::uint8_t colour) {
    SCOPED_TRACE("field at column " + std::to_string(f.column) + ", row " + std::to_string(f.row));
    for (int i = 0; i < f.width; ++i) {
      EXPECT_EQ(s->CharAt(f.column + i, f.row), kFieldDot);
      EXPECT_EQ(Fg(f.column + i, f.row), colour);
    }
    // Together with the bracket check below this pins the width: a field opened one cell too far
    // left or drawn one too wide fails.
    EXPECT_NE(s->CharAt(f.column - 1, f.row), kFieldDot);
    EXPECT_EQ(s->CharAt(f.column + f.width, f.row), ']');
    EXPECT_EQ(CursorX(), f.column);
    EXPECT_EQ(CursorY(), f.row);
    EXPECT_TRUE(CursorVisible());
  }
  // Checks each field as it opens and leaves it empty with Enter.
  void WalkFields(std::span<const Field> fields, std::uint8_t colour) {
    // The first field must already be open. Each Enter opens the next one, and the last Enter
    // takes the program on to whatever follows the list.
    for (const Field& f : fields) {
      ExpectOpenField(f, colour);
      s->Press("Enter");
    }
  }
  void ExpectHeader(std::string_view title) {
    // Titles must be 13 characters, padded inside where needed as in "Coder    Info", since the
    // brackets are fixed at columns 35 and 49.
    EXPECT_EQ(Cells(35, 12, 15), "[" + std::string(title) + "]");
    EXPECT_EQ(Fg(35, 12), kDarkGrey);
    EXPECT_EQ(Fg(49, 12), kDarkGrey);
    for (int x = 36; x < 49; ++x) EXPECT_EQ(Fg(x, 12), kWhite);
  }
  void ExpectHint(std::string_view hint) {
    // The hint must be exactly 76 characters, blanks included, because that many cells are
    // compared from column 3. The colour is checked on the first cell only, which may be a blank.
    EXPECT_EQ(Cells(3, 11, 76), hint);
    EXPECT_EQ(Fg(3, 11), kCyan);
  }
  void ExpectWiped(int first_row, int last_row) {
    // A wiped row is not empty: columns 4 to 77 hold a blank, 72 texture characters and another
    // blank.
    const std::string texture = " " + std::string(72, '$') + " ";
    for (int y = first_row; y <= last_row; ++y) {
      EXPECT_EQ(Cells(4, y, 74), texture) << "row " << y;
      EXPECT_EQ(Fg(40, y), kDarkGrey) << "row " << y;
    }
  }
};

// The compiled forms find every answer field where the program must open it,
// in the order the forms ask them, and the medium marks of the artist form.
TEST(FormTables, TheCompiledFieldsAreWhereTheFormsOpenThem) {
  // Joins the parts into one list and compares it with the form's fields in order, so a field that
  // is right but out of turn fails too.
  auto check = [](const char* form_name, const Form& form, std::vector<std::span<const Field>> parts) {
    SCOPED_TRACE(form_name);
    std::vector<Field> expected;
    for (std::span<const Field> part : parts) expected.insert(expected.end(), part.begin(), part.end());
    std::vector<Field> compiled;
    for (const AnswerField& f : form.fields) {
      // The medium marks are toggles rather than typed answers, so they are left out here and
      // compared by column at the end of the test.
      if (!f.answer.starts_with("medium_")) compiled.push_back({f.column, f.row, f.length});
    }
    // A failed ASSERT returns from the lambda only: it prevents indexing past the shorter list,
    // and the other forms are still checked.
    ASSERT_EQ(compiled.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(compiled[i].column, expected[i].column) << "field " << i;
      EXPECT_EQ(compiled[i].row, expected[i].row) << "field " << i;
      EXPECT_EQ(compiled[i].width, expected[i].width) << "field " << i;
    }
  };
  check("personal", kForms.personal, {kPersonalFields});
  // The single field is wrapped in a span of one so that it can stand between the two arrays in
  // asking order.
  check("modder", kForms.modder,
        {kModderFieldsBeforeCoding, std::span(&kModderCodedTime, 1), kModderFieldsAfterCoding});
  check("artist", kForms.artist, {kTextArtFields, kPixelArtFields, kArtGroupFields});
  check("coder", kForms.coder, {kCoderFields});
  std::vector<int> marks;
  for (const AnswerField& f : kForms.artist.fields) {
    if (f.answer.starts_with("medium_")) marks.push_back(f.column);
  }
  EXPECT_EQ(marks, std::vector<int>(std::begin(kMediumMarks), std::end(kMediumMarks)));
}

// Every prompt line word for word as the questionnaire asks it, with its
// odd spellings and double blanks: the forms are editable text, and a tidied
// word here would still draw and compile without a murmur.
TEST(FormTables, ThePromptLinesReadWordForWord) {
  // The text is compared in its raw form, braces included, so a question whose colour starts or
  // stops at the wrong letter is caught as well as a changed word.
  struct Line {
    int column, row;
    std::string_view text;
  };
  const std::vector<Line> personal = {
      {25, 14, "[{handle}....:......................]"},
      {25, 15, "[{2 letter Abv}:..]"},
      {25, 16, "[{real}.{name}.:......................]"},
      {25, 17, "[{e}-{mail}.{address}:..............................]"},
      {25, 18, "[{voice}.{fone}:......................]"},
      {25, 19, "[{data}..{fone}:......................]"},
      {25, 20, "[{address}...:......................]"},
      {25, 21, "[{address}...:......................]"},
      {25, 22, "[{address}...:......................]"},
  };
  const std::vector<Line> modder = {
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
  };
  // The medium line starts at column 11, the others at 5. Rows 15 and 19 are headings for the two
  // kinds of art and hold no answer field.
  const std::vector<Line> artist = {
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
  };
  // The first line turns the question off around each parenthesis: the s between them is white
  // like the words, the parentheses themselves stay grey.
  const std::vector<Line> coder = {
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
  };
  auto check = [](const char* form_name, const Form& form, const std::vector<Line>& expected) {
    SCOPED_TRACE(form_name);
    // The counts must agree before lines are compared by index; an added or removed line stops
    // only this form's check.
    ASSERT_EQ(form.lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(form.lines[i].column, expected[i].column) << "line " << i;
      EXPECT_EQ(form.lines[i].row, expected[i].row) << "line " << i;
      EXPECT_EQ(form.lines[i].text, expected[i].text) << "line " << i;
    }
  };
  check("personal", kForms.personal, personal);
  check("modder", kForms.modder, modder);
  check("artist", kForms.artist, artist);
  check("coder", kForms.coder, coder);
}

// Goes through the forms in the order the program asks them. Each form is checked as soon as it is
// drawn, before the next answer can change it, and then its fields are walked one by one.
TEST_F(Forms, EveryFormsPromptsAndFields) {
  StartToMenu();
  s->Press("Enter");  // modder
  s->Press("Down");
  s->Press("Enter");  // artist; the coder comes from the modder's yes
  s->Press("Esc");

  ExpectHeader("Personal Info");
  ExpectHint("Please Fill Out  This Personal information Correctly So We Know Who You Are.");
  // The first field is already open when the form can be looked at, so it is the one part that is
  // not compared with the template.
  ExpectPrompts(kForms.personal.lines, std::span(kPersonalFields, 1));
  WalkFields(kPersonalFields, kLightGrey);

  ExpectHeader("Modder   Info");
  ExpectHint("These Questions  Help Us Know More About Your  Modding  Background & Skills.");
  ExpectPrompts(kForms.modder.lines, std::span(kModderFieldsBeforeCoding, 1));
  // Only two fields are walked here, because the third needs an answer: leaving it empty would not
  // test the branch to the coded-mod field.
  WalkFields(std::span(kModderFieldsBeforeCoding, 2), kLightGrey);
  ExpectOpenField(kModderFieldsBeforeCoding[2], kLightGrey);
  Answer("Y");
  ExpectOpenField(kModderCodedTime, kLightGrey);
  s->Press("Enter");
  WalkFields(kModderFieldsAfterCoding, kLightGrey);

  ExpectHeader("Artist   Info");
  ExpectHint("     Use Your Space Bar To Toggle Drawing Mediums In Which You Draw In.     ");
  // No field is passed as opened: the program is still at the medium marks, whose cells show the
  // template's dots until Space is pressed.
  ExpectPrompts(kForms.artist.lines);
  EXPECT_EQ(CursorX(), 46);
  EXPECT_EQ(CursorY(), 14);
  EXPECT_TRUE(CursorVisible());
  for (int i = 0; i < 4; ++i) {  // every medium on
    s->Press("Space");
    EXPECT_EQ(s->CharAt(kMediumMarks[i], 14), 'X');
    EXPECT_EQ(Fg(kMediumMarks[i], 14), kRed);
    // Switching a medium on hides the cursor; after Enter the next round finds the program at the
    // next mark.
    EXPECT_FALSE(CursorVisible());
    s->Press("Enter");
  }
  ExpectHint("These Questions Help Us Understand Your Past and Present Drawing Abillities.");
  // With all four mediums on, each set of fields is asked twice, once per medium, and the group
  // fields once at the end.
  WalkFields(kTextArtFields, kCyan);
  WalkFields(kTextArtFields, kCyan);  // askii asks the ansi questions again
  WalkFields(kPixelArtFields, kCyan);
  WalkFields(kPixelArtFields, kCyan);
  WalkFields(kArtGroupFields, kCyan);

  ExpectHeader("Coder    Info");
  ExpectHint("These Questions  Tell Us What To Expect  From Your Current Coding Knowledge.");
  ExpectPrompts(kForms.coder.lines, std::span(kCoderFields, 1));
  // The coder form ends at row 23, one row above the modder and artist forms, so what shows in row
  // 24 is the wiped background.
  EXPECT_EQ(Cells(4, 24, 74), " " + std::string(72, '$') + " ") << "row 24 stays textured";
  WalkFields(kCoderFields, kLightGrey);
  EXPECT_FALSE(CursorVisible());
}

TEST_F(Forms, NoPositionAsksOnlyThePersonalFormThenWipesIt) {
  StartToMenu();
  s->Press("Esc");
  // Eight Enters leave the first eight of the nine personal fields, so the last one is open and
  // still has to be closed.
  for (int i = 0; i < 8; ++i) s->Press("Enter");
  ExpectOpenField(kPersonalFields[8], kLightGrey);
  // The last Enter is followed by a timed wait, so that the screen is examined while the wiped
  // rows still stand.
  s->Key("Enter");
  s->Wait(200);  // the wipe happens before the file is written and the mail screen comes
  // Rows 14 to 22 are all the rows the personal form occupies.
  ExpectWiped(14, 22);
}

// The applicant's view of a full field: Del at its end changes nothing on
// the screen, the closing bracket of the abbreviation's prompt included.
TEST_F(Forms, DelAtTheEndOfAFullFieldLeavesThePromptAsItIs) {
  StartToMenu();
  s->Press("Esc");
  Answer("Mr Byte");
  s->Type("MB");
  EXPECT_EQ(Cells(37, 15, 5), "v:MB]");
  s->Press("Del");
  s->Press("Del");
  EXPECT_EQ(Cells(37, 15, 5), "v:MB]");
  EXPECT_EQ(Fg(41, 15), kDarkGrey);
  EXPECT_EQ(CursorX(), 41);
  s->Press("Enter");
  EXPECT_EQ(s->machine().console().State().cursor_y + 1, 16) << "the next field opened";
}

TEST_F(Forms, ANoToCodingSkipsTheCodedModField) {
  StartToMenu();
  s->Press("Enter");
  s->Press("Esc");
  // Nine empty answers get past the personal form to the modder's first field.
  for (int i = 0; i < 9; ++i) s->Press("Enter");
  WalkFields(std::span(kModderFieldsBeforeCoding, 2), kLightGrey);
  Answer("N");
  // The next field after the no is the one in row 19, so the coded-mod field in row 17 was never
  // opened.
  ExpectOpenField(kModderFieldsAfterCoding[0], kLightGrey);
  EXPECT_EQ(Cells(52, 17, 24), std::string(24, '.')) << "row 17 keeps its template dots";
}

TEST_F(Forms, MediumStepsToggleTwiceAndIgnoreOtherKeys) {
  StartToMenu();
  s->Press("Down");
  s->Press("Enter");
  s->Press("Esc");
  for (int i = 0; i < 9; ++i) s->Press("Enter");
  s->Press("Space");
  s->Press("Space");  // ansi back off
  EXPECT_EQ(s->CharAt(46, 14), '.');
  EXPECT_EQ(Fg(46, 14), kDarkGrey);
  // Down, a function key and a letter must neither toggle the mark nor leave it; only the Enter
  // after them moves on.
  s->Press("Down");
  s->Press("F1");
  s->Press("x");
  s->Press("Enter");  // ends ansi
  s->Key("Space");    // askii: a second press typed ahead is dropped
  s->Key("Space");
  s->Idle();
  s->Press("Enter");
  s->Press("Space");  // vga on
  s->Press("Enter");
  s->Press("Enter");  // rip untouched
  // The marks read ansi, askii, vga, rip. Askii stays on because only the first of its two Spaces
  // counted; had both counted, it would be off again.
  EXPECT_EQ(Cells(46, 14, 1) + Cells(55, 14, 1) + Cells(62, 14, 1) + Cells(69, 14, 1), ".XX.");
  // One medium of each kind is on, so each set of fields is asked just once.
  WalkFields(kTextArtFields, kCyan);
  WalkFields(kPixelArtFields, kCyan);
  WalkFields(kArtGroupFields, kCyan);
}

// --- whole applications ---

struct Application {
  const char* what;
  // Must be in ascending order, because Toggle only moves down the menu.
  std::vector<int> menu_entries;  // entries toggled in the menu
  // coding is the typed answer to the modder form's coding question and stays empty in cases that
  // never see that form.
  std::string handle, abbrev, coding;
  std::vector<int> mediums;  // 0 ansi .. 3 rip
  // Listed separately from menu_entries because they can differ: a yes to the coding question adds
  // the coder section without entry 3 being toggled.
  PositionFlags written;     // the sections the file must have
};

class Applications : public Forms {
 protected:
  // Built up from the same strings that are typed, so each test compares the file with what the
  // applicant entered.
  ApplicantRecord expected;

  void Toggle(const std::vector<int>& entries) {
    // The menu opens on entry 1. For {1, 3} this presses Down no times and Enter, then Down twice
    // and Enter.
    int at = 1;
    for (int e : entries) {
      s->Press("Down", e - at);
      at = e;
      s->Press("Enter");
    }
  }
  // Types a field's answer and records it in the expected record.
  void Fill(std::string& slot, const std::string& text) {
    // The text is recorded as given, so it should fit the width of the field it is typed into.
    slot = text;
    Answer(text);
  }
  void PersonalAnswers(const Application& a) {
    // The fields are filled in the order the form opens them; a call moved or left out would put
    // every later answer into the wrong field.
    Fill(expected.handle, a.handle);
    Fill(expected.handle_abbrev, a.abbrev);
    Fill(expected.real_name, "Jo Q. Public");
    Fill(expected.mail_address, "jo@example.net");
    Fill(expected.voice_phone, "555-0123");
    Fill(expected.data_phone, "555-0187");
    Fill(expected.postal_address[0], "1 Example Way");
    Fill(expected.postal_address[1], "");
    Fill(expected.postal_address[2], "Testville");
  }
  void ModderAnswers(const Application& a) {
    Fill(expected.mod_software, "PCBoard");
    Fill(expected.mod_kinds, "menus");
    Fill(expected.mod_coding_involved, a.coding);
    // Only a yes opens this field, in either case. Typing the answer after a no would send it to
    // the next question.
    if (a.coding == "y" || a.coding == "Y") Fill(expected.mod_coded_time, "a week");
    Fill(expected.modding_time, "2 years");
    Fill(expected.best_mod, "the voting booth");
    Fill(expected.mods_per_month, "yes");
    Fill(expected.mod_current_groups, "ZEPA");
    Fill(expected.mod_past_groups, "none");
  }
  void ArtistAnswers(const Application& a) {
    for (int i = 0; i < 4; ++i) {
      // Space only for the chosen mediums, but Enter for each of the four, since that is what
      // steps to the next mark.
      if (std::find(a.mediums.begin(), a.mediums.end(), i) != a.mediums.end()) s->Press("Space");
      s->Press("Enter");
    }
    // Numbers 0 and 1 are the text mediums, 2 and 3 the pixel ones. A count above zero converts to
    // true.
    const bool text_art = std::count_if(a.mediums.begin(), a.mediums.end(), [](int i) { return i < 2; });
    const bool both_text =
        std::count_if(a.mediums.begin(), a.mediums.end(), [](int i) { return i < 2; }) == 2;
    const auto pixel_count = std::count_if(a.mediums.begin(), a.mediums.end(), [](int i) { return i >= 2; });
    const bool pixel = pixel_count > 0;
    if (text_art) {
      Fill(expected.text_art_style, "shaded");
      Fill(expected.text_art_time, "3 years");
      Fill(expected.text_art_two_days, "yes");
    }
    if (both_text) {  // the second pass shows the first answers for more editing
      EXPECT_EQ(Cells(38, 16, 6), "shaded");
      // Typing goes on at the end of the kept answer, which makes it "shaded!". The time in the
      // second field is left as it is, and Home with Del takes the first letter off "yes", leaving
      // "es".
      s->Type("!");
      s->Press("Enter");
      expected.text_art_style += "!";
      s->Press("Enter");
      s->Press("Home");
      s->Press("Del");
      s->Press("Enter");
      expected.text_art_two_days = "es";
    }
    if (pixel) {
      Fill(expected.pixel_art_style, "pixel");
      Fill(expected.pixel_art_time, "1 year");
      Fill(expected.art_per_month, "no");
    }
    // Three Enters pass the three pixel fields a second time without changing them.
    if (pixel_count == 2) s->Press("Enter", 3);  // vga and rip: the same answers, kept
    Fill(expected.art_current_groups, "ZEPA");
    Fill(expected.art_past_groups, "");
  }
  void CoderAnswers() {
    Fill(expected.code_languages, "pascal, asm");
    Fill(expected.coding_time, "4 years");
    Fill(expected.loader_time, "an evening");
    // The third of the five lines is left empty, so the file must cope with a gap between filled
    // lines.
    for (int i = 0; i < 5; ++i)
      Fill(expected.best_code[static_cast<std::size_t>(i)], i == 2 ? "" : "line " + std::to_string(i + 1));
  }

  // Runs a whole application up to the mail screen's key prompt.
  void Apply(const Application& a) {
    // Cleared for each run, so answers of an earlier application cannot leak into the expected
    // record.
    expected = {};
    StartToMenu();
    Toggle(a.menu_entries);
    s->Press("Esc");
    PersonalAnswers(a);
    const auto chosen = [&](int e) {
      return std::find(a.menu_entries.begin(), a.menu_entries.end(), e) != a.menu_entries.end();
    };
    if (chosen(1)) ModderAnswers(a);
    if (chosen(2)) ArtistAnswers(a);
    // Asked by the expected sections and not by chosen(3), since a yes on the modder form also
    // brings up the coder form.
    if (a.written.coder_wanted == kOn) CoderAnswers();
  }

  // The lines come from the program's own ApplicationFileLines, so a match shows that the right
  // answers and sections reached the disk with CR LF line ends; it does not check the wording of
  // the lines.
  std::string ExpectedBytes(const PositionFlags& flags) {
    std::string bytes;
    for (const std::string& line : ApplicationFileLines(
             expected, flags, {content::kAppFileLogo, content::kAppFileCredits, content::kAppFileSections})) {
      bytes += line + "\r\n";
    }
    return bytes;
  }
};

TEST_F(Applications, FilesOfWholeApplications) {
  const Application cases[] = {
      {"no position", {}, "Mr Byte", "MB", "", {}, {}},
      {"modder alone, no coding", {1}, "Mr Byte", "MB", "N", {}, {kOn, kOff, kOff}},
      {"modder's yes adds the coder section", {1}, "Mr Byte", "MB", "Y", {}, {kOn, kOff, kOn}},
      {"lower-case yes with the coder chosen too", {1, 3}, "Mr Byte", "MB", "y", {}, {kOn, kOff, kOn}},
      {"artist with ansi and askii", {2}, "Mr Byte", "MB", "", {0, 1}, {kOff, kOn, kOff}},
      {"artist with no medium", {2}, "Mr Byte", "MB", "", {}, {kOff, kOn, kOff}},
      {"everything, empty handle and abbreviation", {1, 2, 3}, "", "", "N", {0, 2, 3}, {kOn, kOn, kOn}},
  };
  for (const Application& a : cases) {
    SCOPED_TRACE(a.what);
    Apply(a);
    // The abbreviation goes in as typed: "MB" gives MB-zepa.app, and the empty one in the last
    // case gives -zepa.app.
    const std::string name = a.abbrev + "-zepa.app";
    // The directory must hold this one file and nothing else, so a leftover temporary file would
    // fail here.
    ASSERT_EQ(Entries(), std::vector<std::string>{name});
    EXPECT_EQ(ReadFile(name), ExpectedBytes(a.written));
    s->Press("Enter");  // the mail screen's prompt
    s->RunToEnd();
    EXPECT_EQ(s->ExitCode(), 0);
    // Most cases use the same file name, and the check above expects a single entry, so each case
    // clears up for the next.
    std::filesystem::remove(name);
  }
}

TEST_F(Applications, TheClosingSequenceEndsOnTheFarewellScreen) {
  Apply({"all positions", {1, 2, 3}, "Mr Byte", "MB", "Y", {0, 1, 2, 3}, {kOn, kOn, kOn}});
  // The file is already written at this point, while the program still waits at the mail screen
  // for the Enter below.
  EXPECT_FALSE(s->Ended());
  EXPECT_EQ(Entries(), std::vector<std::string>{"MB-zepa.app"});
  s->Press("Enter");
  s->RunToEnd();
  EXPECT_EQ(s->ExitCode(), 0);
  EXPECT_TRUE(CursorVisible());
  EXPECT_EQ(CursorX(), 23);
  EXPECT_EQ(CursorY(), 1);
}

TEST_F(Applications, ASecondRunReplacesTheFirstFile) {
  // Both runs use the same abbreviation and so the same file name. The second has no modder
  // section, and comparing the whole file shows that nothing of the first is left in it.
  Apply({"first", {1}, "First", "ab", "N", {}, {kOn, kOff, kOff}});
  s->Press("Enter");
  s->RunToEnd();
  Apply({"second", {}, "Second", "ab", "", {}, {}});
  EXPECT_EQ(ReadFile("ab-zepa.app"), ExpectedBytes({}));
  EXPECT_EQ(Entries(), std::vector<std::string>{"ab-zepa.app"});
}

// Nothing typed is lost to the file's name: each byte a name cannot hold
// becomes '_' in it (and the mail screen says which name the file got),
// other characters are named in UTF-8 as the file system spells names;
// the file's content keeps the abbreviation as typed, in code page 437.
TEST_F(Applications, EveryAbbreviationGivesAFileNamedAfterIt) {
  const struct {
    const char* typed;  // UTF-8, as the applicant's keys give it
    std::string cp437;  // the abbreviation as the record keeps it
    std::string file;   // UTF-8
    bool notice;        // the mail screen names the file it got
  } cases[] = {
      {"a/", "a/", "a_-zepa.app", true},     {"//", "//", "__-zepa.app", true},
      {"Zé", "Z\x82", "Zé-zepa.app", false}, {"ß⌂", "\xe1\x7f", "ß⌂-zepa.app", false},
      {"MB", "MB", "MB-zepa.app", false},
  };
  std::filesystem::create_directory("a");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Apply({"name", {}, "Mr Byte", c.typed, "", {}, {}});
    expected.handle_abbrev = c.cp437;
    std::vector<std::string> entries{"a", c.file};
    std::sort(entries.begin(), entries.end());
    ASSERT_EQ(Entries(), entries);
    EXPECT_TRUE(std::filesystem::is_empty("a"));
    EXPECT_EQ(ReadFile(c.file), ExpectedBytes({}));
    const std::string naming = s->RowText(17), below = s->RowText(19);
    const std::size_t at = naming.find(c.file);
    if (c.notice) {
      ASSERT_NE(at, std::string::npos) << naming;
      // The row is UTF-8: the name's column counts characters, not bytes.
      const auto column = std::count_if(naming.begin(), naming.begin() + static_cast<long>(at), [](char b) {
        return (static_cast<unsigned char>(b) & 0xC0) != 0x80;
      });
      EXPECT_EQ(Fg(static_cast<int>(column) + 1, 17), kWhite);
      EXPECT_EQ(naming.find("XX-zepa.app"), std::string::npos) << naming;
      EXPECT_NE(below.find("_"), std::string::npos) << "no word on what became '_': " << below;
    } else {
      EXPECT_NE(naming.find("XX-zepa.app"), std::string::npos) << naming;
      EXPECT_EQ(below.find_first_not_of(" \u2502"), std::string::npos) << below;
    }
    s->Press("Enter");
    s->RunToEnd();
    EXPECT_EQ(s->ExitCode(), 0);
    std::filesystem::remove(c.file);
  }
}

// A whole run in a child process whose files may not grow past a few
// hundred bytes; its exit status is the program's exit code.
TEST_F(Applications, AWriteFailingPartWayKeepsTheEarlierFileAndEndsWithTheErrorNumber) {
  const std::string earlier = "the earlier application\r\n";
  {
    // The inner block closes the stream, so the earlier file is complete on disk before the child
    // starts.
    std::ofstream out("MB-zepa.app", std::ios::binary);
    out << earlier;
  }
  // Everything in the lambda counts against the limit of 400 bytes per file, which an application
  // with all three sections exceeds.
  const int status = test::WaitStatusWithFileSizeLimit(400, [&] {
    Apply({"limited", {1, 2, 3}, "Mr Byte", "MB", "Y", {0}, {kOn, kOn, kOn}});
    s->RunToEnd();
    // A program that has not ended has no exit code; -1 then gives a status that cannot be
    // mistaken for the expected error.
    const int code = s->ExitCode().value_or(-1);
    s.reset();  // the child ends with _exit: join the program thread first
    return code;
  });
  // Going over the size limit raises SIGXFSZ, which by default kills the process. A normal exit
  // shows that the write failed with EFBIG instead and that the program reported it.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), EFBIG);
  // The old content must be whole, not cut short or mixed with the new, and the next check shows
  // that no partial file stays beside it.
  EXPECT_EQ(ReadFile("MB-zepa.app"), earlier);
  EXPECT_EQ(Entries(), std::vector<std::string>{"MB-zepa.app"});
}

}  // namespace
}  // namespace zepa
