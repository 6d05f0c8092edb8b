/*
 * Checks the display timing as pure functions of beam line and dot, then the CRTC registers, which
 * are reached by selecting an index and reading or writing through it. The cursor setters and the
 * indexed port work on the same registers, and a written flag records changes until it is taken.
 */
#include "platform/crtc.h"

#include <gtest/gtest.h>

namespace zepa {
namespace {

// The text mode's frame: 720 displayed dots of 900 a line, 400 displayed
// lines of 449, the vertical retrace on the last two.
TEST(InputStatusTest, TheBitsFollowTheBeam) {
  struct Case {
    int line, dot;
    std::uint8_t status;
  } const cases[] = {
      {0, 0, 0x00},     {0, 719, 0x00}, {0, 720, 0x01},   {0, 899, 0x01}, {399, 719, 0x00},
      {399, 720, 0x01}, {400, 0, 0x01}, {446, 899, 0x01}, {447, 0, 0x09}, {448, 899, 0x09},
  };
  for (const Case& c : cases) EXPECT_EQ(InputStatusAt(c.line, c.dot), c.status) << c.line << "/" << c.dot;
}

TEST(InputStatusTest, TheNextChangeComesAtTheNextBlankOrLineWhoseBitsDiffer) {
  struct Case {
    int line, dot;
    Dots until;
  } const cases[] = {
      {0, 0, 720},
      {0, 719, 1},
      {0, 720, 180},
      {10, 900 - 1, 1},
      {399, 720, 180 + 47 * 900},  // blanked all through the bottom border, then the retrace
      {447, 0, 2 * 900},           // the retrace lasts to line 0
      {448, 899, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DotsUntilStatusChange(c.line, c.dot), c.until) << c.line << "/" << c.dot;
}

TEST(CrtcTest, ModeThreeCursorAndRegisterAccess) {
  Crtc crtc;
  EXPECT_EQ(crtc.CursorStart(), 0x0D);
  EXPECT_EQ(crtc.CursorEnd(), 0x0E);
  EXPECT_EQ(crtc.CursorOffset(), 0);
  // 1999 is 0x07CF, the last cell of an 80 by 25 screen: index 0x0E holds the high byte 0x07 and
  // 0x0F the low byte 0xCF.
  crtc.SetCursorOffset(1999);
  crtc.SelectIndex(0x0E);
  EXPECT_EQ(crtc.Read(), 1999 >> 8);
  crtc.SelectIndex(0x0F);
  EXPECT_EQ(crtc.Read(), 1999 & 0xFF);
  crtc.SelectIndex(0x19);
  EXPECT_EQ(crtc.Read(), 0xFF) << "past the last register";
  crtc.Write(0x12);  // goes nowhere
  crtc.SelectIndex(0x0A);
  crtc.Write(0x20);
  EXPECT_EQ(crtc.CursorStart(), 0x20);
  crtc.Reset();
  EXPECT_EQ(crtc.CursorStart(), 0x0D);
  EXPECT_EQ(crtc.CursorOffset(), 0);
}

TEST(CrtcTest, EveryWriteIsTakenOnce) {
  Crtc crtc;
  // Taking the flag also clears it, so each check below sees only the calls since the last take. A
  // new Crtc starts with it clear, whereas Reset sets it.
  EXPECT_FALSE(crtc.TakeWritten());
  crtc.SelectIndex(0x0A);
  EXPECT_FALSE(crtc.TakeWritten()) << "choosing a register writes none";
  crtc.Write(0x0D);
  EXPECT_TRUE(crtc.TakeWritten()) << "even the value it held";
  EXPECT_FALSE(crtc.TakeWritten());
  crtc.SetCursorOffset(5);
  EXPECT_TRUE(crtc.TakeWritten());
  crtc.SetCursorLines(1, 2);
  EXPECT_TRUE(crtc.TakeWritten());
  crtc.Reset();
  EXPECT_TRUE(crtc.TakeWritten());
}

}  // namespace
}  // namespace zepa
