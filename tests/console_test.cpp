/*
 * Drives the emulated console through its window, cursor, colour and control-character calls, then
 * reads the outcome from the screen image, the console state, the speaker and the CRTC. The calls
 * take positions relative to the current window, while the image helpers and ScreenCursor use
 * whole-screen positions, so a check often adds the window's corner. Setting a window homes the
 * cursor, which is why tests choose the window before they position or write.
 */
#include "platform/console.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/machine.h"

namespace zepa {
namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  // The machine must stay declared before c: members initialise in declaration order, and c binds
  // to the console inside m.
  Machine m;
  Console& c = m.console();

  // A cell takes two bytes, character then attribute, in rows of 80. Position 11,6 is at 2 * (5 *
  // 80 + 10) = 820, with its attribute at 821. Nothing checks the range, so x must be 1 to 80 and
  // y 1 to 25.
  char CharAt(int x, int y) const {
    return static_cast<char>(m.text().Image()[2 * ((y - 1) * 80 + (x - 1))]);
  }
  std::uint8_t AttrAt(int x, int y) const { return m.text().Image()[2 * ((y - 1) * 80 + (x - 1)) + 1]; }
  std::string Row(int y, int x1, int x2) const {
    std::string s;
    for (int x = x1; x <= x2; ++x) s += CharAt(x, y);
    return s;
  }
  // Cursor as a screen position, 1-based.
  std::pair<int, int> ScreenCursor() const {
    // The state counts the cursor from 0 but the window corners from 1.
    return {m.console().State().cursor_x + 1, m.console().State().cursor_y + 1};
  }
};

TEST_F(ConsoleTest, WritingWrapsAtTheWindowEdgeAndScrollsOnlyTheWindow) {
  for (int y = 1; y <= 25; ++y) {
    c.GotoXY(1, y);
    // Filling row 25 to its last column may scroll the screen, but the rows checked below hold
    // dots either way.
    c.WriteText(std::string(80, '.'));
  }
  c.Window(11, 6, 15, 8);  // 5 columns, 3 rows
  c.TextColor(14);
  c.WriteText("abcdefghijklmnopqrstu");  // 21 characters: 4 rows of 5, one extra
  // The first row scrolled out; rows show fghij, klmno, pqrst and then u.
  EXPECT_EQ(Row(6, 11, 15), "klmno");
  EXPECT_EQ(Row(7, 11, 15), "pqrst");
  EXPECT_EQ(Row(8, 11, 15), "u    ");
  EXPECT_EQ(AttrAt(12, 8), 0x0E) << "the row scrolled in is blank in the current attribute";
  EXPECT_EQ(Row(5, 10, 16), ".......") << "outside the window nothing moves";
  EXPECT_EQ(Row(8, 10, 10), ".");
  EXPECT_EQ(Row(8, 16, 16), ".");
  // Window coordinates: u went to column 1 of row 3, so the cursor waits in column 2.
  EXPECT_EQ(c.WhereX(), 2);
  EXPECT_EQ(c.WhereY(), 3);
}

struct ControlCase {
  const char* name;
  std::string text;
  int x, y;  // window cursor after writing, starting at 3,2 of a 10x4 window at 5,5
  int beeps;
};

class ControlCharacterTest : public ConsoleTest, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(ControlCharacterTest, MovesTheCursorAsTheConsoleDoes) {
  c.Window(5, 5, 14, 8);
  c.GotoXY(3, 2);
  c.WriteText(GetParam().text);
  EXPECT_EQ(c.WhereX(), GetParam().x);
  EXPECT_EQ(c.WhereY(), GetParam().y);
  EXPECT_EQ(m.speaker().Beeps(), GetParam().beeps);
}

// Four backspaces from column 3 stop at 1 and never climb to the row above. Four line feeds from
// row 2 reach row 4 after two; the other two leave the cursor there.
INSTANTIATE_TEST_SUITE_P(
    Controls, ControlCharacterTest,
    ::testing::Values(ControlCase{"cr", "\r", 1, 2, 0}, ControlCase{"lf_keeps_column", "\n", 3, 3, 0},
                      ControlCase{"crlf", "\r\n", 1, 3, 0}, ControlCase{"bs", "\b", 2, 2, 0},
                      ControlCase{"bs_stops_at_left_edge", "\b\b\b\b", 1, 2, 0},
                      ControlCase{"bell_does_not_move", "\a", 3, 2, 1},
                      ControlCase{"lf_at_bottom_stays_on_bottom_row", "\n\n\n\n", 3, 4, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConsoleTest, LineFeedAtTheBottomScrollsTheWindowUp) {
  c.Window(1, 1, 80, 3);
  // The third line feed comes on the window's last row, so "one" scrolls out and row 3 is left
  // blank.
  c.WriteText("one\r\ntwo\r\nthree\r\n");
  EXPECT_EQ(Row(1, 1, 3), "two");
  EXPECT_EQ(Row(2, 1, 5), "three");
  EXPECT_EQ(Row(3, 1, 5), "     ");
}

TEST_F(ConsoleTest, InsLineAndDelLineAtTheWindowsTopAndBottomRows) {
  c.Window(3, 3, 8, 6);
  for (int y = 1; y <= 4; ++y) {
    c.GotoXY(1, y);
    c.WriteText(std::string(5, static_cast<char>('0' + y)));  // short of the edge: no wrap
  }
  // Changed after the digits are written, so a blank line with background 1 must come from InsLine
  // itself.
  c.TextBackground(1);
  c.GotoXY(1, 1);
  c.InsLine();  // top row: everything moves down, row 4 lost
  EXPECT_EQ(Row(3, 3, 7), "     ");
  EXPECT_EQ(AttrAt(3, 3) & 0x70, 0x10);
  EXPECT_EQ(Row(4, 3, 7), "11111");
  EXPECT_EQ(Row(6, 3, 7), "33333");
  c.GotoXY(1, 4);
  c.DelLine();  // bottom row: only that row is blanked
  // The window's rows are now blank, 1s, 2s, blank; window row 3 is screen row 5.
  EXPECT_EQ(Row(5, 3, 7), "22222");
  EXPECT_EQ(Row(6, 3, 7), "     ");
  c.GotoXY(1, 4);
  c.InsLine();  // bottom row: blanked, nothing moves
  EXPECT_EQ(Row(5, 3, 7), "22222");
  c.GotoXY(1, 1);
  c.DelLine();  // top row: rows below move up
  EXPECT_EQ(Row(3, 3, 7), "11111");
  EXPECT_EQ(Row(4, 3, 7), "22222");
  EXPECT_EQ(CharAt(2, 3), ' ') << "columns outside the window are untouched";
}

TEST_F(ConsoleTest, GotoXYOutsideTheWindowIsIgnored) {
  c.Window(10, 10, 19, 14);
  c.GotoXY(4, 3);
  // Besides the negative pair, each position breaks one limit of the 10 by 5 window. The cursor
  // must stay at 13,12, which is 4,3 plus the corner offset of 9.
  for (auto [x, y] : {std::pair{0, 1}, {1, 0}, {11, 1}, {1, 6}, {-1, -1}}) {
    c.GotoXY(x, y);
    EXPECT_EQ(ScreenCursor(), (std::pair{13, 12})) << x << "," << y;
  }
  c.GotoXY(10, 5);
  EXPECT_EQ(ScreenCursor(), (std::pair{19, 14}));
}

TEST_F(ConsoleTest, WindowWithBadCornersIsIgnored) {
  c.Window(5, 5, 20, 10);
  // Each entry breaks one rule: a corner below 1, past 80 or 25, or a pair in reverse order. None
  // has x1 of 5 or y2 of 10, so accepting one would show.
  const int bad[][4] = {{0, 1, 80, 25}, {1, 0, 80, 25}, {1, 1, 81, 25},
                        {1, 1, 80, 26}, {10, 1, 9, 25}, {1, 10, 80, 9}};
  for (const auto& w : bad) {
    c.Window(w[0], w[1], w[2], w[3]);
    EXPECT_EQ(m.console().State().window_x1, 5);
    EXPECT_EQ(m.console().State().window_y2, 10);
  }
  c.Window(80, 25, 80, 25);  // a one-cell window is fine
  EXPECT_EQ(ScreenCursor(), (std::pair{80, 25}));
}

TEST_F(ConsoleTest, ColoursKeepTheOtherBitsOfTheAttribute) {
  c.TextBackground(3);
  // 20 is 0x14: the low four bits give colour 4 and 0x10 becomes the blink bit 0x80, with
  // background 0x30 kept.
  c.TextColor(20);  // 4 with blink
  EXPECT_EQ(m.console().State().attr, 0x80 | 0x30 | 0x04);
  c.TextColor(7);  // blink off again
  EXPECT_EQ(m.console().State().attr, 0x37);
  c.TextBackground(12);  // only three bits
  EXPECT_EQ(m.console().State().attr, 0x47);
}

TEST_F(ConsoleTest, ClrScrFillsTheWindowAndHomesTheCursor) {
  c.TextBackground(1);
  c.Window(2, 2, 4, 3);
  c.ClrScr();
  EXPECT_EQ(AttrAt(2, 2), 0x17);
  EXPECT_EQ(AttrAt(4, 3), 0x17);
  EXPECT_EQ(AttrAt(5, 3), 0x07);
  EXPECT_EQ(ScreenCursor(), (std::pair{2, 2}));
}

TEST_F(ConsoleTest, HardwareCursorFollowsTheConsoleCursor) {
  c.GotoXY(7, 3);
  c.WriteText("ab");
  const int offset = m.crtc().CursorOffset();
  // The offset counts cells from 0, not bytes: after two characters the cursor is at 9,3, giving
  // 168.
  EXPECT_EQ(offset, 2 * 80 + 8);
}

}  // namespace
}  // namespace zepa
