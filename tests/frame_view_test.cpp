/*
 * Checks how captured text-mode frames are read and compared: first the cursor and blink rules,
 * then whether two frames show the same picture, then which of their scan lines differ. Each test
 * builds its own frames from StillFrame, or from LineFrame, which adds a font and colours, and
 * alters copies of them, so no state passes between tests. The frame number is the only clock, and
 * blinking follows from it alone. The line-by-line results are held against a table and also
 * against the pixels that RenderFrame draws from the same frames.
 */
#include "platform/frame_view.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/renderer.h"

namespace zepa {
namespace {

// A still screen: cursor hidden, nothing blinking.
FrameCapture StillFrame(std::uint64_t number) {
  FrameCapture f;
  f.number = number;
  // Each cell is a character byte followed by its attribute byte. 0x07 leaves the attribute's top
  // bit clear, which keeps the cell from blinking; the blink cases set it with 0x87.
  for (std::size_t i = 0; i < f.text.size(); i += 2) f.text[i] = 'A', f.text[i + 1] = 0x07;
  // Bit 5 of the start register turns the cursor off, whatever lines the registers name.
  f.cursor_start = 0x20;
  return f;
}

// ---------------------------------------------------------------- cursor and blink

TEST(CursorViewTest, TheRegistersGiveWhetherAndWhereTheCursorIsDrawn) {
  struct Case {
    const char* what;
    std::uint8_t start, end;
    std::uint16_t offset;
    // Follows the off bit alone: a cursor with impossible lines or a place past the screen is
    // still enabled, but has no span in drawn.
    bool enabled;
    // Row, column, first line and last line, the last one included. Offset 81 is row 1, column 1,
    // as 81 = 1 * 80 + 1; an end of 0x1F is cut to 15, the cell's last line.
    std::optional<CursorSpan> drawn;
  } const cases[] = {
      {"the BIOS underline", 0x0D, 0x0E, 0, true, CursorSpan{0, 0, 13, 14}},
      {"a block further on", 0x00, 0x0F, 81, true, CursorSpan{1, 1, 0, 15}},
      {"the last cell", 0x0D, 0x0E, 1999, true, CursorSpan{24, 79, 13, 14}},
      {"the off bit", 0x2D, 0x0E, 0, false, std::nullopt},
      {"first line after the last", 0x0E, 0x0D, 0, false, std::nullopt},
      {"lines past the cell are cut at its foot", 0x0C, 0x1F, 0, true, CursorSpan{0, 0, 12, 15}},
      {"starting below the cell", 0x10, 0x12, 0, true, std::nullopt},
      {"past the screen", 0x0D, 0x0E, 2000, true, std::nullopt},
  };
  for (const Case& c : cases) {
    const CursorView view = CursorOf(c.start, c.end, c.offset);
    EXPECT_EQ(view.enabled, c.enabled) << c.what;
    EXPECT_EQ(view.drawn, c.drawn) << c.what;
  }
  // Row and column are worked out even where nothing can be drawn: 2085 = 26 * 80 + 5, below the
  // last row, 24.
  const CursorView far = CursorOf(0x0D, 0x0E, 2085);
  EXPECT_EQ(far.row, 26);
  EXPECT_EQ(far.column, 5);
}

TEST(CursorViewTest, TheCursorBlinksEveryEightFramesAndTextEverySixteen) {
  // The cursor shows while frame / 8 is even, text while frame / 16 is even. For frame 1000 these
  // are 125 and 62, so the cursor is hidden and the text shown.
  struct Case {
    std::uint64_t frame;
    bool cursor, text;
  } const cases[] = {{0, true, true},   {7, true, true},    {8, false, true},   {15, false, true},
                     {16, true, false}, {23, true, false},  {24, false, false}, {31, false, false},
                     {32, true, true},  {1000, false, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(CursorBlinkShown(c.frame), c.cursor) << c.frame;
    EXPECT_EQ(BlinkingTextShown(c.frame), c.text) << c.frame;
  }
  // VisibleCursor needs both a drawable span and the shown phase: the same registers give nothing
  // in frame 8 and a span in frame 16.
  FrameCapture f = StillFrame(8);
  f.cursor_start = 0x0D, f.cursor_end = 0x0E;
  EXPECT_FALSE(VisibleCursor(f));
  f.number = 16;
  EXPECT_EQ(VisibleCursor(f), (CursorSpan{0, 0, 13, 14}));
}

TEST(CursorViewTest, TextColoursTakeTheEntriesModeThreeLeaves) {
  // Colours 0-5 and 7 use the entry of their own number, 6 uses entry 20, and 8-15 use 48 +
  // colour. DAC entry 6 is therefore not behind any text colour.
  const int expected[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  for (int colour = 0; colour < 16; ++colour)
    EXPECT_EQ(TextColourToDacIndex(colour), expected[colour]) << colour;
}

// ---------------------------------------------------------------- the whole frame

TEST(SamePictureTest, AStillScreenNeedsNoRedrawWhateverTheFrameNumber) {
  EXPECT_TRUE(SamePicture(StillFrame(0), StillFrame(1)));
  EXPECT_TRUE(SamePicture(StillFrame(7), StillFrame(8)));    // cursor phase flips, but it is hidden
  EXPECT_TRUE(SamePicture(StillFrame(15), StillFrame(16)));  // blink phase flips, but nothing blinks
}

TEST(SamePictureTest, EveryVisibleDifferenceCountsAsAChange) {
  struct Case {
    const char* what;
    void (*change)(FrameCapture&);
    // A pointer to member, so that each row names the flag its change must raise; the loop reads
    // it with .* and leaves the other flags unchecked.
    bool FrameDifference::*kind;
  } const cases[] = {
      {"a character", [](FrameCapture& f) { f.text[3998] = 'B'; }, &FrameDifference::text},
      {"an attribute", [](FrameCapture& f) { f.text[1] = 0x1F; }, &FrameDifference::text},
      {"a font line", [](FrameCapture& f) { f.font[16 * 'A' + 5] ^= 0x80; }, &FrameDifference::font},
      {"a DAC entry", [](FrameCapture& f) { f.dac[3 * 63 + 2] = 1; }, &FrameDifference::palette},
      {"a DAC write in mid-frame",
       [](FrameCapture& f) {
         // Joins the write already in base, on the same line and entry but with red 63 in place of
         // 42.
         f.dac_writes.push_back({100, 0, 63, 0, 0});
       },
       &FrameDifference::palette},
      {"the line of a DAC write",
       [](FrameCapture& f) {
         // Entry and colour match the write in base; only the line moves, from 100 to 101.
         f.dac_writes = {{101, 0, 42, 0, 0}};
       },
       &FrameDifference::palette},
      {"the cursor shown", [](FrameCapture& f) { f.cursor_start = 0x0D, f.cursor_end = 0x0E; },
       &FrameDifference::cursor},
  };
  FrameCapture base = StillFrame(0);
  base.dac_writes = {{100, 0, 42, 0, 0}};
  for (const Case& c : cases) {
    FrameCapture changed = base;
    c.change(changed);
    EXPECT_FALSE(SamePicture(base, changed)) << c.what;
    EXPECT_TRUE(Difference(base, changed).*c.kind) << c.what;
  }
}

TEST(SamePictureTest, ACursorTheRegistersKeepFromDrawingIsNoChange) {
  FrameCapture inverted = StillFrame(0);
  inverted.cursor_start = 0x0D;  // first line after the last: nothing is drawn
  EXPECT_TRUE(SamePicture(StillFrame(0), inverted));
  FrameCapture below = StillFrame(0);
  below.cursor_start = 0x10, below.cursor_end = 0x12;
  EXPECT_TRUE(SamePicture(StillFrame(0), below));
}

TEST(SamePictureTest, BlinkingThingsChangeWithTheirPhase) {
  // Frames 7 and 8 stand on either side of a cursor flip; frame 6, used further down, shares the
  // phase of 7.
  FrameCapture cursor_a = StillFrame(7), cursor_b = StillFrame(8);
  cursor_a.cursor_start = cursor_b.cursor_start = 0x0D;
  cursor_a.cursor_end = cursor_b.cursor_end = 0x0E;
  EXPECT_FALSE(SamePicture(cursor_a, cursor_b));
  EXPECT_TRUE(Difference(cursor_a, cursor_b).cursor_phase);
  EXPECT_FALSE(Difference(cursor_a, cursor_b).cursor) << "the same cursor, only its phase differs";
  cursor_b.number = 6;
  EXPECT_TRUE(SamePicture(cursor_a, cursor_b));
  cursor_b.cursor_offset = 81;
  EXPECT_FALSE(SamePicture(cursor_a, cursor_b)) << "a visible cursor that moved";

  FrameCapture blink_a = StillFrame(15), blink_b = StillFrame(16);
  // Odd offsets hold attributes: 2001 belongs to cell 1000. The cursor is hidden in both frames,
  // so its own flip between 15 and 16 adds no difference.
  blink_a.text[2001] = blink_b.text[2001] = 0x87;
  EXPECT_FALSE(SamePicture(blink_a, blink_b));
  EXPECT_TRUE(Difference(blink_a, blink_b).blink_phase);
  blink_b.number = 0;
  EXPECT_TRUE(SamePicture(blink_a, blink_b));
}

// ---------------------------------------------------------------- line by line

// A screen where every glyph row has some pixels set and some clear, the
// BIOS colours, row 2 all 'B' and the cursor hidden.
FrameCapture LineFrame(std::uint64_t number) {
  FrameCapture f = StillFrame(number);
  // Setting bit 0 gives every glyph row a foreground pixel, so a change of text colour shows on
  // each line. Codes that differ only in bit 0 draw alike: 'B' and 'C' both give 0x43, while 'A'
  // gives 0x41, so turning an 'A' into a 'C' alters all 16 lines of its row.
  for (int glyph = 0; glyph < 256; ++glyph) {
    for (int line = 0; line < kCellLines; ++line)
      f.font[glyph * kCellLines + line] = static_cast<std::uint8_t>(glyph | 1);
  }
  // Sixteen different greys, from 0 to 60, within the DAC's limit of 63. They must go through the
  // colour mapping, or colours 6 and 8-15 would land in entries that the text does not use.
  for (int i = 0; i < 16; ++i) {
    const int entry = TextColourToDacIndex(i);
    f.dac[3 * entry] = f.dac[3 * entry + 1] = f.dac[3 * entry + 2] = static_cast<std::uint8_t>(4 * i);
  }
  for (int column = 0; column < kColumns; ++column) f.text[2 * (2 * kColumns + column)] = 'B';
  return f;
}

// Both ends are included: Lines(48, 63) is the 16 lines of text row 3.
LineSet Lines(int first, int last) {
  LineSet set;
  for (int line = first; line <= last; ++line) set.set(line);
  return set;
}

// The lines whose rendered pixels differ: what the line view must find.
LineSet RenderedDifferences(const FrameCapture& a, const FrameCapture& b) {
  const std::vector<std::uint8_t> pa = RenderFrame(a), pb = RenderFrame(b);
  const std::size_t line_bytes = static_cast<std::size_t>(kPictureWidth) * 4;
  LineSet set;
  for (int y = 0; y < kDisplayedLines; ++y) {
    // Compares all four bytes of every pixel, so a single changed pixel marks its whole line.
    if (std::memcmp(&pa[y * line_bytes], &pb[y * line_bytes], line_bytes) != 0) set.set(y);
  }
  return set;
}

TEST(ChangedLinesTest, FindsExactlyTheLinesWhosePixelsDiffer) {
  struct Case {
    const char* what;
    void (*change_a)(FrameCapture&);
    void (*change_b)(FrameCapture&);
    LineSet expected;
  } const cases[] = {
      {"nothing", [](FrameCapture&) {}, [](FrameCapture& f) { f.number = 40; }, LineSet{}},
      {"a character in row 3", [](FrameCapture&) {}, [](FrameCapture& f) { f.text[2 * (3 * 80 + 7)] = 'C'; },
       Lines(48, 63)},
      {"an attribute in the last row", [](FrameCapture&) {}, [](FrameCapture& f) { f.text[3999] = 0x17; },
       Lines(384, 399)},
      {"a glyph row only row 2 shows", [](FrameCapture&) {},
       [](FrameCapture& f) { f.font['B' * kCellLines + 5] ^= 0x80; }, Lines(37, 37)},
      {"a glyph no cell shows", [](FrameCapture&) {},
       [](FrameCapture& f) { f.font['Z' * kCellLines] ^= 0x80; }, LineSet{}},
      {"a text colour at the frame's start", [](FrameCapture&) {}, [](FrameCapture& f) { f.dac[3 * 7] = 63; },
       Lines(0, 399)},
      {"a DAC entry no text colour shows", [](FrameCapture&) {}, [](FrameCapture& f) { f.dac[3 * 100] = 63; },
       LineSet{}},
      {"a write from line 100", [](FrameCapture&) {},
       [](FrameCapture& f) {
         // A write holds its line, entry, red, green and blue. It colours its own line and those
         // after it until the entry is written again, here to the foot of the screen.
         f.dac_writes = {{100, 7, 63, 0, 0}};
       },
       Lines(100, 399)},
      {"a write on the last line", [](FrameCapture&) {},
       [](FrameCapture& f) {
         f.dac_writes = {{399, 0, 0, 0, 63}};
       },
       Lines(399, 399)},
      {"the same write a line apart",
       [](FrameCapture& f) {
         f.dac_writes = {{100, 7, 63, 0, 0}};
       },
       [](FrameCapture& f) {
         f.dac_writes = {{101, 7, 63, 0, 0}};
       },
       Lines(100, 100)},
      {"a raster band put back the next line",
       [](FrameCapture& f) {
         // The second write restores the black that LineFrame gave entry 0. The other frame has no
         // writes at all, so the colours in force on each line must be compared, not the lists of
         // writes.
         f.dac_writes = {{200, 0, 63, 0, 0}, {201, 0, 0, 0, 0}};
       },
       [](FrameCapture&) {}, Lines(200, 200)},
      {"a write to an entry no text colour shows", [](FrameCapture&) {},
       [](FrameCapture& f) {
         f.dac_writes = {{50, 100, 63, 0, 0}};
       },
       LineSet{}},
      {"the cursor appears", [](FrameCapture&) {},
       [](FrameCapture& f) { f.cursor_start = 0x0D, f.cursor_end = 0x0E, f.cursor_offset = 81; },
       Lines(29, 30)},
      {"the cursor moves down a row",
       [](FrameCapture& f) { f.cursor_start = 0x0D, f.cursor_end = 0x0E, f.cursor_offset = 81; },
       [](FrameCapture& f) { f.cursor_start = 0x0D, f.cursor_end = 0x0E, f.cursor_offset = 161; },
       Lines(29, 30) | Lines(45, 46)},
      {"the cursor's blink phase",
       [](FrameCapture& f) { f.number = 7, f.cursor_start = 0x00, f.cursor_end = 0x03; },
       [](FrameCapture& f) { f.number = 8, f.cursor_start = 0x00, f.cursor_end = 0x03; }, Lines(0, 3)},
      {"the text blink phase with a blinking cell in row 5",
       [](FrameCapture& f) { f.number = 15, f.text[2 * (5 * 80) + 1] = 0x87; },
       [](FrameCapture& f) { f.number = 16, f.text[2 * (5 * 80) + 1] = 0x87; }, Lines(80, 95)},
      {"the text blink phase with nothing blinking", [](FrameCapture& f) { f.number = 15; },
       [](FrameCapture& f) { f.number = 16; }, LineSet{}},
  };
  for (const Case& c : cases) {
    FrameCapture a = LineFrame(0), b = LineFrame(0);
    c.change_a(a);
    c.change_b(b);
    EXPECT_EQ(ChangedLines(a, b), c.expected) << c.what;
    EXPECT_EQ(ChangedLines(b, a), c.expected) << c.what << ", the other way round";
    // Tests the table itself: an expected set that does not match the drawn pixels fails here,
    // even if ChangedLines agrees with it.
    EXPECT_EQ(RenderedDifferences(a, b), c.expected) << c.what << ": the renderer disagrees";
  }
}

}  // namespace
}  // namespace zepa
