// The generator's compiled content against the layout the program relies on:
// the crunched screens, the font, the logo script and the application file's
// opening block.
#include "appgen/content/appgen_content.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "appgen/content/app_file_block.h"
#include "appgen/content/logo_script.h"
#include "appgen/content/menu_entries.h"
#include "appgen/position_menu.h"
#include "effects/crunch.h"
#include "platform/rom_font.h"
#include "platform/types.h"
#include "tests/test_support.h"

namespace zepa {
namespace {

// Text-mode colour numbers. On a black background without blinking the attribute byte equals the
// colour, so the tests can compare Attr with these directly.
constexpr std::uint8_t kDarkGrey = 8, kLightGrey = 7, kWhite = 15;

// ---------------------------------------------------------------- screens

struct Screen {
  // Two bytes for each cell, the character first and its attribute after it.
  ScreenImage cells{};

  explicit Screen(std::span<const std::uint8_t> crunched) {
    // Blanks are put in before decoding, so a cell that the decoder leaves alone reads as a blank
    // with attribute 0 and not as character 0.
    for (std::size_t i = 0; i < cells.size(); i += 2) cells[i] = ' ';
    UncrunchScreen(crunched, cells);
  }
  std::uint8_t Char(int x, int y) const { return cells[Offset(x, y)]; }
  std::uint8_t Attr(int x, int y) const { return cells[Offset(x, y) + 1]; }
  // Reads length characters from column x. Nothing stops at the edge of the screen, so x + length
  // - 1 must not pass the last column, or the text runs on into the next row.
  std::string Text(int x, int y, int length) const {
    std::string text;
    for (int i = 0; i < length; ++i) text += static_cast<char>(Char(x + i, y));
    return text;
  }
  std::string Row(int y) const { return Text(1, y, kColumns); }

 private:
  static std::size_t Offset(int x, int y) {
    // Columns and rows count from 1, as in the positions the tests quote. With 80 columns, column
    // 1 of row 2 is at offset 160 and its attribute at 161.
    return static_cast<std::size_t>((y - 1) * kColumns + (x - 1)) * 2;
  }
};

// The mail address is a build setting: read it from the build's cache.
std::string BuildSetting(const std::string& name) {
  std::ifstream cache(std::string(ZEPA_BINARY_DIR) + "/CMakeCache.txt");
  const std::string key = name + ":STRING=";
  for (std::string line; std::getline(cache, line);) {
    // Matches only at the start of a line, so the name inside another entry or a comment is passed
    // over. A setting that is missing or has a type other than STRING gives an empty string, which
    // the caller must check.
    if (line.rfind(key, 0) == 0) return line.substr(key.size());
  }
  return {};
}

// A crunched image with the most bytes it may take; a shorter one passes as well. The name only
// labels failures.
struct StoredScreen {
  const char* name;
  std::span<const std::uint8_t> image;
  std::size_t max_bytes;
};

std::vector<StoredScreen> StoredScreens() {
  return {{"menu", content::kMenuScreen, 2056},
          {"form", content::kFormScreen, 1074},
          {"mail", content::kMailScreen, 1146},
          {"farewell", content::kFarewellScreen, 309}};
}

// Walks the codes of a crunched image; returns the offsets of the new-row
// codes, and fails on codes the stored images never use or a cut-off run.
std::vector<std::size_t> NewRowOffsets(std::span<const std::uint8_t> image) {
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < image.size(); ++i) {
    const std::uint8_t b = image[i];
    if (b == crunch_code::kNewRow) offsets.push_back(i);
    // A blank run is followed by one operand byte and a character run by two. Stepping over them
    // keeps an operand from being mistaken for a code, such as a count that happens to equal the
    // new-row code.
    if (b == crunch_code::kBlankRun) i += 1;
    if (b == crunch_code::kCharacterRun) i += 2;
    // After the step i stands on the run's last operand, so an index at or past the end means that
    // the image stops in the middle of a run.
    EXPECT_LT(i, image.size()) << "run code cut off at the end";
    EXPECT_FALSE(b >= crunch_code::kBlinkToggle && b < crunch_code::kFirstLiteral)
        << "code " << int{b} << " at " << i;
  }
  return offsets;
}

TEST(AppgenScreens, EveryStoredScreenKeepsTheCrunchedLayout) {
  for (const StoredScreen& screen : StoredScreens()) {
    SCOPED_TRACE(screen.name);
    // The next checks read the first two bytes, so a shorter image has to end the test here.
    ASSERT_GE(screen.image.size(), 2u);
    EXPECT_LE(screen.image.size(), screen.max_bytes);
    EXPECT_LE(screen.image[0], crunch_code::kLastForeground);
    EXPECT_EQ(screen.image[1], crunch_code::kFirstBackground);
    const auto rows = NewRowOffsets(screen.image);
    // Every row is closed by its own code, the last one included. That makes 25 codes, with the
    // final one as the very last byte of the image.
    EXPECT_EQ(rows.size(), 25u);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back(), screen.image.size() - 1);
  }
}

TEST(AppgenScreens, NoScreenWritesOnColouredBackgroundOrBlinks) {
  for (const StoredScreen& screen : StoredScreens()) {
    SCOPED_TRACE(screen.name);
    const Screen decoded(screen.image);
    for (int y = 1; y <= kRows; ++y) {
      for (int x = 1; x <= kColumns; ++x) {
        // The upper half of the attribute holds the background colour and the blink bit, so a
        // single mask covers both rules.
        EXPECT_EQ(decoded.Attr(x, y) & 0xF0, 0) << "column " << x << ", row " << y;
      }
    }
  }
}

// What one menu row must show: the text's first column, counted from 1, and the character standing
// in the brackets at both ends.
struct MenuEntry {
  int row;
  std::string_view text;
  int text_column;
  std::uint8_t mark;
};

TEST(AppgenScreens, MenuEntryLinesSitWhereTheMenuWritesThem) {
  // The first four texts are 25 characters long, which is why two of them contain a double blank.
  // They fill columns 29 to 53. The quit text has 17 characters and fills 33 to 49, so all five
  // are centred on column 41.
  const MenuEntry entries[] = {
      {18, "Apply For Modder Position", 29, 'x'}, {19, "Apply For Artist Position", 29, 'x'},
      {20, "Apply For Coder  Position", 29, 'x'}, {21, "Go Start The  Application", 29, 'x'},
      {22, "Quit ZEPAs AppGen", 33, 237},
  };
  const Screen menu(content::kMenuScreen);
  for (const MenuEntry& entry : entries) {
    SCOPED_TRACE("row " + std::to_string(entry.row));
    const int y = entry.row;
    // One past the text's last column: 29 + 25 = 54 for the first four rows.
    const int text_end = entry.text_column + static_cast<int>(entry.text.size());
    // A row reads bracketed mark in 24 to 26, dots, text, dots, bracketed mark in 56 to 58. For
    // the first row the dots are columns 27, 28, 54 and 55. Only the two marks are white; text,
    // dots and brackets are dark grey.
    for (int x = 24; x <= 58; ++x) {
      const bool mark = x == 25 || x == 57;
      EXPECT_EQ(menu.Attr(x, y), mark ? kWhite : kDarkGrey) << "column " << x;
      if (mark) {
        EXPECT_EQ(menu.Char(x, y), entry.mark) << "column " << x;
      } else if (x == 24 || x == 56) {
        EXPECT_EQ(menu.Char(x, y), '[') << "column " << x;
      } else if (x == 26 || x == 58) {
        EXPECT_EQ(menu.Char(x, y), ']') << "column " << x;
      } else if (x < entry.text_column || x >= text_end) {
        EXPECT_EQ(menu.Char(x, y), '.') << "column " << x;
      }
    }
    // The loop checks just the colour of the text's cells, so their characters are compared here
    // in one piece.
    EXPECT_EQ(menu.Text(entry.text_column, y, static_cast<int>(entry.text.size())), entry.text);
  }
  EXPECT_NE(menu.Row(25).find_first_not_of(' '), std::string::npos) << "row 25 is empty";
}

// The menu writes its compiled entries over the screen's: each must be the
// text the screen shows where the menu puts it.
TEST(AppgenScreens, TheMenusEntriesAreTheScreensTextsWhereTheMenuWritesThem) {
  const Screen menu(content::kMenuScreen);
  ASSERT_EQ(content::kPositionMenuEntries.size(), 5u);
  for (int n = 1; n <= 5; ++n) {
    const std::string_view text = content::kPositionMenuEntries[static_cast<std::size_t>(n - 1)];
    SCOPED_TRACE(std::string(text));
    // Entries count from 1 and the first stands on row 18, so entry n is on row 17 + n and the
    // quit entry on row 22.
    EXPECT_EQ(menu.Text(MenuEntryColumn(text), 17 + n, static_cast<int>(text.size())), text);
  }
  EXPECT_EQ(MenuEntryColumn(content::kPositionMenuEntries[4]), 33)
      << "the quit entry sits four columns right";
}

TEST(AppgenScreens, FormLeavesTheHintRowBlankAndTexturesTheQuestionRows) {
  const Screen form(content::kFormScreen);
  // Columns 2 to 79 are the inside of the hint frame, and columns 1 and 80 are its sides. Anything
  // drawn inside would show next to a hint shorter than the row.
  EXPECT_EQ(form.Text(2, 11, 78), std::string(78, ' '));
  EXPECT_NE(form.Char(1, 11), ' ') << "the hint frame needs its left side";
  EXPECT_NE(form.Char(80, 11), ' ') << "the hint frame needs its right side";
  // One blank, 72 dollar signs and one blank make 74 characters, exactly columns 4 to 77 of each
  // question row.
  const std::string texture = " " + std::string(72, '$') + " ";
  for (int y = 14; y <= 24; ++y) {
    SCOPED_TRACE("row " + std::to_string(y));
    EXPECT_EQ(form.Text(4, y, 74), texture);
    for (int x = 4; x <= 77; ++x) EXPECT_EQ(form.Attr(x, y), kDarkGrey) << "column " << x;
  }
  for (int y = 1; y <= 9; ++y) {
    EXPECT_NE(form.Row(y).find_first_not_of(' '), std::string::npos) << "logo row " << y << " empty";
  }
}

// The logo stands one row below the top edge: row 1 is clear between the
// filler at the sides, so the logo does not look cut off by the screen.
TEST(AppgenScreens, FormLogoKeepsAMarginUnderTheTopEdge) {
  const Screen form(content::kFormScreen);
  EXPECT_EQ(form.Text(14, 1, 55), std::string(55, ' '));
  EXPECT_NE(form.Text(14, 2, 55).find_first_not_of(' '), std::string::npos) << "no logo in row 2";
}

TEST(AppgenScreens, ClosingScreensShowTheConfiguredMailAddress) {
  // The screens are compiled content, so the address in them is compared with the build's setting
  // and not with a copy kept in this test.
  const std::string mail = BuildSetting("ZEPA_APP_MAIL");
  ASSERT_FALSE(mail.empty());

  const Screen mail_screen(content::kMailScreen);
  const std::string line = mail_screen.Row(16);
  EXPECT_NE(line.find(mail), std::string::npos) << line;
  const auto first = line.find_first_not_of(' ');
  const auto last = line.find_last_not_of(' ');
  ASSERT_NE(first, std::string::npos);
  // Both positions are offsets from 0, so the first is the left margin and kColumns - 1 - last the
  // right one. In 80 columns a line at offsets 30 to 49 has 30 on each side. A line of odd length
  // cannot be split evenly, hence the allowed difference of 1.
  EXPECT_LE(std::abs(static_cast<int>(first) - static_cast<int>(kColumns - 1 - last)), 1)
      << "the line is not centred: " << line;
  // Columns 31 to 53 of row 24 must stay free, because the prompt is written there later.
  EXPECT_EQ(mail_screen.Text(31, 24, 23), std::string(23, ' ')) << "the prompt's place is taken";

  const Screen farewell(content::kFarewellScreen);
  EXPECT_NE(farewell.Row(9).find(mail), std::string::npos) << farewell.Row(9);
  for (int y = 4; y <= 6; ++y) {
    EXPECT_NE(farewell.Row(y).find_first_not_of(' '), std::string::npos) << "credit box row " << y;
  }
}

// ------------------------------------------------------------------- font

std::array<std::uint8_t, 16> Glyph(std::span<const std::uint8_t> font, std::uint8_t code) {
  std::array<std::uint8_t, 16> rows{};
  // A glyph is 16 bytes, one for each pixel row from the top, and the glyphs follow each other in
  // code order. Letter 'A', code 65, takes bytes 1040 to 1055. The font must hold 4096 bytes,
  // since nothing is checked here.
  std::copy_n(font.begin() + code * 16, 16, rows.begin());
  return rows;
}

// Every character the generator prints in its own font: the menu, the form
// prompts, headers and hints, the key prompts, the field dot and the marks.
std::set<std::uint8_t> PrintedCharacters() {
  std::set<std::uint8_t> codes;
  for (char c = 'A'; c <= 'Z'; ++c) codes.insert(c);
  for (char c = 'a'; c <= 'z'; ++c) codes.insert(c);
  for (char c = '0'; c <= '9'; ++c) codes.insert(c);
  // The blank is left out on purpose: the test below wants at least one lit row in every glyph of
  // this set.
  for (char c : std::string_view("[]?:.,-'/&$()!@")) codes.insert(c);
  codes.insert(249);  // FieldDot
  codes.insert(237);  // the quit entry's mark
  return codes;
}

TEST(GeneratorFont, DrawsEveryPrintedCharacterInItsOwnDesign) {
  // 256 glyphs of 16 rows. A font of another size has to stop the test, because Glyph reads
  // without looking at the length.
  ASSERT_EQ(content::kGeneratorFont.size(), 4096u);
  ASSERT_EQ(content::kRomFont.size(), 4096u);
  std::set<std::array<std::uint8_t, 16>> shapes;
  for (const std::uint8_t code : PrintedCharacters()) {
    const auto glyph = Glyph(content::kGeneratorFont, code);
    EXPECT_NE(glyph, Glyph(content::kRomFont, code)) << "glyph " << int{code} << " is the ROM's";
    EXPECT_TRUE(std::any_of(glyph.begin(), glyph.end(), [](std::uint8_t r) { return r != 0; }))
        << "glyph " << int{code} << " is empty";
    // Inserting into the set fails when an equal glyph is already there, so two characters drawn
    // alike are reported at the second one.
    EXPECT_TRUE(shapes.insert(glyph).second) << "glyph " << int{code} << " repeats another";
  }
}

// The field editor takes the accented letters and signs 128-167 as well, so
// they are drawn in the face too: none is the ROM's, none repeats another or
// an unaccented letter, and those without a descender stand on the baseline.
TEST(GeneratorFont, DrawsTheAccentedLettersTheFieldEditorTakes) {
  std::set<std::array<std::uint8_t, 16>> shapes;
  // The set starts with the plain characters, so an accented letter that is merely a copy of its
  // plain one counts as a repeat.
  for (const std::uint8_t code : PrintedCharacters()) shapes.insert(Glyph(content::kGeneratorFont, code));
  // Rows count downwards, so a larger result lies lower on the screen. A glyph without any lit row
  // gives -1 and cannot match the baseline.
  const auto lowest_row = [](const std::array<std::uint8_t, 16>& glyph) {
    int lowest = -1;
    for (int r = 0; r < 16; ++r) {
      if (glyph[r] != 0) lowest = r;
    }
    return lowest;
  };
  const int baseline = lowest_row(Glyph(content::kGeneratorFont, 'a'));
  // Ç ç (cedilla), ÿ, ¢ and ƒ reach below the baseline; ª and º are raised.
  const std::set<int> off_baseline = {128, 135, 152, 155, 159, 166, 167};
  for (int code = 128; code <= 167; ++code) {
    const auto glyph = Glyph(content::kGeneratorFont, static_cast<std::uint8_t>(code));
    EXPECT_NE(glyph, Glyph(content::kRomFont, static_cast<std::uint8_t>(code)))
        << "glyph " << code << " is the ROM's";
    EXPECT_TRUE(shapes.insert(glyph).second) << "glyph " << code << " repeats another";
    // The listed exceptions skip only the baseline check. They must still differ from the ROM's
    // glyphs and from all the others.
    if (!off_baseline.contains(code)) {
      EXPECT_EQ(lowest_row(glyph), baseline) << "glyph " << code;
    }
  }
}

TEST(GeneratorFont, KeepsTheAdaptersBlocksAndLines) {
  // The logo and the frames are drawn with these; they must join as the ROM's do.
  for (const std::uint8_t code : {176, 177, 178, 179, 196, 218, 191, 192, 217, 219, 220, 223, 221, 222}) {
    // In code page 437 these are the three shades, the single lines and their four corners, and
    // the full and half blocks. They touch their neighbours across cell borders, so a single
    // changed row would show as a gap.
    EXPECT_EQ(Glyph(content::kGeneratorFont, code), Glyph(content::kRomFont, code)) << "glyph " << code;
  }
}

TEST(GeneratorFont, LettersShareOneBaseline) {
  // The lowest lit row of every capital, digit and small letter without a
  // descender is the same: a stray row in the sheet shows as a jumping letter.
  auto lowest_row = [](std::uint8_t code) {
    const auto glyph = Glyph(content::kGeneratorFont, code);
    int lowest = -1;
    for (int r = 0; r < 16; ++r) {
      if (glyph[r] != 0) lowest = r;
    }
    return lowest;
  };
  const int baseline = lowest_row('A');
  // Capital Q is in neither of the two lists, so its tail is free to reach below the baseline or
  // not. The five small letters with descenders are checked separately and must go strictly lower.
  const std::string_view letters = "ABCDEFGHIJKLMNOPRSTUVWXYZ0123456789abcdefhiklmnorstuvwxz";
  for (const char c : letters) EXPECT_EQ(lowest_row(c), baseline) << "letter " << c;
  for (const char c : std::string_view("gjpqy")) EXPECT_GT(lowest_row(c), baseline) << "letter " << c;
}

// ------------------------------------------------------------ logo script

struct Canvas {
  std::array<std::array<std::uint8_t, kColumns + 1>, kRows + 1> ch{};
  std::array<std::array<std::uint8_t, kColumns + 1>, kRows + 1> colour{};

  // A later write replaces an earlier one cell by cell, so the order of calls decides the result.
  // Nothing is clipped: the text has to end by the last column.
  void Write(int x, int y, std::string_view text, std::uint8_t c) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      ch[y][x + i] = static_cast<std::uint8_t>(text[i]);
      colour[y][x + i] = c;
    }
  }
};

// Gives the picture left when the script has run, without regard to the flash times. Each fragment
// goes down in white before its settling writes, because these recolour or replace cells just
// drawn. A cell that no settling write reaches stays white.
Canvas ReplayScript() {
  Canvas canvas;
  for (const content::LogoStep& step : content::kLogoScript) {
    canvas.Write(step.x, step.y, step.fragment, kWhite);
    for (const content::SettleWrite& settle : step.settles) {
      canvas.Write(settle.x, settle.y, settle.chars, settle.colour);
    }
  }
  return canvas;
}

TEST(LogoScript, HasTheShapeOfTheBuildUp) {
  const auto& script = content::kLogoScript;
  ASSERT_EQ(script.size(), 127u);
  const auto slow = std::count_if(script.begin(), script.end(), [](auto& s) { return s.flash_ms == 160; });
  const auto fast = std::count_if(script.begin(), script.end(), [](auto& s) { return s.flash_ms == 40; });
  EXPECT_EQ(slow, 6);
  // 6 and 121 add up to the 127 steps, so no step has a flash time other than 160 or 40.
  EXPECT_EQ(fast, 121);
  const auto unsettled =
      std::count_if(script.begin(), script.end(), [](auto& s) { return s.settles.empty(); });
  EXPECT_EQ(unsettled, 12);
}

TEST(LogoScript, SlowSinglesFollowATwoCellPieceUpAndLeftOfThem) {
  const auto& script = content::kLogoScript;
  // The bound leaves out the last step. It is slow as well, but it is the seven-character
  // signature and follows a rule of its own, so five slow steps remain to be checked here.
  for (std::size_t i = 0; i + 1 < script.size(); ++i) {
    if (script[i].flash_ms != 160) continue;
    SCOPED_TRACE("step " + std::to_string(i + 1));
    ASSERT_GT(i, 0u);
    EXPECT_EQ(script[i].fragment.size(), 1u);
    EXPECT_EQ(script[i - 1].fragment.size(), 2u);
    // The single cell lies one column right of the piece's start and one row down, directly
    // beneath the piece's second cell. A piece at columns 20 and 21 of row 8 is followed by a
    // single at column 21 of row 9.
    EXPECT_EQ(script[i - 1].x + 1, script[i].x);
    EXPECT_EQ(script[i - 1].y + 1, script[i].y);
  }
}

TEST(LogoScript, EndsWithTheSignatureSettledLightGrey) {
  const content::LogoStep& last = content::kLogoScript.back();
  EXPECT_EQ(last.x, 55);
  EXPECT_EQ(last.y, 15);
  EXPECT_EQ(last.fragment.size(), 7u);
  EXPECT_EQ(last.flash_ms, 160);
  ASSERT_EQ(last.settles.size(), 1u);
  EXPECT_EQ(last.settles[0].x, 55);
  EXPECT_EQ(last.settles[0].y, 15);
  EXPECT_EQ(last.settles[0].colour, kLightGrey);
  // The settling write repeats the same seven characters in the same place, so only the colour
  // changes, from white to light grey.
  EXPECT_EQ(last.settles[0].chars, last.fragment);
}

TEST(LogoScript, OpensWithFourTwoCellPieces) {
  const auto& script = content::kLogoScript;
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(script[i].fragment.size(), 2u) << "step " << i + 1;
    EXPECT_EQ(script[i].flash_ms, 40) << "step " << i + 1;
  }
  EXPECT_TRUE(script[0].settles.empty()) << "the first piece stays white";
}

TEST(LogoScript, EveryWriteStaysInsideTheLogoArea) {
  // Checks one write against columns 16 to 68 and rows 5 to 16. The last column is x + size - 1,
  // so the signature, seven characters from column 55, ends at 61.
  auto check = [](int x, int y, std::string_view chars, const std::string& what) {
    EXPECT_GE(chars.size(), 1u) << what;
    EXPECT_LE(chars.size(), 7u) << what;
    EXPECT_GE(x, 16) << what;
    EXPECT_LE(x + static_cast<int>(chars.size()) - 1, 68) << what;
    EXPECT_GE(y, 5) << what;
    EXPECT_LE(y, 16) << what;
  };
  int step_number = 0;
  for (const content::LogoStep& step : content::kLogoScript) {
    const std::string what = "step " + std::to_string(++step_number);
    check(step.x, step.y, step.fragment, what);
    EXPECT_LE(step.settles.size(), 3u) << what;
    for (const content::SettleWrite& settle : step.settles) {
      check(settle.x, settle.y, settle.chars, what + " settle");
      // White is no settling colour: it appears only as the flash of a fragment, and where nothing
      // settles it afterwards.
      EXPECT_TRUE(settle.colour == kLightGrey || settle.colour == kDarkGrey) << what;
    }
  }
}

TEST(LogoScript, LastThirtyStepsFillTheMiddle) {
  const auto& script = content::kLogoScript;
  // With 127 steps the index runs from 97 to 126, which the messages report as steps 98 to 127.
  // The signature is among them and ends exactly on the limit, column 61.
  for (std::size_t i = script.size() - 30; i < script.size(); ++i) {
    EXPECT_GE(script[i].x, 31) << "step " << i + 1;
    EXPECT_LE(script[i].x + static_cast<int>(script[i].fragment.size()) - 1, 61) << "step " << i + 1;
  }
}

TEST(LogoScript, FinishedLogoAndNameMakeThreeHundredNinetyThreeCells) {
  const Canvas logo = ReplayScript();
  int cells = 0;
  std::set<std::uint8_t> shades;
  for (int y = 1; y <= kRows; ++y) {
    for (int x = 1; x <= kColumns; ++x) {
      // Cells never written and written blanks do not count, as neither shows anything.
      if (logo.colour[y][x] == 0 || logo.ch[y][x] == ' ') continue;
      ++cells;
      shades.insert(logo.colour[y][x]);
    }
  }
  // The name is not part of the script and its cells are added separately below. A script that
  // wrote on its row would spoil that sum.
  for (int x = 1; x <= kColumns; ++x) EXPECT_EQ(logo.colour[18][x], 0) << "the name's row is written";
  const std::string_view name = "Zen Eternals Pathfinders Arcs";
  // The name has 3 + 8 + 11 + 4 = 26 letters without its blanks, so the finished logo itself must
  // account for 367 of the 393 cells.
  cells += static_cast<int>(std::count_if(name.begin(), name.end(), [](char c) { return c != ' '; }));
  EXPECT_EQ(cells, 393);
  EXPECT_EQ(shades, (std::set<std::uint8_t>{kLightGrey, kDarkGrey, kWhite}));
}

// ---------------------------------------------------- application file block

std::size_t LeadingBlanks(std::string_view line) {
  const auto first = line.find_first_not_of(' ');
  // A line of nothing but blanks counts in full, so the result then equals the line's size. The
  // credit test relies on this to find an empty line.
  return first == std::string_view::npos ? line.size() : first;
}

TEST(AppFileBlock, LogoLinesHaveTheirLengthsAndIndents) {
  ASSERT_EQ(content::kAppFileLogo.size(), 10u);
  for (std::size_t i = 0; i < 10; ++i) {
    const std::string_view line = content::kAppFileLogo[i];
    const std::size_t file_line = i + 2;
    SCOPED_TRACE("file line " + std::to_string(file_line));
    EXPECT_EQ(line.size(), file_line == 2 ? 59u : 64u);
    EXPECT_EQ(LeadingBlanks(line), file_line <= 9 ? 17u : file_line == 10 ? 19u : 22u);
    for (const char c : line) {
      // Plain char may be signed, and byte 222 would then be negative and equal to none of the
      // values below.
      const auto b = static_cast<std::uint8_t>(c);
      const bool ascii = b >= 32 && b < 127;
      EXPECT_TRUE(ascii || b == 222 || b == 241 || b == 252 || b == 253) << "byte " << int{b};
    }
  }
  // Without its 17 blanks the 59-character line leaves 42 characters, which must all be '+' or '-'
  // with a '+' at each end.
  const std::string_view top = content::kAppFileLogo[0].substr(17);
  EXPECT_EQ(top.find_first_not_of("+-"), std::string_view::npos) << "the frame's top edge: " << top;
  EXPECT_EQ(top.front(), '+');
  EXPECT_EQ(top.back(), '+');
}

// The art draws with exactly four bytes of the upper half of code page 437:
// the half block, the plus-minus sign and the two superscripts. Each of them
// is used, and none besides them.
TEST(AppFileBlock, ArtUsesEachOfItsFourUpperBytesAndNoOther) {
  std::set<int> upper;
  for (const std::string_view line : content::kAppFileLogo) {
    for (const char c : line) {
      if (static_cast<std::uint8_t>(c) > 127) upper.insert(static_cast<std::uint8_t>(c));
    }
  }
  EXPECT_EQ(upper, (std::set<int>{222, 241, 252, 253}));
}

TEST(AppFileBlock, CreditLinesHaveTheirIndentsAndAYear) {
  ASSERT_EQ(content::kAppFileCredits.size(), 4u);
  const std::size_t indents[] = {33, 30, 31, 30};
  for (std::size_t i = 0; i < 4; ++i) {
    const std::string_view line = content::kAppFileCredits[i];
    EXPECT_EQ(LeadingBlanks(line), indents[i]) << "credit line " << i + 1;
    // Blanks reaching to the end of the line mean that there is no text in it.
    EXPECT_LT(LeadingBlanks(line), line.size()) << "credit line " << i + 1 << " is empty";
    // The range turns away upper bytes whether char is signed or not: they are either negative,
    // and so below 32, or above 126.
    for (const char c : line) EXPECT_TRUE(c >= 32 && c < 127) << "credit line " << i + 1;
  }
  const std::string_view title = content::kAppFileCredits[0];
  EXPECT_TRUE(title.find("199") != std::string_view::npos || title.find("20") != std::string_view::npos)
      << "no year in the title: " << title;
}

}  // namespace
}  // namespace zepa
