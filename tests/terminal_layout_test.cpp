// The picture's place in terminals of every size, the size message wrapped
// to fit, and where the prompt comes when the program ends.
#include "host/terminal/terminal_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zepa {
namespace {

// Runs tables of terminal sizes through three layout steps: where the picture's origin goes, how
// the size message is cut into lines, and where the cursor is left at the end. Sizes are columns
// first and positions row first, so {120, 40} with origin {7, 20} means row 7, column 20. A
// failing case prints its size, width or label.
TEST(TerminalLayout, ThePictureSitsInTheMiddleOrInTheCorner) {
  struct Case {
    TerminalSize size;
    PicturePlace place;
    TerminalPosition origin;
  };
  // Half the spare room goes before the picture, rounded down: 120x40 gives (40 - 25) / 2 = 7 and
  // (120 - 80) / 2 = 20. At 70x20 the origin stops at 0 instead of going negative.
  const Case cases[] = {
      {{80, 25}, PicturePlace::kCentred, {0, 0}},   {{81, 26}, PicturePlace::kCentred, {0, 0}},
      {{120, 40}, PicturePlace::kCentred, {7, 20}}, {{200, 60}, PicturePlace::kCentred, {17, 60}},
      {{120, 40}, PicturePlace::kTopLeft, {0, 0}},  {{70, 20}, PicturePlace::kCentred, {0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PictureOrigin(c.size, c.place), c.origin) << c.size.columns << "x" << c.size.rows;
  }
  EXPECT_EQ(PicturePlaceOf("top-left"), PicturePlace::kTopLeft);
  EXPECT_EQ(PicturePlaceOf(nullptr), PicturePlace::kCentred);
  EXPECT_EQ(PicturePlaceOf("centre"), PicturePlace::kCentred);
}

TEST(TerminalLayout, TheSizeMessageIsWrappedAtSpacesToTheTerminal) {
  const std::string text = "zepamag needs an 80x25 terminal, this one is 30x4: make it bigger to go on.";
  struct Case {
    TerminalSize size;
    std::vector<std::string> lines;
  };
  // A line may fill the width exactly, as "needs an" does at 8; the space at a break is dropped.
  const Case cases[] = {
      {{30, 4}, {"zepamag needs an 80x25", "terminal, this one is 30x4:", "make it bigger to go on."}},
      {{79, 24}, {text}},
      {{30, 2}, {"zepamag needs an 80x25", "terminal, this one is 30x4:"}},  // as much as there is room for
      {{8, 3}, {"zepamag", "needs an", "80x25"}},
      {{5, 3}, {"zepam", "ag", "needs"}},  // a word wider than the terminal is cut
  };
  for (const Case& c : cases) EXPECT_EQ(WrapToWidth(text, c.size), c.lines) << c.size.columns;
}

TEST(TerminalLayout, ThePromptComesBelowThePictureOrWhereTheProgramLeftTheCursor) {
  struct Case {
    const char* label;
    TerminalSize size;
    TerminalPosition origin;
    std::optional<TerminalPosition> cursor;
    TerminalPosition leave;
  };
  // A free row under the picture wins over the program's cursor: 7 + 25 = 32. Without one the
  // cursor shifts by the origin: column 10 + 7 = 17.
  const Case cases[] = {
      {"exact, cursor hidden: start of row 25", {80, 25}, {0, 0}, std::nullopt, {24, 0}},
      {"exact, cursor shown: where it is", {80, 25}, {0, 0}, TerminalPosition{3, 7}, {3, 7}},
      {"wider, cursor shown", {100, 25}, {0, 10}, TerminalPosition{3, 7}, {3, 17}},
      {"a row to spare: below the picture", {80, 26}, {0, 0}, TerminalPosition{3, 7}, {25, 0}},
      {"centred in a tall terminal", {120, 40}, {7, 20}, std::nullopt, {32, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(LeavePosition(c.size, c.origin, c.cursor), c.leave) << c.label;
}

}  // namespace
}  // namespace zepa
