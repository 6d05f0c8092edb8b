// The magazine's seven pages as the reader receives them: kinds, line counts,
// widths, character sets, and the structure the list pages are drawn with.
#include "reader/content/pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace {

using zepa::content::kPages;
using zepa::content::PageKind;
using zepa::content::PageSource;

// Rows narrower than the window never wrap: the framed window is 73 columns
// wide, the list screen 80.
constexpr std::size_t kFramedMaxWidth = 72;
constexpr std::size_t kListMaxWidth = 79;

// Code page 437 codes of the glyphs used for box drawing, blocks and symbols.
constexpr std::uint8_t kLightShade = 176, kDarkShade = 178, kVertical = 179, kTopRight = 191,
                       kBottomLeft = 192, kTeeRight = 195, kHorizontal = 196, kBottomRight = 217,
                       kTopLeft = 218, kFullBlock = 219, kLowerHalf = 220, kUpperHalf = 223,
                       kAlmostEqual = 247;

// Expected facts about one page, written by hand rather than read from kPages, and passed as the
// parameter of PageTest. menu_text serves only to label a case in test output.
struct PageShape {
  int number;
  const char* menu_text;
  PageKind kind;
  std::size_t line_count;
};

// Numbers are 1-based and follow the order of kPages, so page 7 is looked up at index 6. The
// PageTest checks cover a page only if it has a row here.
const PageShape kShapes[] = {
    {1, " ZEPA June News  ", PageKind::kFramed, 43}, {2, "June Member List", PageKind::kList, 108},
    {3, "Develoution of PC", PageKind::kFramed, 55}, {4, " JV Critiques BBS", PageKind::kFramed, 44},
    {5, "  ZEPA Mag News  ", PageKind::kFramed, 36}, {6, " Life of a Sysop ", PageKind::kFramed, 38},
    {7, "June Archive List", PageKind::kList, 26},
};

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// PageShape. Without it a failing case would be shown as raw bytes.
void PrintTo(const PageShape& shape, std::ostream* os) {
  *os << "page " << shape.number << " \"" << shape.menu_text << "\"";
}

const PageSource& Page(int number) { return kPages.at(number - 1); }

// Line k of a page, 1-based as in the line store.
std::string_view Line(int page, std::size_t k) { return Page(page).lines[k - 1]; }

// Where char is signed, glyph 196 is stored as -60 and would not equal kHorizontal. The cast
// brings it back to 196 before a comparison.
std::uint8_t Code(char c) { return static_cast<std::uint8_t>(c); }

bool IsBlank(std::string_view line) { return line.find_first_not_of(' ') == std::string_view::npos; }

std::string_view Trimmed(std::string_view line) {
  const auto first = line.find_first_not_of(' ');
  // With no visible character first is npos, and substr would throw std::out_of_range, so an
  // all-blank or empty line yields an empty view.
  if (first == std::string_view::npos) return {};
  // For "  ab " first is 2 and the last non-blank is at 3, so the length is 3 - 2 + 1 = 2. The
  // view points into the caller's line and copies nothing.
  return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

// Printable ASCII plus a fixed set of glyph codes. Control codes, 127 and any glyph outside the
// ranges and the list below are refused, so a new symbol on a list page must be added here first.
bool AllowedOnListPage(std::uint8_t c) {
  if (c >= 32 && c <= 126) return true;
  if (c >= 176 && c <= 180) return true;
  constexpr std::uint8_t kSymbols[] = {191, 192, 195, 196, 217, 218, 219, 220, 223, 225, 247, 249, 250};
  return std::find(std::begin(kSymbols), std::end(kSymbols), c) != std::end(kSymbols);
}

class PageTest : public ::testing::TestWithParam<PageShape> {};

TEST_P(PageTest, HasItsKindAndLineCount) {
  const PageShape& shape = GetParam();
  EXPECT_EQ(Page(shape.number).kind, shape.kind);
  EXPECT_EQ(Page(shape.number).lines.size(), shape.line_count);
}

TEST_P(PageTest, EndsWithABlankLine) {
  const auto& lines = Page(GetParam().number).lines;
  // back() on an empty sequence is undefined, so the test has to stop here instead of merely
  // recording a failure.
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(IsBlank(lines.back())) << "last line: \"" << lines.back() << "\"";
}

TEST_P(PageTest, EveryLineIsNarrowerThanTheWindow) {
  const PageShape& shape = GetParam();
  const std::size_t max_width = shape.kind == PageKind::kFramed ? kFramedMaxWidth : kListMaxWidth;
  const auto& lines = Page(shape.number).lines;
  for (std::size_t k = 1; k <= lines.size(); ++k) {
    EXPECT_LE(lines[k - 1].size(), max_width) << "line " << k << ": \"" << lines[k - 1] << "\"";
  }
}

TEST_P(PageTest, UsesOnlyTheCharactersOfItsKind) {
  const PageShape& shape = GetParam();
  const auto allowed = [&](std::uint8_t c) {
    return shape.kind == PageKind::kFramed ? c >= 32 && c <= 126 : AllowedOnListPage(c);
  };
  const auto& lines = Page(shape.number).lines;
  for (std::size_t k = 1; k <= lines.size(); ++k) {
    for (std::size_t column = 1; column <= lines[k - 1].size(); ++column) {
      const std::uint8_t c = Code(lines[k - 1][column - 1]);
      EXPECT_TRUE(allowed(c)) << "line " << k << ", column " << column << ": code " << int{c};
    }
  }
}

TEST_P(PageTest, HasSomethingToReadOnItsFirstScreen) {
  // A page whose first sixteen rows were all blank would look broken.
  const auto& lines = Page(GetParam().number).lines;
  // first() must not be asked for more elements than there are, so a page shorter than 16 lines is
  // checked whole.
  const auto shown = lines.first(std::min<std::size_t>(16, lines.size()));
  // all_of is true for an empty range, so a page without lines fails here as well.
  EXPECT_FALSE(std::all_of(shown.begin(), shown.end(), IsBlank));
}

// The generated suffixes are Page1 to Page7. GoogleTest accepts only letters, digits and
// underscores there and needs them unique, so the menu texts with their blanks could not be used.
INSTANTIATE_TEST_SUITE_P(Catalogue, PageTest, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return "Page" + std::to_string(info.param.number); });

// --- The member list (page 2) -------------------------------------------------

constexpr int kMemberList = 2;

bool IsBoxRow(std::string_view line) {
  const auto t = Trimmed(line);
  return t.size() >= 2 && Code(t.front()) == kVertical && Code(t.back()) == kVertical;
}

bool StartsWithCode(std::string_view line, std::uint8_t code) {
  const auto t = Trimmed(line);
  return !t.empty() && Code(t.front()) == code;
}

bool EndsWithCode(std::string_view line, std::uint8_t code) {
  const auto t = Trimmed(line);
  return !t.empty() && Code(t.back()) == code;
}

bool IsBlock(std::uint8_t c) {
  return c == kFullBlock || c == kLowerHalf || c == kUpperHalf || (c >= kLightShade && c <= kDarkShade);
}

TEST(MemberListTest, LogoRowsAreBlockCharacters) {
  for (std::size_t k = 2; k <= 11; ++k) {
    const auto line = Line(kMemberList, k);
    const auto blocks = std::count_if(line.begin(), line.end(), [](char c) { return IsBlock(Code(c)); });
    EXPECT_GE(blocks, 10) << "logo row " << k;
  }
}

struct BoxedBlock {
  const char* name;
  std::size_t top, bottom;
  std::size_t body_rows;  // rows between the column header's separator and the bottom
};

// The listing has a title row and separator; the tables a column-header row
// and separator; everything in between is one row per entry.
const BoxedBlock kBoxes[] = {
    {"listing", 15, 52, 34},
    {"member boards", 55, 63, 5},
    {"affiliated boards", 66, 76, 7},
    {"e-mail and web", 79, 100, 18},
};

TEST(MemberListTest, ListingAndTablesAreClosedBoxes) {
  for (const BoxedBlock& box : kBoxes) {
    SCOPED_TRACE(box.name);
    EXPECT_TRUE(StartsWithCode(Line(kMemberList, box.top), kTopLeft));
    EXPECT_TRUE(EndsWithCode(Line(kMemberList, box.top), kTopRight));
    EXPECT_TRUE(IsBoxRow(Line(kMemberList, box.top + 1)));
    EXPECT_TRUE(StartsWithCode(Line(kMemberList, box.top + 2), kTeeRight));
    for (std::size_t k = box.top + 3; k < box.bottom; ++k) {
      EXPECT_TRUE(IsBoxRow(Line(kMemberList, k))) << "line " << k;
    }
    // For the listing 52 - 15 - 3 = 34: the three rows above the body are taken off and the bottom
    // line is excluded.
    EXPECT_EQ(box.bottom - box.top - 3, box.body_rows);
    EXPECT_TRUE(StartsWithCode(Line(kMemberList, box.bottom), kBottomLeft));
    EXPECT_TRUE(EndsWithCode(Line(kMemberList, box.bottom), kBottomRight));
  }
}

// The inside of a box row, without its frame and outer blanks.
std::string_view BoxContent(std::string_view line) {
  // The caller must pass a framed row. On a trimmed line of one character size() - 2 would wrap
  // round to a huge count, and on an empty one substr(1) would throw.
  const auto t = Trimmed(line);
  return Trimmed(t.substr(1, t.size() - 2));
}

TEST(MemberListTest, ListingHasEightCentredSectionsOfHandles) {
  int sections = 0;
  std::size_t rows_in_section = 0;
  // Checks the section that has just ended, so it runs before the counter moves on. At the first
  // heading sections is still 0 and there is nothing to check.
  const auto close_section = [&] {
    if (sections > 0) {
      EXPECT_GE(rows_in_section, 1u) << "section " << sections;
      EXPECT_LE(rows_in_section, 5u) << "section " << sections;
    }
  };
  // Lines 18 to 50: a blank box row, the sections, a blank box row before
  // the footnote on line 51.
  for (std::size_t k = 18; k <= 50; ++k) {
    const auto line = Line(kMemberList, k);
    const auto content = BoxContent(line);
    if (content.empty()) continue;
    const auto framed = Trimmed(line);
    // Unlike content, inside keeps the blanks next to the frame, since the centring check measures
    // them.
    const auto inside = framed.substr(1, framed.size() - 2);
    const auto left = inside.find_first_not_of(' ');
    const auto right = inside.size() - 1 - inside.find_last_not_of(' ');
    // With ten columns and text in indexes 2 to 6, left is 2 and right is 10 - 1 - 6 = 3, which
    // passes. The smaller is taken from the larger because unsigned subtraction would wrap below
    // zero.
    EXPECT_LE(left > right ? left - right : right - left, 1u) << "line " << k << " is not centred";
    if (Code(content.front()) == kAlmostEqual) {
      EXPECT_EQ(Code(content.back()), kAlmostEqual) << "heading on line " << k;
      close_section();
      ++sections;
      rows_in_section = 0;
    } else {
      ASSERT_GT(sections, 0) << "handles before the first heading, line " << k;
      ++rows_in_section;
    }
  }
  // No heading follows the eighth section, so its row count is checked here.
  close_section();
  EXPECT_EQ(sections, 8);
  EXPECT_FALSE(BoxContent(Line(kMemberList, 51)).empty()) << "footnote row";
}

TEST(MemberListTest, NoticeLinesAreSetBetweenAlmostEqualSigns) {
  bool mentions_appgen = false;
  for (std::size_t k = 102; k <= 105; ++k) {
    const auto content = Trimmed(Line(kMemberList, k));
    ASSERT_FALSE(content.empty()) << "line " << k;
    EXPECT_EQ(Code(content.front()), kAlmostEqual) << "line " << k;
    EXPECT_EQ(Code(content.back()), kAlmostEqual) << "line " << k;
    mentions_appgen = mentions_appgen || content.find("ZEPAs AppGen") != std::string_view::npos;
  }
  EXPECT_TRUE(mentions_appgen);
}

TEST(MemberListTest, RulesDivideTheParts) {
  for (const std::size_t k : {13u, 53u, 106u}) {
    const auto line = Line(kMemberList, k);
    // The value is cast to char because std::count compares it with the line's chars; as unsigned
    // 196 it would miss every one where char is signed.
    EXPECT_GE(std::count(line.begin(), line.end(), static_cast<char>(kHorizontal)), 40) << "line " << k;
  }
}

// --- The archive list (page 7) --------------------------------------------------

constexpr int kArchiveList = 7;

TEST(ArchiveListTest, BlockFrameSurroundsTheTable) {
  for (const std::size_t k : {3u, 19u}) {
    const auto line = Line(kArchiveList, k);
    EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char c) { return IsBlock(Code(c)); }))
        << "line " << k;
    EXPECT_EQ(line.size(), 78u) << "line " << k;
  }
  for (std::size_t k = 4; k <= 18; ++k) {
    const auto line = Line(kArchiveList, k);
    // Stopping here keeps the column indexes below, up to 77, within the line.
    ASSERT_EQ(line.size(), 78u) << "line " << k;
    for (const std::size_t column : {0u, 1u, 76u, 77u}) {
      EXPECT_TRUE(IsBlock(Code(line[column]))) << "line " << k << ", column " << column + 1;
    }
  }
}

TEST(ArchiveListTest, TableHoldsElevenReleases) {
  EXPECT_EQ(Code(Line(kArchiveList, 4)[2]), kTopLeft);
  EXPECT_EQ(Code(Line(kArchiveList, 6)[2]), kTeeRight);
  EXPECT_EQ(Code(Line(kArchiveList, 18)[2]), kBottomLeft);
  for (std::size_t k = 5; k <= 17; ++k) {
    if (k == 6) continue;
    const auto line = Line(kArchiveList, k);
    EXPECT_EQ(Code(line[2]), kVertical) << "line " << k;
    EXPECT_EQ(Code(line[75]), kVertical) << "line " << k;
  }
  for (std::size_t k = 7; k <= 17; ++k) {
    EXPECT_NE(Line(kArchiveList, k).find(".ZIP"), std::string_view::npos) << "release row " << k;
  }
}

TEST(ArchiveListTest, LegendFollowsAnEmptyLine) {
  // Stricter than IsBlank: a line of blanks would fail.
  EXPECT_TRUE(Line(kArchiveList, 20).empty());
  for (std::size_t k = 21; k <= 25; ++k) EXPECT_FALSE(IsBlank(Line(kArchiveList, k))) << "line " << k;
}

}  // namespace
