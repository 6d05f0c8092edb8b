// The emulated machine: keyboard buffer, clock and beam, the picture-changed mark.
#include "platform/machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/rom_font.h"

namespace zepa {
namespace {

// Each test key carries the same scan code, 0x1E, so the tests tell keys apart by character.
// ReadKey hands out the scan code just when the character is 0.
Keystroke Char(char ch) { return Keystroke{0x1E, static_cast<std::uint8_t>(ch)}; }

TEST(KeyboardTest, ExtendedKeysYieldZeroThenTheScanCode) {
  Machine m;
  m.PushKeyToBuffer(Keystroke{0x48, 0});
  m.PushKeyToBuffer(Char('H'));
  EXPECT_TRUE(m.console().KeyPressed());
  // One extended key takes two reads: first 0, then 0x48, which is 72. Between them KeyPressed
  // must stay true, or a caller that polls before reading would lose the second half.
  EXPECT_EQ(m.console().ReadKey(), 0);
  EXPECT_TRUE(m.console().KeyPressed()) << "the second half is waiting";
  EXPECT_EQ(m.console().ReadKey(), 72);
  EXPECT_EQ(m.console().ReadKey(), 'H');
  EXPECT_FALSE(m.console().KeyPressed());
}

TEST(KeyboardTest, TheBufferHoldsFifteenKeysAndHeadEqualsTailWhenEmpty) {
  Machine m;
  EXPECT_EQ(m.keyboard_ports().KeyboardHead(), m.keyboard_ports().KeyboardTail());
  // The ring keeps one slot free. If a sixteenth key were stored, head would meet tail again and a
  // full buffer would look empty.
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(m.PushKeyToBuffer(Char(static_cast<char>('a' + i)))) << i;
  EXPECT_FALSE(m.PushKeyToBuffer(Char('z'))) << "the sixteenth key is lost";
  EXPECT_EQ(m.keyboard().KeysWaiting(), 15u);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(m.console().ReadKey(), 'a' + i);
  EXPECT_EQ(m.keyboard_ports().KeyboardHead(), m.keyboard_ports().KeyboardTail());
  // The ring wraps: keep going round it.
  for (int round = 0; round < 40; ++round) {
    // A key in and a key out move both pointers on by one slot, so forty rounds take them past the
    // ring's end more than once.
    m.PushKeyToBuffer(Char('q'));
    EXPECT_EQ(m.console().ReadKey(), 'q');
  }
}

TEST(KeyboardTest, WritingTheTailIntoTheHeadDropsEveryWaitingKey) {
  Machine m;
  for (char ch : std::string("abc")) m.PushKeyToBuffer(Char(ch));
  // Head equal to tail means empty, so this one assignment discards all three keys without reading
  // them.
  m.keyboard_ports().SetKeyboardHead(m.keyboard_ports().KeyboardTail());
  EXPECT_FALSE(m.console().KeyPressed());
}

TEST(KeyboardTest, KeysArrivingWhileInterruptsAreMaskedWait) {
  Machine m;
  m.keyboard_ports().MaskInterrupts();
  // PostKey goes by way of the keyboard interrupt, unlike PushKeyToBuffer, which fills the buffer
  // directly. While masked, the key therefore stays pending and the tail does not move, even over
  // a 50 ms delay.
  m.PostKey(Char('k'));
  m.console().Delay(50);
  EXPECT_EQ(m.keyboard_ports().KeyboardHead(), m.keyboard_ports().KeyboardTail());
  m.keyboard_ports().UnmaskInterrupts();
  EXPECT_NE(m.keyboard_ports().KeyboardHead(), m.keyboard_ports().KeyboardTail());
  EXPECT_EQ(m.console().ReadKey(), 'k');
}

TEST(KeyboardTest, CtrlBreakDropsKeysWritesCaretCAndEndsWith255) {
  Machine m;
  m.console().GotoXY(1, 5);
  // This key must be dropped by the break. If it survived, ReadKey would return it and the test
  // would run into FAIL.
  m.PushKeyToBuffer(Char('a'));
  m.PostBreak();
  try {
    m.console().ReadKey();
    FAIL() << "Ctrl-Break did not end the program";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.code, 255);
  }
  // Text memory holds two bytes a cell, character first. GotoXY counts from 1, so row 5 starts at
  // cell 4 * 80, byte 640, and the C follows at byte 642.
  EXPECT_EQ(m.text().Image()[2 * (4 * 80)], '^');
  EXPECT_EQ(m.text().Image()[2 * (4 * 80 + 1)], 'C');
  // State counts from 0: the text stood on row 4, so the line end leaves the cursor at row 5,
  // column 0.
  EXPECT_EQ(m.console().State().cursor_y, 5) << "a line end follows";
  EXPECT_EQ(m.console().State().cursor_x, 0);
  EXPECT_TRUE(m.keyboard().Empty());
}

TEST(KeyboardTest, CtrlBreakIsNoticedAtTheNextReadKeyOrWriteOnly) {
  Machine m;
  m.PushKeyToBuffer(Char('a'));
  m.PostBreak();
  // Neither a port read nor a delay may throw here. The break stays pending through both, though
  // the delay gives the interrupt time to replace the waiting key.
  m.video().In(port::kInputStatus);
  m.console().Delay(100);
  // The keyboard interrupt has emptied the buffer and left a 0000h word.
  EXPECT_EQ(m.keyboard().KeysWaiting(), 1u);
  EXPECT_TRUE(m.console().KeyPressed());
  EXPECT_THROW(m.console().WriteText("x"), ProgramEnd);
  EXPECT_TRUE(m.keyboard().Empty());
}

TEST(KeyboardTest, ACloseEndsTheProgramAtTheNextPlatformCall) {
  Machine m;
  m.PostClose();
  try {
    // A close needs no console call to be noticed: a plain port read, which a pending Ctrl-Break
    // lets pass, is enough.
    m.video().In(port::kInputStatus);
    FAIL() << "the close was not noticed";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.code, 255);
  }
}

TEST(KeyboardTest, CtrlBreakWhileMaskedWaitsForTheUnmask) {
  Machine m;
  m.keyboard_ports().MaskInterrupts();
  m.PostBreak();
  // The same write that would end the program with interrupts on must pass here. The break is
  // kept, not lost, and takes effect at the first write after the unmask.
  EXPECT_NO_THROW(m.console().WriteText("x"));
  m.keyboard_ports().UnmaskInterrupts();
  EXPECT_THROW(m.console().WriteText("y"), ProgramEnd);
}

// --- the clock ---

TEST(ClockTest, OneVerticalRetraceAnd449HorizontalBlanksPerFrame) {
  Machine m;
  VideoHardware& v = m.video();
  // Start at the end of a retrace, i.e. where line 0 begins (within two
  // frames, so that a beam without a retrace fails rather than hangs).
  while (!(v.In(port::kInputStatus) & status::kVerticalRetrace) && m.Now() < 2 * kDotsPerFrame) {
  }
  while ((v.In(port::kInputStatus) & status::kVerticalRetrace) && m.Now() < 2 * kDotsPerFrame) {
  }
  ASSERT_LT(m.Now(), 2 * kDotsPerFrame) << "no retrace began and ended within two frames";
  const Dots start = m.Now();
  const std::uint64_t start_frames = m.FramesCompleted();
  int retraces = 0, blanks = 0;
  // Starting as if blanked keeps a blank already under way at the first sample from being counted.
  // Below, a count goes up just where a bit is set now and was clear in the sample before.
  bool was_retrace = false, was_blank = true;
  while (m.Now() - start < 3 * kDotsPerFrame) {
    const std::uint8_t s = v.In(port::kInputStatus);
    const bool retrace = s & status::kVerticalRetrace, blank = s & status::kDisplayBlanked;
    retraces += retrace && !was_retrace;
    blanks += blank && !was_blank;
    was_retrace = retrace;
    was_blank = blank;
  }
  EXPECT_EQ(retraces, 3);
  // Lines 0..399 each begin a horizontal blank; the vertical blank is one long one.
  EXPECT_EQ(blanks, 3 * 400);
  EXPECT_EQ(m.FramesCompleted() - start_frames, 3u);
  // A frame is 449 lines of 900 dots, 404,100 dots. At 28,322 dots a millisecond that is 14.27 ms,
  // or 70.087 frames a second.
  EXPECT_NEAR(static_cast<double>(kDotsPerFrame) / kDotsPerMs, 14.27, 0.005);
  EXPECT_NEAR(static_cast<double>(kDotsPerSecond) / kDotsPerFrame, 70.087, 0.001);
}

TEST(ClockTest, HorizontalBlankIsPresentOnAllOfThe449Lines) {
  Machine m;
  for (int line = 0; line < kLinesPerFrame; ++line) {
    // Aiming into the next frame keeps the target ahead of the clock. The port access time is
    // taken off because it passes before the status is sampled, so the sample falls at dot 800,
    // inside the blank of dots 720 to 899.
    m.AdvanceTo((m.FramesCompleted() + 1) * kDotsPerFrame + line * kDotsPerLine + 800 - kPortAccessDots);
    EXPECT_TRUE(m.video().In(port::kInputStatus) & status::kDisplayBlanked) << line;
  }
}

TEST(ClockTest, DelayTakesExactlyItsMilliseconds) {
  Machine m;
  const Dots before = m.Now();
  m.console().Delay(1000);
  EXPECT_EQ(m.Now() - before, 1000 * kDotsPerMs);
  EXPECT_EQ(m.FramesCompleted(), static_cast<std::uint64_t>(m.Now() / kDotsPerFrame));
}

TEST(ClockTest, DacWritesInTheHorizontalBlankAreLoggedForTheNextLine) {
  // Look at the frame that held the write.
  Machine m2;
  m2.AdvanceTo(kDotsPerFrame + 10 * kDotsPerLine + 750);
  m2.video().Out(port::kDacWriteIndex, 0);
  for (int i = 0; i < 3; ++i) m2.video().Out(port::kDacData, 63);
  // LastFrame gives the last completed frame, so the clock must reach the end of the frame written
  // in before its log can be read.
  m2.AdvanceTo(2 * kDotsPerFrame);
  const FrameCapture& frame = m2.LastFrame();
  ASSERT_EQ(frame.dac_writes.size(), 1u);
  EXPECT_EQ(frame.dac_writes[0].line, 11);
  EXPECT_EQ(frame.dac_writes[0].index, 0);
  EXPECT_EQ(frame.dac[0], 0) << "the frame began with the old colour";
}

TEST(ClockTest, ADacWriteShowsFromTheLineWhoseDisplayedDotsItPrecedes) {
  // 720 displayed dots a line, then the horizontal blank up to dot 899.
  struct Case {
    int line, dot;
    std::optional<int> shown_from;  // none: from the next frame's first line
  } const cases[] = {
      {10, 0, 10},
      {10, 719, 10},
      {10, 720, 11},
      {10, 899, 11},
      {0, 0, 0},
      {399, 719, 399},
      {399, 720, std::nullopt},
      {400, 0, std::nullopt},
      {448, 899, std::nullopt},
  };
  for (const Case& c : cases) {
    Machine m;
    // The index is set before the clock is moved, so just the three data accesses have to be taken
    // off the target.
    m.video().Out(port::kDacWriteIndex, 7);
    // A write is logged when its third byte lands, each port access taking
    // its time first: the third lands at the dot given.
    m.AdvanceTo(kDotsPerFrame + Dots{c.line} * 900 + c.dot - 3 * kPortAccessDots);
    for (int i = 0; i < 3; ++i) m.video().Out(port::kDacData, 63);
    // These two checks prove that the third byte landed where the case says; otherwise the logged
    // line would mean nothing.
    ASSERT_EQ(m.BeamLine(), c.line);
    ASSERT_EQ(m.BeamDot(), c.dot);
    m.AdvanceTo(2 * kDotsPerFrame);
    const FrameCapture& frame = m.LastFrame();
    if (!c.shown_from) {
      EXPECT_TRUE(frame.dac_writes.empty()) << c.line << "/" << c.dot;
      continue;
    }
    ASSERT_EQ(frame.dac_writes.size(), 1u) << c.line << "/" << c.dot;
    EXPECT_EQ(frame.dac_writes[0].line, *c.shown_from) << c.line << "/" << c.dot;
  }
}

// --- the picture-changed mark ---

struct PictureWrite {
  const char* what;
  void (*write)(Machine&);
  // A DAC write counts for two: it can change the frame it falls in from some line on, and the
  // next frame starts with the new colours.
  int frames_marked;  // frames from the one written in that carry the mark
};

void WriteDacEntry(Machine& m) {
  // All three colour bytes are needed, since an index without data leaves the mark clear.
  m.video().Out(port::kDacWriteIndex, 7);
  for (int i = 0; i < 3; ++i) m.video().Out(port::kDacData, 40);
}

const PictureWrite kPictureWrites[] = {
    {"console text", [](Machine& m) { m.console().WriteText("x"); }, 1},
    {"a clear screen", [](Machine& m) { m.console().ClrScr(); }, 1},
    {"an inserted line", [](Machine& m) { m.console().InsLine(); }, 1},
    {"a deleted line", [](Machine& m) { m.console().DelLine(); }, 1},
    {"the cursor moved", [](Machine& m) { m.console().GotoXY(5, 5); }, 1},
    {"a window, which homes the cursor", [](Machine& m) { m.console().Window(2, 2, 10, 10); }, 1},
    {"text memory copied in",
     [](Machine& m) { m.video().CopyToTextMemory(std::vector<std::uint8_t>(10, 'z')); }, 1},
    {"text memory written directly", [](Machine& m) { m.video().TextMemory()[100] = 'q'; }, 1},
    {"a CRT controller register",
     [](Machine& m) {
       m.video().Out(port::kCrtcIndex, crtc::kCursorStart);
       m.video().Out(port::kCrtcData, 0x20);
     },
     1},
    {"the cursor shape", [](Machine& m) { m.video().SetCursorShape(0x0007); }, 1},
    {"a font", [](Machine& m) { m.video().LoadFont(std::vector<std::uint8_t>(4096, 0x18)); }, 1},
    {"a mode set", [](Machine& m) { m.video().SetMode3(); }, 2},
    {"a DAC entry", WriteDacEntry, 2},
    {"a DAC entry in the vertical blank",
     [](Machine& m) {
       m.AdvanceTo(m.LastFrame().start + kDotsPerFrame + 420 * 900);  // line 420 of the current frame
       WriteDacEntry(m);
     },
     2},
};

TEST(PictureChangedTest, EveryWriteMarksTheFrameItFallsInAndADacWriteTheNextOneToo) {
  for (const PictureWrite& w : kPictureWrites) {
    Machine m;
    m.AdvanceTo(3 * kDotsPerFrame + 5000);  // settle: nothing written for two frames
    ASSERT_FALSE(m.LastFrame().picture_changed) << w.what;
    const std::uint64_t version = m.LastFrame().picture_version;
    const std::uint64_t frame = m.FramesCompleted();
    w.write(m);
    ASSERT_EQ(m.FramesCompleted(), frame) << w.what << ": the write must fall in one frame";
    for (int k = 0; k < 3; ++k) {
      // With k = 0 this completes the frame written in, and each further k the one after it. The
      // third frame shows that the mark clears again.
      m.AdvanceTo(Dots(frame + 1 + k) * kDotsPerFrame);
      const bool marked = k < w.frames_marked;
      EXPECT_EQ(m.LastFrame().picture_changed, marked) << w.what << ", frame " << k;
      // The version rises once per marked frame and then holds: one above the old value throughout
      // for console text, but 1, 2 and 2 above it for a DAC entry.
      EXPECT_EQ(m.LastFrame().picture_version, version + std::min(k + 1, w.frames_marked)) << w.what;
    }
  }
}

TEST(PictureChangedTest, WhatShowsNothingLeavesTheMarkClear) {
  const struct {
    const char* what;
    void (*action)(Machine&);
  } quiet[] = {
      {"a delay", [](Machine& m) { m.console().Delay(5); }},
      {"a keyboard poll", [](Machine& m) { m.console().KeyPressed(); }},
      {"a colour chosen", [](Machine& m) { m.console().TextColor(14); }},
      {"status and DAC reads",
       [](Machine& m) {
         m.video().In(port::kInputStatus);
         m.video().Out(port::kDacReadIndex, 3);
         m.video().In(port::kDacData);
       }},
      {"a DAC index without data", [](Machine& m) { m.video().Out(port::kDacWriteIndex, 9); }},
  };
  for (const auto& q : quiet) {
    Machine m;
    m.AdvanceTo(3 * kDotsPerFrame + 5000);
    q.action(m);
    // Even the longest action, the 5 ms delay of 141,610 dots, ends within the frame it began in,
    // so the frame completed here is the one to check.
    m.AdvanceTo(4 * kDotsPerFrame);
    EXPECT_FALSE(m.LastFrame().picture_changed) << q.what;
  }
}

TEST(PictureChangedTest, TheFirstFrameIsNews) {
  Machine m;
  // Nothing has been written, yet the first frame must carry the mark, as there is no earlier
  // picture it could equal. Versions therefore count from 1.
  m.AdvanceTo(kDotsPerFrame);
  EXPECT_TRUE(m.LastFrame().picture_changed);
  EXPECT_EQ(m.LastFrame().picture_version, 1u);
}

}  // namespace
}  // namespace zepa
