// The reader's art against the layout the reader relies on (screen sizes,
// blank windows, title bar, frame joins, the glyphs the magazine font
// redraws, the intro's row codes), and the two content compilers, fontc and
// screenc, on good and broken sources.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "effects/crunch.h"
#include "platform/rom_font.h"
#include "reader/content/pages.h"
#include "reader/content/reader_content.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;
using zepa::content::kContentsScreen;
using zepa::content::kExitScreen;
using zepa::content::kFrameScreen;
using zepa::content::kIntroImage;
using zepa::content::kMagazineFont;
using zepa::content::kRomFont;

constexpr int kColumns = 80;
// One byte for each scan line of a glyph, which makes a font of 256 glyphs 4096 bytes.
constexpr int kGlyphBytes = 16;

// 1-based column and row, as the screens are described.
std::uint8_t CharAt(std::span<const std::uint8_t> screen, int column, int row) {
  // Each cell is a character byte followed by its attribute. Column 60, row 2 is cell 80 + 59 =
  // 139, at byte 278. Nothing checks the range: column 0 would quietly read the last cell of the
  // row before.
  return screen[((row - 1) * kColumns + column - 1) * 2];
}
// The low four bits of the result are the foreground, bits 4 to 6 the background and bit 7 blink,
// which is why the tests mask with 0x70 or 0xF0.
std::uint8_t AttrAt(std::span<const std::uint8_t> screen, int column, int row) {
  return screen[((row - 1) * kColumns + column - 1) * 2 + 1];
}
// Index i of the returned string is screen column i + 1; callers that search the text and then
// read attributes must add the one back.
std::string RowText(std::span<const std::uint8_t> screen, int row) {
  std::string text;
  for (int column = 1; column <= kColumns; ++column) text += static_cast<char>(CharAt(screen, column, row));
  return text;
}

// A view into the font, with no copy made. Code must be 0 to 255: the last glyph takes bytes 4080
// to 4095.
std::span<const std::uint8_t> Glyph(std::span<const std::uint8_t> font, int code) {
  return font.subspan(static_cast<std::size_t>(code) * kGlyphBytes, kGlyphBytes);
}
// Column 0 is the leftmost pixel and the top bit; column 7 is the lowest bit.
bool PixelSet(std::span<const std::uint8_t> glyph, int row, int column) {
  return (glyph[row] & (0x80 >> column)) != 0;
}

// ---------------------------------------------------------------- sizes

TEST(ReaderArt, StoredItemsHaveTheirFormatsSizes) {
  // 80 columns by 25 rows at two bytes a cell.
  EXPECT_EQ(kContentsScreen.size(), 4000u);
  EXPECT_EQ(kExitScreen.size(), 4000u);
  EXPECT_EQ(kFrameScreen.size(), 4000u);
  EXPECT_EQ(kMagazineFont.size(), 4096u);
  EXPECT_LE(kIntroImage.size(), 968u);
  EXPECT_GT(kIntroImage.size(), 100u);
}

// ---------------------------------------------------------------- frame screen

constexpr std::array<std::uint8_t, 9> kLogo{192, 179, 195, 180, 193, 194, 201, 187, 217};

TEST(FrameScreen, PagerWindowIsBlankOnBlack) {
  for (int row = 5; row <= 21; ++row) {
    for (int column = 4; column <= 76; ++column) {
      EXPECT_EQ(CharAt(kFrameScreen, column, row), 32) << "column " << column << " row " << row;
      // The mask includes the blink bit, so a blinking blank fails here too, while the foreground
      // may be anything.
      EXPECT_EQ(AttrAt(kFrameScreen, column, row) & 0xF0, 0) << "column " << column << " row " << row;
    }
  }
}

TEST(FrameScreen, TitleBarHasTheLogoAtBothEndsAndCyanFields) {
  for (int i = 0; i < 9; ++i) {
    // The nine logo cells fill columns 1 to 9 on the left and 72 to 80 on the right.
    EXPECT_EQ(CharAt(kFrameScreen, 1 + i, 1), kLogo[i]) << "left logo cell " << i;
    EXPECT_EQ(CharAt(kFrameScreen, 72 + i, 1), kLogo[i]) << "right logo cell " << i;
  }
  const std::string bar = RowText(kFrameScreen, 1);
  for (const std::string_view label : {"title:", "authors:"}) {
    const auto at = bar.find(label);
    // Must stop the test when the label is missing, since the position is used as an index right
    // after.
    ASSERT_NE(at, std::string::npos) << label;
    // the label and the text after it, up to a double blank or the logo
    std::size_t end = at;
    while (end < 71 && !(bar[end] == ' ' && bar[end + 1] == ' ')) ++end;
    // The scan above goes no further than index 71, which is column 72, the first cell of the
    // right logo. Every cell from the label to that end must be light cyan (11) on cyan (3).
    for (std::size_t i = at; i < end; ++i) {
      EXPECT_EQ(AttrAt(kFrameScreen, static_cast<int>(i) + 1, 1), 0x3B)
          << label << " cell at column " << i + 1;
    }
    // For "title:", six characters long, the run must be at least nine cells, so a label followed
    // by a single blank and one letter is not enough.
    EXPECT_GT(end - at, label.size() + 2) << label << " has no text";
  }
}

TEST(FrameScreen, FrameIsDrawnWithItsFivePieces) {
  EXPECT_EQ(CharAt(kFrameScreen, 3, 3), 171);
  EXPECT_EQ(CharAt(kFrameScreen, 77, 3), 172);
  int top_edge = 0;
  // Counts matching cells out of 73, which leaves room for up to 13 others, such as an inset in
  // the edge.
  for (int column = 4; column <= 76; ++column) top_edge += CharAt(kFrameScreen, column, 3) == 227;
  EXPECT_GE(top_edge, 60) << "row 3 is mostly top edge";
  for (int row = 4; row <= 21; ++row) {
    EXPECT_EQ(CharAt(kFrameScreen, 3, row), 241) << "left edge row " << row;
    EXPECT_EQ(CharAt(kFrameScreen, 77, row), 241) << "right edge row " << row;
  }
  // The foot runs from column 3 to 77, under both sides, with the same code at its ends: there are
  // no separate lower corners.
  for (int column = 3; column <= 77; ++column) {
    EXPECT_EQ(CharAt(kFrameScreen, column, 22), 246) << "bottom edge column " << column;
  }
  EXPECT_NE(RowText(kFrameScreen, 24).find_first_not_of(' '), std::string::npos) << "credit line";
  EXPECT_NE(RowText(kFrameScreen, 25).find_first_not_of(' '), std::string::npos) << "remark";
}

// ---------------------------------------------------------------- contents and exit

TEST(ContentsScreen, MenuAreaIsBlankBlueOnBlackInsideABox) {
  for (int row = 3; row <= 11; ++row) {
    for (int column = 61; column <= 77; ++column) {
      EXPECT_EQ(CharAt(kContentsScreen, column, row), 32) << "column " << column << " row " << row;
      // Compared whole and not masked: the foreground must already be blue, with neither
      // background nor blink.
      EXPECT_EQ(AttrAt(kContentsScreen, column, row), 0x01) << "column " << column << " row " << row;
    }
    EXPECT_NE(CharAt(kContentsScreen, 60, row), 32) << "box side, row " << row;
    EXPECT_NE(CharAt(kContentsScreen, 78, row), 32) << "box side, row " << row;
  }
  // the top may carry a credit inset; its corners and the foot are whole
  for (const int column : {60, 78}) {
    EXPECT_NE(CharAt(kContentsScreen, column, 2), 32) << "box corner, column " << column;
  }
  // Unlike the top, where just the two corners are checked, all 19 cells of the foot must be
  // drawn.
  for (int column = 60; column <= 78; ++column) {
    EXPECT_NE(CharAt(kContentsScreen, column, 12), 32) << "box foot, column " << column;
  }
}

TEST(ContentsScreen, CarriesTheEmblemAndATitleBar) {
  // The casts are needed because codes above 127 do not fit a signed char, and a braced list
  // refuses such a narrowing.
  const std::string emblem{static_cast<char>(179), static_cast<char>(195), static_cast<char>(180)};
  bool found = false;
  for (int row = 1; row <= 25; ++row)
    found = found || RowText(kContentsScreen, row).find(emblem) != std::string::npos;
  EXPECT_TRUE(found);
  // The two rows are joined so that each text may stand in either of them.
  const std::string bar = RowText(kContentsScreen, 1) + RowText(kContentsScreen, 2);
  EXPECT_NE(bar.find("ZEPA"), std::string::npos);
  EXPECT_NE(bar.find("#06"), std::string::npos);
}

// The title bar is the panel's header: it reaches the panel's right edge
// (column 78) and no further.
TEST(ContentsScreen, TitleBarEndsAtThePanelsRightEdge) {
  EXPECT_NE(AttrAt(kContentsScreen, 78, 1) & 0x70, 0) << "the bar stops short of column 78";
  for (int row = 1; row <= 2; ++row) {
    for (const int column : {79, 80}) {
      EXPECT_EQ(CharAt(kContentsScreen, column, row), 32) << "column " << column << " row " << row;
      EXPECT_EQ(AttrAt(kContentsScreen, column, row) & 0x70, 0) << "column " << column << " row " << row;
    }
  }
}

TEST(ExitScreen, IsArtNotABlankScreen) {
  int drawn = 0;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= kColumns; ++column) drawn += CharAt(kExitScreen, column, row) != 32;
  }
  // A fifth of the 2000 cells.
  EXPECT_GT(drawn, 400);
}

// The greets go out to other groups and boards: none of the boards the
// member list gives as ZEPA's own or affiliated is greeted on the way out
// (the group's own board may stand above them as its contact).
TEST(ExitScreen, GreetsNoBoardOfTheMemberList) {
  std::vector<std::string> boards;
  bool in_tables = false;
  // Walks the page once as a small state machine: rows are ignored until the heading of the board
  // tables, collected after it, and the next section's heading ends the walk.
  for (const std::string_view line : zepa::content::kPages[1].lines) {
    if (line.find("Member Boards") != std::string_view::npos) in_tables = true;
    if (line.find("Members on the Net") != std::string_view::npos) break;
    // A table row: a vertical bar (179), a blank, then the board's name up to two blanks.
    if (!in_tables || line.size() < 4 || static_cast<std::uint8_t>(line[1]) != 179 || line[3] == ' ')
      continue;
    // Copies from index 3 up to the first double blank. If there is none, the length comes out
    // huge and substr cuts it to the rest of the line.
    const std::string_view name = line.substr(3, line.find("  ", 3) - 3);
    // "Board" is the heading of the table's name column, not a board.
    if (name != "Board") boards.emplace_back(name);
  }
  // Without this floor, a change in the page's layout could leave the list empty and the
  // comparison below would pass without checking anything.
  ASSERT_GE(boards.size(), 12u) << "the member list's board tables were not found";
  // The greets run from the row that starts them to the end of the screen.
  std::string greets;
  for (int row = 1; row <= 25; ++row) {
    const std::string text = RowText(kExitScreen, row);
    // Once the first row has been added, greets is no longer empty and every later row is taken,
    // whatever it says.
    if (greets.empty() && text.find("greets") == std::string::npos) continue;
    // The line break keeps a board name from being matched across the end of one row and the start
    // of the next.
    greets += text + "\n";
  }
  ASSERT_FALSE(greets.empty()) << "no greets";
  for (const std::string& board : boards) EXPECT_EQ(greets.find(board), std::string::npos) << board;
}

// ---------------------------------------------------------------- magazine font

std::set<int> RedrawnCodes() {
  // The groups add up to 62 letters and digits, 21 signs, 40, 13, 8, 9 and 8, which is 161. Code
  // 227 lies in the range 224 to 236 and is also listed among the frame pieces, and the set keeps
  // it once, giving 160.
  std::set<int> codes;
  for (int c = 'A'; c <= 'Z'; ++c) codes.insert(c);
  for (int c = 'a'; c <= 'z'; ++c) codes.insert(c);
  for (int c = '0'; c <= '9'; ++c) codes.insert(c);
  for (const char c : std::string_view("!\"#%&'(),-./:;=?@[\\]~")) codes.insert(c);
  for (int c = 128; c <= 167; ++c) codes.insert(c);
  for (int c = 224; c <= 236; ++c) codes.insert(c);
  for (const int c : {171, 172, 227, 241, 246, 179, 195, 180}) codes.insert(c);
  for (const int c : {187, 191, 192, 193, 194, 201, 205, 217, 218}) codes.insert(c);
  for (int c = 247; c <= 254; ++c) codes.insert(c);
  return codes;
}

TEST(MagazineFont, RedrawsExactlyTheListedHundredAndSixtyGlyphs) {
  const std::set<int> listed = RedrawnCodes();
  // Checks the list itself first, so that a slip in editing it is not blamed on the font.
  ASSERT_EQ(listed.size(), 160u);
  std::set<int> differing;
  for (int code = 0; code < 256; ++code) {
    if (!std::ranges::equal(Glyph(kMagazineFont, code), Glyph(kRomFont, code))) differing.insert(code);
  }
  EXPECT_EQ(differing.size(), 160u);
  // Equal sizes alone would not show that the sets are the same. The two loops look in both
  // directions and name each code that is missing or extra.
  for (const int code : listed) EXPECT_TRUE(differing.contains(code)) << "code " << code << " is the ROM's";
  for (const int code : differing) EXPECT_TRUE(listed.contains(code)) << "code " << code << " was redrawn";
}

TEST(MagazineFont, LettersAndDigitsKeepTheirRightColumnClear) {
  std::string text = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (const char c : text) {
    const auto glyph = Glyph(kMagazineFont, static_cast<unsigned char>(c));
    for (int row = 0; row < kGlyphBytes; ++row) {
      EXPECT_FALSE(PixelSet(glyph, row, 7)) << "'" << c << "' row " << row;
    }
    // An empty glyph would pass the column check, so at least one pixel must be lit.
    EXPECT_TRUE(std::ranges::any_of(glyph, [](std::uint8_t b) { return b != 0; })) << c;
  }
}

// The frame pieces must meet: sides continue through the corners' downward
// arms, the top edge continues the corners' horizontal arms, and the foot
// lies under the sides.
TEST(MagazineFont, FramePiecesJoinUp) {
  const auto side = Glyph(kMagazineFont, 241);
  const auto top = Glyph(kMagazineFont, 227);
  const auto foot = Glyph(kMagazineFont, 246);
  // Cells of the side stand on top of each other, so the last scan line of one has to match the
  // first of the next.
  EXPECT_EQ(side[0], side[15]) << "the side edge runs through the cell";
  for (const int corner_code : {171, 172}) {
    const auto corner = Glyph(kMagazineFont, corner_code);
    EXPECT_EQ(corner[15], side[0]) << "corner " << corner_code << " meets the side";
    // The left corner, 171, joins the top edge on its right, at pixel column 7; the right corner,
    // 172, joins it on its left, at column 0.
    const int outer = corner_code == 171 ? 7 : 0;
    for (int row = 0; row < kGlyphBytes; ++row) {
      EXPECT_EQ(PixelSet(corner, row, outer), PixelSet(top, row, outer))
          << "corner " << corner_code << " meets the top edge at row " << row;
    }
  }
  // The AND keeps the side's pixels that the foot also lights. All of them must survive, while the
  // foot may be wider than the side.
  EXPECT_EQ(foot[0] & side[15], side[15]) << "the sides stand on the foot";
}

// The top edge and the foot are lines: every scan line they light runs over
// all eight columns, so only the adapter's dark ninth column parts the
// cells, as it parts every other line of the screen.
TEST(MagazineFont, FrameEdgesAreUnbrokenLines) {
  for (const int code : {227, 246}) {
    const auto edge = Glyph(kMagazineFont, code);
    int lit_rows = 0;
    for (int row = 0; row < kGlyphBytes; ++row) {
      // Dark scan lines are allowed; any other must be lit across its full width, and at least two
      // of them are needed.
      if (edge[row] == 0) continue;
      ++lit_rows;
      EXPECT_EQ(edge[row], 0xFF) << "edge " << code << " row " << row << " has a gap";
    }
    EXPECT_GE(lit_rows, 2) << "edge " << code;
  }
}

// The emblem sits in the menu separator between rules of code 196: its wings
// must reach the rule's scan line at both outer columns.
TEST(MagazineFont, EmblemWingsMeetTheSeparatorRule) {
  const auto rule = Glyph(kMagazineFont, 196);
  // Stays -1 when no scan line of the rule is full, and the assertion then stops the test before
  // it is used as a row index. With several full lines the lowest one wins.
  int rule_row = -1;
  for (int row = 0; row < kGlyphBytes; ++row) {
    if (rule[row] == 0xFF) rule_row = row;
  }
  ASSERT_GE(rule_row, 0);
  // Code 179 is the left wing and must touch the rule at its left edge; 180 is the right wing and
  // must touch at its right edge.
  EXPECT_TRUE(PixelSet(Glyph(kMagazineFont, 179), rule_row, 0));
  EXPECT_TRUE(PixelSet(Glyph(kMagazineFont, 180), rule_row, 7));
}

// ---------------------------------------------------------------- intro picture

struct IntroScan {
  int new_rows = 0;
  int widest_row = 0;
  // Byte positions in the packed image, not screen positions; they show whether row codes stand
  // next to each other.
  std::vector<std::size_t> new_row_offsets;
  bool other_codes = false;  // blink toggle or 28-31
};

// Walks the packed codes without decoding them to a screen, adding up the cells each row would
// take. Bytes from 32 up are one cell each, 24 starts a row, 25 and 26 are runs, and lower codes
// set colours and take no cell. A run cut off by the end of the image adds nothing.
IntroScan ScanCodes(std::span<const std::uint8_t> image) {
  IntroScan scan;
  int cells = 0;
  for (std::size_t i = 0; i < image.size(); ++i) {
    const std::uint8_t b = image[i];
    if (b >= 32) {
      ++cells;
    } else if (b == 24) {
      ++scan.new_rows;
      scan.new_row_offsets.push_back(i);
      cells = 0;
    } else if (b == 25 && i + 1 < image.size()) {
      // The count is stored less one, so a count byte of 0 means one blank. Stepping over it here
      // keeps it from being read as a code of its own.
      cells += image[++i] + 1;
    } else if (b == 26 && i + 2 < image.size()) {
      // The bytes 26, 4, 205 make five cells of character 205. Count and character are both
      // skipped, or a count of 24 would be taken for a new row.
      cells += image[i + 1] + 1;
      i += 2;
    } else if (b >= 27) {
      scan.other_codes = true;
    }
    // Updated after each byte, because the next row code sets the count back to 0.
    scan.widest_row = std::max(scan.widest_row, cells);
  }
  return scan;
}

TEST(IntroImage, StartsWithAForegroundCodeThenBlackBackground) {
  ASSERT_GE(kIntroImage.size(), 2u);
  EXPECT_LE(kIntroImage[0], 15);
  // Background codes start at 16, so 16 itself is background 0, black.
  EXPECT_EQ(kIntroImage[1], 16);
}

TEST(IntroImage, HasTwentyThreeRowCodesTheLastThreeAtTheEnd) {
  const IntroScan scan = ScanCodes(kIntroImage);
  // The picture starts on row 1, so the first 20 codes lead to row 21 and the final three step
  // past it.
  EXPECT_EQ(scan.new_rows, 23);
  ASSERT_GE(scan.new_row_offsets.size(), 3u);
  const std::size_t n = kIntroImage.size();
  const auto& at = scan.new_row_offsets;
  EXPECT_EQ(at[at.size() - 1], n - 1);
  EXPECT_EQ(at[at.size() - 2], n - 2);
  EXPECT_EQ(at[at.size() - 3], n - 3);
  // If the fourth code from the end also stood directly before the others, row 21 would be left
  // empty.
  EXPECT_NE(at[at.size() - 4], n - 4) << "row 21 holds something";
  // Measured on the packed codes, so a row that is too long is caught even if its extra cells
  // would be blanks.
  EXPECT_LE(scan.widest_row, 78);
  EXPECT_FALSE(scan.other_codes);
}

TEST(IntroImage, DecodesInsideColumnsOneTo78AndRowsOneTo21) {
  std::vector<std::uint8_t> screen(4000);
  // Every cell starts as a blank in light grey on black, so one that the decoder leaves alone
  // counts as clear.
  for (std::size_t i = 0; i < screen.size(); i += 2) screen[i + 1] = 0x07, screen[i] = 32;
  zepa::UncrunchScreen(kIntroImage, screen);
  auto clear = [&](int column, int row) {
    // Foreground and blink are ignored, as the foreground colour of a blank cannot be seen.
    return CharAt(screen, column, row) == 32 && (AttrAt(screen, column, row) & 0x70) == 0;
  };
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      if (row >= 22 || column >= 79) {
        EXPECT_TRUE(clear(column, row)) << column << "," << row;
      }
    }
  }
  bool row21 = false;
  // The other half of the limit: art must reach row 21, not just stay above row 22.
  for (int column = 1; column <= 78; ++column) row21 = row21 || !clear(column, 21);
  EXPECT_TRUE(row21);
}

// The band's top edge never rises above the first scan line, so its bright
// middle, 64 lines lower, never reaches rows 1-4: art there would only ever
// sit on the band's dark fringe.
TEST(IntroImage, LeavesTheRowsAboveTheBandsBrightMiddleClear) {
  std::vector<std::uint8_t> screen(4000);
  for (std::size_t i = 0; i < screen.size(); i += 2) screen[i + 1] = 0x07, screen[i] = 32;
  zepa::UncrunchScreen(kIntroImage, screen);
  for (int row = 1; row <= 4; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      EXPECT_EQ(CharAt(screen, column, row), 32) << column << "," << row;
      EXPECT_EQ(AttrAt(screen, column, row) & 0x70, 0) << column << "," << row;
    }
  }
}

// The key prompt stands on a plate (the one run of coloured background): a
// clean rectangle, holding only text, with a blank cell at both ends and
// nothing under it, so no block glyph of the reflection bites into it.
TEST(IntroImage, PromptPlateIsASquareRunWithAClearBorder) {
  std::vector<std::uint8_t> screen(4000);
  for (std::size_t i = 0; i < screen.size(); i += 2) screen[i + 1] = 0x07, screen[i] = 32;
  zepa::UncrunchScreen(kIntroImage, screen);
  // Rows and columns count from 1, so 0 can stand for "not found yet" in all three.
  int plate_row = 0, first = 0, last = 0;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      if ((AttrAt(screen, column, row) & 0x70) == 0) continue;
      if (plate_row == 0) plate_row = row, first = column;
      ASSERT_EQ(row, plate_row) << "a second row of background at " << column << "," << row;
      // For a plate on columns 30 to 32, the first cell is checked against first, then 31 against
      // last + 1, then 32. A jump to 34 would fail here and the scan would go on from there.
      EXPECT_EQ(column, last == 0 ? first : last + 1) << "a gap in the plate at " << column;
      last = column;
    }
  }
  ASSERT_NE(plate_row, 0) << "no plate";
  // The plate must not touch either edge of the screen, because the cells on both sides of it are
  // read below.
  ASSERT_GT(first, 1);
  ASSERT_LT(last, kColumns);
  for (int column = first; column <= last; ++column) {
    const int c = CharAt(screen, column, plate_row);
    EXPECT_TRUE(c >= 32 && c < 127) << "glyph " << c << " on the plate at column " << column;
  }
  EXPECT_EQ(CharAt(screen, first - 1, plate_row), 32);
  EXPECT_EQ(CharAt(screen, last + 1, plate_row), 32);
  // Covers the blank border cells as well, so the row below is clear one cell further out on each
  // side.
  for (int column = first - 1; column <= last + 1; ++column) {
    EXPECT_EQ(CharAt(screen, column, plate_row + 1), 32) << "under the plate at column " << column;
  }
}

// ---------------------------------------------------------------- the compilers

using zepa::test::RunResult;  // output: stderr and stdout together

// Runs the built tools as separate processes on sources written to a temporary directory of each
// test's own. A test calls Fontc or Screenc, looks at the exit code and messages, and then reads
// the result through Output or checks that no file appeared.
class CompilerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = zepa::test::MakeTempDir("reader_art_test_");
    // A fatal failure in SetUp keeps the test body from running without a directory.
    ASSERT_FALSE(dir_.empty());
    // a base font whose glyph g is filled with the byte g
    std::ofstream base(dir_ / "base.bin", std::ios::binary);
    // Filling each glyph with its own code lets a test tell from a single output byte which base
    // glyph it came from. The stream closes when SetUp returns, before a tool opens the file.
    for (int g = 0; g < 256; ++g) {
      for (int row = 0; row < kGlyphBytes; ++row) base.put(static_cast<char>(g));
    }
  }
  // Also called when an assertion has ended the test early, so the directory does not stay behind.
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Write(std::string_view name, std::string_view text) {
    const fs::path path = dir_ / name;
    // The stream is a temporary and closes at the end of this statement, so the whole text is on
    // disk before a tool starts. Binary mode keeps the line ends and broken UTF-8 bytes exactly as
    // given.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  RunResult Run(const std::string& arguments) {
    // The redirection brings error messages into the captured output. The text goes through a
    // shell, so callers put quotes around their paths.
    const std::string command = std::string(ZEPA_BINARY_DIR) + "/tools/" + arguments + " 2>&1";
    return zepa::test::RunCommand(command);
  }

  RunResult Fontc(std::string_view sheet) {
    const fs::path source = Write("sheet.txt", sheet);
    return Run("fontc '" + source.string() + "' '" + (dir_ / "base.bin").string() + "' '" + Out().string() +
               "'");
  }
  // The extra options are appended as they are and must bring their own leading blank, as in "
  // --set NAME=x".
  RunResult Screenc(std::string_view text, const std::string& extra = "") {
    const fs::path source = Write("screen.txt", text);
    return Run("screenc '" + source.string() + "' '" + Out().string() + "'" + extra);
  }
  fs::path Out() const { return dir_ / "out.bin"; }
  std::vector<std::uint8_t> Output() const {
    const std::string bytes = zepa::test::ReadFile(Out());
    // Converts to unsigned bytes, so that 0x80 compares as 128 and not as a negative char.
    return {bytes.begin(), bytes.end()};
  }

  fs::path dir_;
};

// Each copy ends in a line break, so the count is also the number of source lines, which the
// expected line numbers in the error cases rely on.
std::string Rows(int count, std::string_view row) {
  std::string text;
  for (int i = 0; i < count; ++i) text += std::string(row) + "\n";
  return text;
}

TEST_F(CompilerTest, FontcPutsSheetGlyphsOverTheBase) {
  // The first glyph has 1 + 14 + 1 = 16 rows, with one pixel in opposite corners to fix the bit
  // order and the row order. The two headers also cover hexadecimal and decimal numbers and a
  // label after the number.
  const std::string sheet = "# test\n\nglyph 0x41 A\n" + Rows(1, "#.......") + Rows(14, "........") +
                            Rows(1, ".......#") + "glyph 7\n" + Rows(16, "########");
  const RunResult run = Fontc(sheet);
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const auto font = Output();
  ASSERT_EQ(font.size(), 4096u);
  EXPECT_EQ(font[0x41 * 16], 0x80) << "leftmost pixel is the top bit";
  EXPECT_EQ(font[0x41 * 16 + 15], 0x01);
  EXPECT_EQ(font[0x41 * 16 + 7], 0x00);
  EXPECT_EQ(font[7 * 16 + 3], 0xFF);
  // Glyph 0x42 is not in the sheet, so its byte must still be the base's own filling.
  EXPECT_EQ(font[0x42 * 16], 0x42) << "unlisted glyphs come from the base";
  EXPECT_EQ(font[255 * 16 + 15], 0xFF);
}

struct BrokenSource {
  // Becomes part of the test's name, where googletest allows only letters, digits and underscores.
  const char* name;
  std::string text;
  // Counted from 1, and part of the text searched for in the output.
  int line;
  // A fragment of the expected message, so the rest of its wording may change freely.
  const char* says;
};

class FontcErrors : public CompilerTest, public ::testing::WithParamInterface<BrokenSource> {};

TEST_P(FontcErrors, NameFileAndLineAndWriteNothing) {
  const BrokenSource& c = GetParam();
  const RunResult run = Fontc(c.text);
  EXPECT_EQ(run.exit_code, 1) << run.output;
  EXPECT_NE(run.output.find("sheet.txt:" + std::to_string(c.line) + ": "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
  // A failed run must not leave even a partial font behind.
  EXPECT_FALSE(fs::exists(Out()));
}

const std::string kBlankGlyph = Rows(16, "........");

INSTANTIATE_TEST_SUITE_P(
    Cases, FontcErrors,
    ::testing::Values(
        BrokenSource{"BadNumber", "# x\nglyph 0x1G\n" + kBlankGlyph, 2, "bad glyph number"},
        BrokenSource{"NumberTooBig", "glyph 256\n" + kBlankGlyph, 1, "bad glyph number"},
        BrokenSource{"Duplicate", "glyph 65\n" + kBlankGlyph + "\nglyph 0x41\n" + kBlankGlyph, 19,
                     "already defined at line 1"},
        BrokenSource{"ShortRow", "glyph 1\n" + Rows(3, "........") + ".......\n" + Rows(12, "........"), 5,
                     "exactly 8"},
        BrokenSource{"LongRow", "glyph 1\n" + Rows(15, "........") + "#########\n", 17, "exactly 8"},
        BrokenSource{"BadPixel", "glyph 1\n" + Rows(8, "........") + "...x....\n" + Rows(7, "........"), 10,
                     "only '#' and '.'"},
        BrokenSource{"MissingRowsAtEnd", "glyph 1\n" + Rows(10, "........"), 11, "only 10 of 16 rows"},
        BrokenSource{"MissingRowsBeforeNext", "glyph 1\n" + Rows(4, "........") + "glyph 2\n" + kBlankGlyph,
                     6, "only 4 of 16 rows"},
        BrokenSource{"NotAGlyph", "glph 1\n", 1, "expected `glyph N`"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CompilerTest, ScreencLaysLayersDefaultsAndTextsOverEachOther) {
  // Each layer starts again at column 1 of row 1, so the lines of the four layers overlay the same
  // cells. A '.' in a colour layer leaves the default in place.
  const std::string source =
      "# a comment\n"
      "default fg=3 bg=1\n"
      "chars\n"
      "░AB  |\n"  // row 1: the marker keeps the trailing blanks visible
      "x||\n"     // row 2: a literal '|' before the marker
      "fg\n"
      "f.2\n"
      "bg\n"
      ".7\n"
      "blink\n"
      "..*\n"
      "text 5 center 14 2 \"${WHO} was here\"\n"
      "text 25 78 15 0 \"\\\"q\\\"\"\n";
  const RunResult run = Screenc(source, " --set WHO=Ferrox");
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const auto screen = Output();
  ASSERT_EQ(screen.size(), 4000u);
  const std::span<const std::uint8_t> s(screen);
  EXPECT_EQ(CharAt(s, 1, 1), 176);  // ░
  // Foreground f from its layer over the default background 1, as the background layer has '.'
  // there.
  EXPECT_EQ(AttrAt(s, 1, 1), 0x1F);
  EXPECT_EQ(CharAt(s, 2, 1), 'A');
  EXPECT_EQ(AttrAt(s, 2, 1), 0x73) << "fg '.' keeps the default, bg 7";
  // Blink adds 0x80, the default background 0x10 and the foreground 2.
  EXPECT_EQ(AttrAt(s, 3, 1), 0x92) << "blink, default background, fg 2";
  EXPECT_EQ(CharAt(s, 5, 1), 32);
  EXPECT_EQ(CharAt(s, 2, 2), '|');
  // The last '|' of the row is only the marker and leaves a blank, while the one before it is
  // kept.
  EXPECT_EQ(CharAt(s, 3, 2), 32);
  EXPECT_EQ(AttrAt(s, 80, 24), 0x13) << "uncovered cells take the default";
  const std::string_view text = "Ferrox was here";
  // The text has 15 characters, so it starts at (80 - 15) / 2 + 1 = column 33; an odd remainder
  // leaves the extra blank on the right.
  const int first = (80 - static_cast<int>(text.size())) / 2 + 1;
  EXPECT_EQ(RowText(s, 5).substr(first - 1, text.size()), text);
  EXPECT_EQ(AttrAt(s, first, 5), 0x2E);
  // Three characters from column 78 fill the row exactly to column 80, and the escaped quotes come
  // out as plain ones.
  EXPECT_EQ(RowText(s, 25).substr(77), "\"q\"");
}

class ScreencErrors : public CompilerTest, public ::testing::WithParamInterface<BrokenSource> {};

TEST_P(ScreencErrors, NameFileAndLineAndWriteNothing) {
  const BrokenSource& c = GetParam();
  // One name is defined in every case, so the undefined-name case fails for the name it uses and
  // not because no names were given.
  const RunResult run = Screenc(c.text, " --set NAME=x");
  EXPECT_EQ(run.exit_code, 1) << run.output;
  EXPECT_NE(run.output.find("screen.txt:" + std::to_string(c.line) + ": "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
  EXPECT_FALSE(fs::exists(Out()));
}

// Columns in messages count from 1: in "01g" the bad digit is column 3. The text case puts seven
// letters at column 75, which would need column 81. The snowman is valid UTF-8 without a code page
// 437 code, while the next case is broken UTF-8; both must give the same message.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScreencErrors,
    ::testing::Values(
        BrokenSource{"RowTooWide", "chars\nok\n" + std::string(81, 'x') + "\n", 3, "at most 80"},
        BrokenSource{"NoCp437Code", "chars\n\n\nsnow \xE2\x98\x83\n", 4, "code page 437"},
        BrokenSource{"BadUtf8", "chars\n\xC3(\n", 2, "code page 437"},
        BrokenSource{"BadForeground", "fg\n01g\n", 2, "column 3"},
        BrokenSource{"BackgroundAboveSeven", "bg\n.8\n", 2, "column 2"},
        BrokenSource{"BadBlink", "blink\n*x\n", 2, "column 2"},
        BrokenSource{"SecondLayer", "# x\nfg\n1\nfg\n", 4, "second `fg`"},
        BrokenSource{"DefaultAfterLayer", "chars\nx\ntext 1 1 1 1 \"a\"\ndefault fg=1 bg=1\n", 4,
                     "before the layers"},
        BrokenSource{"DefaultBackground", "default fg=1 bg=9\n", 1, "bg must be 0-7"},
        BrokenSource{"UndefinedName", "text 3 1 7 0 \"${NOPE}\"\n", 1, "${NOPE} is not defined"},
        BrokenSource{"TextTooLong", "\ntext 3 75 7 0 \"abcdefg\"\n", 2, "does not fit"},
        BrokenSource{"RowOutOfRange", "text 26 1 7 0 \"a\"\n", 1, "row must be 1-25"},
        BrokenSource{"Unterminated", "text 2 center 7 0 \"abc\n", 1, "unterminated"},
        BrokenSource{"MissingString", "text 2 1 7 0\n", 1, "expected"},
        BrokenSource{"StrayLine", "# fine\n\nhello\n", 3, "expected `default`"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
