// The terminal painter, checked by replaying its bytes through a small
// virtual terminal and looking at the cells, colours and cursor that
// result, not at the exact bytes.
#include "host/terminal/screen_painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/rom_font.h"
#include "tests/virtual_terminal.h"

namespace zepa {
namespace {

using test::VirtualTerminal;

// Packs 8-bit channels as 0xRRGGBB, the form cells hold in true colour; in 256-colour mode the
// same type holds an xterm index.
TerminalColour Rgb(int r, int g, int b) { return static_cast<TerminalColour>(r << 16 | g << 8 | b); }

void SetDac(FrameCapture& frame, int entry, int r, int g, int b) {
  frame.dac[entry * 3] = static_cast<std::uint8_t>(r);
  frame.dac[entry * 3 + 1] = static_cast<std::uint8_t>(g);
  frame.dac[entry * 3 + 2] = static_cast<std::uint8_t>(b);
}

void SetCell(FrameCapture& frame, int column, int row, std::uint8_t ch, std::uint8_t attr) {
  frame.text[(row * kColumns + column) * 2] = ch;
  frame.text[(row * kColumns + column) * 2 + 1] = attr;
}

// A screen of varied characters and colours, a distinct DAC colour per
// text colour, the cursor hidden.
class PainterTest : public testing::Test {
 protected:
  // Masking attributes with 0x7F keeps the blink bit off, so advancing frame.number alone changes
  // no cell and tests can expect an empty update. Entry n holds n, 63 - n and 7n modulo 64,
  // different for each entry, so a colour taken from the wrong one is noticed.
  void SetUp() override {
    std::copy(content::kRomFont.begin(), content::kRomFont.end(), frame.font.begin());
    for (int entry = 0; entry < 64; ++entry) SetDac(frame, entry, entry, 63 - entry, (entry * 7) % 64);
    for (int cell = 0; cell < kColumns * kRows; ++cell) {
      frame.text[cell * 2] = static_cast<std::uint8_t>(cell * 7);
      frame.text[cell * 2 + 1] = static_cast<std::uint8_t>((cell / 3) & 0x7F);
    }
    frame.cursor_start = 0x20;
    frame.cursor_end = 0x0F;
  }

  // As the machine captures frames: one written to since the last counts
  // as a new version of the picture; `written` false for one that only
  // moved the clock on.
  std::string Paint(ColourDepth depth = ColourDepth::kTrueColour, bool written = true) {
    frame.picture_changed = written;
    if (written) ++frame.picture_version;
    std::string out;
    painter(depth).Paint(frame, out);
    vt.Replay(out);
    return out;
  }

  // Made on the first call and kept, because updates stay small only while the painter remembers
  // what it sent before. The depth passed to later calls is ignored, so a test has to stay with
  // one depth.
  ScreenPainter& painter(ColourDepth depth) {
    if (!painter_) painter_.emplace(depth);
    return *painter_;
  }

  // The VT shows exactly what the frame should look like.
  void ExpectShows(const FrameCapture& shown, ColourDepth depth = ColourDepth::kTrueColour) {
    // The wanted cells come from PictureOfFrame, so this checks the bytes sent against the
    // library's own model of the picture. Tests about particular glyphs or colours compare vt with
    // literal values as well.
    const TerminalPicture want = PictureOfFrame(shown, depth, CharactersOfFont(shown.font));
    // Every wrong cell is counted, but only the first five are spelled out.
    int wrong = 0;
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kColumns; ++c) {
        const VirtualTerminal::Cell& got = vt.At(r, c);
        const TerminalCell& cell = want.cells[r * kColumns + c];
        // What the cell shows: a blank's foreground and a full block's background are not seen.
        if (!cell.LooksLike(TerminalCell{got.glyph, got.fg, got.bg}) && wrong++ < 5) {
          ADD_FAILURE() << "cell " << c + 1 << "," << r + 1 << ": glyph " << std::hex
                        << static_cast<std::uint32_t>(got.glyph) << " vs "
                        << static_cast<std::uint32_t>(cell.glyph) << ", fg " << got.fg << " vs " << cell.fg
                        << ", bg " << got.bg << " vs " << cell.bg;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(vt.scrolled, 0);
    // front() is safe on an empty list here, since gtest evaluates the streamed message only on
    // failure.
    EXPECT_TRUE(vt.unknown.empty()) << vt.unknown.front();
    EXPECT_EQ(vt.cursor_visible, want.cursor.visible);
    if (want.cursor.visible) {
      EXPECT_EQ(vt.row, want.cursor.row);
      EXPECT_EQ(vt.column, want.cursor.column);
    }
  }

  FrameCapture frame;
  VirtualTerminal vt;

 private:
  std::optional<ScreenPainter> painter_;
};

TEST_F(PainterTest, FirstPaintDrawsEveryCellInItsGlyphAndDacColours) {
  // Characters 0 and 255 show as blanks; 1 and 127 have to come out as their code page 437 glyphs,
  // not as control codes for the terminal.
  SetCell(frame, 0, 0, 0, 0x07);
  SetCell(frame, 1, 0, 255, 0x07);
  SetCell(frame, 2, 0, 1, 0x6E);    // yellow (entry 62) on brown (entry 20)
  SetCell(frame, 3, 0, 127, 0x18);  // dark grey (entry 56) on blue
  SetCell(frame, 4, 0, 0xC9, 0x70);
  Paint();
  ExpectShows(frame);
  EXPECT_EQ(vt.At(0, 0).glyph, U' ');
  EXPECT_EQ(vt.At(0, 1).glyph, U' ');
  EXPECT_EQ(vt.At(0, 2).glyph, U'\u263A');
  EXPECT_EQ(vt.At(0, 3).glyph, U'\u2302');
  EXPECT_EQ(vt.At(0, 4).glyph, U'\u2554');
  // DAC v (6 bits) shows as (v * 255 + 31) / 63.
  auto scaled = [](int entry) {
    // Repeats the levels SetUp stored: entry 62 holds 62, 1, 50 and shows as 251, 4, 202.
    return Rgb((entry * 255 + 31) / 63, ((63 - entry) * 255 + 31) / 63, ((entry * 7) % 64 * 255 + 31) / 63);
  };
  EXPECT_EQ(vt.At(0, 2).fg, scaled(62));
  EXPECT_EQ(vt.At(0, 2).bg, scaled(20));
  EXPECT_EQ(vt.At(0, 3).fg, scaled(56));
  EXPECT_EQ(vt.At(0, 3).bg, scaled(1));
  EXPECT_EQ(vt.At(0, 4).bg, scaled(7));
}

TEST_F(PainterTest, AStillScreenSendsNothingAfterItsFirstFrame) {
  frame.cursor_start = 0x0D, frame.cursor_offset = 5 * kColumns + 10;
  EXPECT_FALSE(Paint().empty());
  // Paint marks each of these frames as written to, so the painter has to compare contents to find
  // nothing new. The frame number also passes several cursor blink phases; they cost no bytes,
  // because the terminal blinks its cursor by itself.
  for (int i = 0; i < 40; ++i) {
    ++frame.number;
    EXPECT_EQ(Paint(), "") << "frame " << frame.number;
  }
  ExpectShows(frame);
}

TEST_F(PainterTest, OneChangedCellSendsAFewBytes) {
  Paint();
  SetCell(frame, 40, 12, 'Z', 0x4F);
  const std::string out = Paint();
  // Room for a cursor move, two true-colour settings of at most 19 bytes each and the glyph, but
  // not for redrawing a row of 80 cells.
  EXPECT_LT(out.size(), 60u);
  ExpectShows(frame);
  EXPECT_EQ(vt.At(12, 40).glyph, U'Z');
}

TEST_F(PainterTest, AFadeSendsEveryCellsNewColour) {
  Paint();
  for (int step = 1; step <= 4; ++step) {
    // Scales each level by (4 - step) / 4, rounding down: 63 goes to 47, 31, 15 and finally 0.
    for (int entry = 0; entry < 64; ++entry) {
      SetDac(frame, entry, entry * (4 - step) / 4, (63 - entry) * (4 - step) / 4,
             (entry * 7) % 64 * (4 - step) / 4);
    }
    Paint();
    ExpectShows(frame);
  }
  // Everything is black by now. The foreground of blanks and the background of full blocks are
  // left out, because the painter may leave colours that cannot be seen as they were.
  for (int cell = 0; cell < kColumns * kRows; ++cell) {
    if (vt.cells[cell].glyph != U' ') {
      EXPECT_EQ(vt.cells[cell].fg, 0u);
    }
    if (vt.cells[cell].glyph != U'\u2588') {
      EXPECT_EQ(vt.cells[cell].bg, 0u);
    }
  }
}

TEST_F(PainterTest, ColoursThatCannotBeSeenAreNotSent) {
  for (int cell = 0; cell < kColumns * kRows; ++cell)
    frame.text[cell * 2] = ' ', frame.text[cell * 2 + 1] = 0x07;
  // A blank's foreground and a full block's background change: nothing to send.
  SetCell(frame, 0, 0, ' ', 0x17);
  SetCell(frame, 1, 0, 0xDB, 0x17);
  Paint();
  // Only the unseen half changes: 0x17 to 0x1E keeps the blank's background 1, and 0x17 to 0x47
  // keeps the block's foreground 7.
  SetCell(frame, 0, 0, ' ', 0x1E);
  SetCell(frame, 1, 0, 0xDB, 0x47);
  EXPECT_EQ(Paint(), "");
  // A row of blanks whose background fades takes one colour change, no foreground.
  for (int x = 0; x < kColumns; ++x) SetCell(frame, x, 5, ' ', static_cast<std::uint8_t>(0x20 | (x % 16)));
  Paint();
  SetDac(frame, 2, 10, 20, 30);
  const std::string out = Paint();
  ExpectShows(frame);
  // "38;" begins a foreground setting. The new background shows as 40, 81, 121, so its own digits
  // cannot be mistaken for one.
  EXPECT_EQ(out.find("38;"), std::string::npos) << out;
  EXPECT_LT(out.size(), 120u);
}

TEST_F(PainterTest, EachRowTakesTheDacAtItsMiddleScanLine) {
  // A raster band rewriting entry 0: writes at lines 8 and 30 reach rows 1
  // and 3 (middle lines 8 and 40), row 2 (middle 24) keeps line 8's colour.
  for (int cell = 0; cell < kColumns * kRows; ++cell) frame.text[cell * 2 + 1] = 0x07;
  SetDac(frame, 0, 0, 0, 0);
  // A row takes the writes up to and including its middle line, row * 16 + 8 with rows counted
  // from 0. The write at 41 just misses row 2, whose middle is 40 and which stays green, and first
  // shows on row 3, with its middle at 56.
  frame.dac_writes = {{8, 0, 63, 0, 0}, {30, 0, 0, 63, 0}, {41, 0, 0, 0, 63}, {399, 0, 63, 63, 63}};
  Paint();
  ExpectShows(frame);
  EXPECT_EQ(vt.At(0, 0).bg, Rgb(255, 0, 0));
  EXPECT_EQ(vt.At(1, 79).bg, Rgb(255, 0, 0));
  EXPECT_EQ(vt.At(2, 0).bg, Rgb(0, 255, 0));
  EXPECT_EQ(vt.At(3, 0).bg, Rgb(0, 0, 255));
  EXPECT_EQ(vt.At(24, 0).bg, Rgb(0, 0, 255));  // line 392: the write at 399 comes too late
  // The band moving down one row recolours rows, nothing else.
  frame.dac_writes = {{24, 0, 63, 0, 0}};
  Paint();
  ExpectShows(frame);
  EXPECT_EQ(vt.At(0, 0).bg, Rgb(0, 0, 0));
  EXPECT_EQ(vt.At(1, 0).bg, Rgb(255, 0, 0));
}

TEST_F(PainterTest, AFrameThatDiffersOnlyInItsLineByLineDacWritesIsRepainted) {
  // The same text and starting DAC each time; only the writes made while
  // the frame was drawn differ from the frame before, as in a raster band.
  struct Case {
    const char* label;
    std::vector<DacWrite> writes;
  };
  const Case cases[] = {
      {"a band appears", {{40, 0, 63, 0, 0}}},
      {"it moves down a row", {{56, 0, 63, 0, 0}}},
      {"and back up", {{40, 0, 63, 0, 0}}},
      {"and down again", {{56, 0, 63, 0, 0}}},
      {"it changes colour", {{56, 0, 0, 63, 0}}},
      {"another entry", {{56, 1, 0, 63, 0}}},
      {"the same write twice", {{56, 1, 0, 63, 0}, {56, 1, 0, 63, 0}}},
      {"gone", {}},
  };
  for (int cell = 0; cell < kColumns * kRows; ++cell) frame.text[cell * 2 + 1] = 0x10;  // blue on black
  Paint();
  for (const Case& c : cases) {
    frame.dac_writes = c.writes;
    ++frame.number;
    Paint();
    ExpectShows(frame);
    // Each case paints over the terminal left by the one before, so a failure would carry on into
    // the rest.
    if (HasFailure()) {
      ADD_FAILURE() << c.label;
      return;
    }
  }
}

TEST_F(PainterTest, BlinkingTextLosesItsForegroundEverySixteenFrames) {
  SetCell(frame, 10, 3, 'B', 0x9E);
  const TerminalColour blue_bg = PictureOfFrame(frame, ColourDepth::kTrueColour, CharactersOfFont(frame.font))
                                     .cells[3 * kColumns + 10]
                                     .bg;
  struct Phase {
    std::uint64_t number;
    bool shown;
  };
  // Nothing is written after the first frame: only the phase turns.
  for (const Phase phase :
       {Phase{0, true}, Phase{15, true}, Phase{16, false}, Phase{31, false}, Phase{32, true}}) {
    frame.number = phase.number;
    // Only frame 0 is announced as written. After it picture_version stands still, and the painter
    // has to notice the turn from frame.number. In the off half the cell's foreground takes the
    // colour of its background.
    Paint(ColourDepth::kTrueColour, phase.number == 0);
    ExpectShows(frame);
    EXPECT_EQ(vt.At(3, 10).fg != blue_bg, phase.shown) << "frame " << phase.number;
    EXPECT_EQ(vt.At(3, 10).bg, blue_bg);
  }
  frame.number = 33;
  // Frame 33 lies in the same half as 32, so there is nothing to send.
  EXPECT_EQ(Paint(ColourDepth::kTrueColour, false), "");
}

TEST_F(PainterTest, TheTerminalCursorFollowsTheTextCursor) {
  struct Case {
    const char* label;
    std::uint8_t start, end;
    std::uint16_t offset;
    bool visible;
    int style;  // DECSCUSR: 1 blinking block, 3 blinking underline
  };
  const Case cases[] = {
      {"underline", 0x0D, 0x0E, 0, true, 3},
      {"moved", 0x0D, 0x0E, 24 * kColumns + 79, true, 3},
      {"full block", 0x00, 0x0F, 300, true, 1},
      {"hidden by bit 5", 0x2D, 0x0E, 300, false, 0},
      {"start past end", 0x0F, 0x0E, 300, false, 0},
      {"off the screen", 0x0D, 0x0E, 2000, false, 0},
      {"back", 0x0D, 0x0E, 81, true, 3},
  };
  for (const Case& c : cases) {
    frame.cursor_start = c.start, frame.cursor_end = c.end, frame.cursor_offset = c.offset;
    // Drawing this cell carries the terminal's cursor to the top left, so the painter has to put
    // it back on the text cursor afterwards.
    SetCell(frame, 0, 0, static_cast<std::uint8_t>('a' + frame.number), 0x07);  // something to draw each time
    Paint();
    ++frame.number;
    ExpectShows(frame);
    EXPECT_EQ(vt.cursor_visible, c.visible) << c.label;
    if (c.visible) {
      EXPECT_EQ(vt.cursor_style, c.style) << c.label;
    }
  }
}

TEST_F(PainterTest, InvalidateRedrawsEverythingOverWhateverWasThere) {
  Paint();
  vt.Replay("\x1b[0m\x1b[2J\x1b[1;1Hsomeone else's text");
  // The frame itself has not changed, so without this call the painter would go by its memory of
  // the first paint and send nothing.
  painter(ColourDepth::kTrueColour).Invalidate();
  Paint();
  ExpectShows(frame);
}

TEST_F(PainterTest, RandomChangesAlwaysLeaveTheTerminalShowingTheFrame) {
  // Damage tracking with runs, written-through gaps, the last column and
  // colour changes, over a seeded stream of edits.
  std::mt19937 rng(437);
  for (const ColourDepth depth : {ColourDepth::kTrueColour, ColourDepth::kXterm256}) {
    SetUp();
    vt = VirtualTerminal{};
    // The fixture's painter() would keep the first depth, so each depth gets a painter of its own
    // to go with the fresh terminal.
    std::optional<ScreenPainter> painter_for_depth;
    painter_for_depth.emplace(depth);
    for (int step = 0; step < 300; ++step) {
      const int edits = static_cast<int>(rng() % 40);
      for (int e = 0; e < edits; ++e) {
        const int cell = static_cast<int>(rng() % (kColumns * kRows));
        // Runs of 1 to 6 cells, cut off at the end of the screen. New attributes use all eight
        // bits, so some cells blink and turn with the frame number without being edited.
        const int run = 1 + static_cast<int>(rng() % 6);
        for (int k = cell; k < std::min(cell + run, kColumns * kRows); ++k) {
          frame.text[k * 2] = static_cast<std::uint8_t>(rng());
          if (rng() % 2) frame.text[k * 2 + 1] = static_cast<std::uint8_t>(rng());
        }
      }
      if (rng() % 10 == 0) SetDac(frame, static_cast<int>(rng() % 64), rng() % 64, rng() % 64, rng() % 64);
      frame.cursor_start = rng() % 3 == 0 ? 0x0D : 0x2D;
      frame.cursor_offset = static_cast<std::uint16_t>(rng() % 2000);
      frame.picture_changed = true;
      ++frame.picture_version;
      std::string out;
      painter_for_depth->Paint(frame, out);
      vt.Replay(out);
      ExpectShows(frame, depth);
      if (HasFailure()) return;
      ++frame.number;
    }
  }
}

TEST(ColourFallback, NearestXterm256Entries) {
  struct Case {
    int r, g, b, index;
  };
  // The cube starts at 16 and counts 36, 6 and 1 per step of red, green and blue: 95, 135, 175 is
  // steps 1, 2, 3, so 16 + 36 + 12 + 3 = 67. Greys start at 232: 128 is 8 + 10 * 12, entry 244.
  // White is the cube's 231, as the greys end at 238.
  const Case cases[] = {
      {0, 0, 0, 16},      {255, 255, 255, 231}, {255, 0, 0, 196},  {0, 0, 170, 19},
      {95, 135, 175, 67}, {128, 128, 128, 244}, {8, 8, 8, 232},    {238, 238, 238, 255},
      {170, 85, 0, 130},  {85, 255, 255, 87},   {20, 20, 24, 233},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NearestXterm256(static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                              static_cast<std::uint8_t>(c.b)),
              c.index)
        << c.r << "," << c.g << "," << c.b;
  }
}

// Null and an empty string count as saying nothing, and an unknown word such as "yes" is no
// promise of true colour either.
TEST(ColourFallback, TrueColourOnlyWhenTheTerminalSaysSo) {
  EXPECT_EQ(ColourDepthOf("truecolor"), ColourDepth::kTrueColour);
  EXPECT_EQ(ColourDepthOf("24bit"), ColourDepth::kTrueColour);
  EXPECT_EQ(ColourDepthOf(nullptr), ColourDepth::kXterm256);
  EXPECT_EQ(ColourDepthOf(""), ColourDepth::kXterm256);
  EXPECT_EQ(ColourDepthOf("yes"), ColourDepth::kXterm256);
}

TEST_F(PainterTest, In256ColoursAFadeStepBelowTheCubesResolutionSendsNothing) {
  Paint(ColourDepth::kXterm256);
  ExpectShows(frame, ColourDepth::kXterm256);
  // DAC 63 and 62 both land on the cube's top level.
  for (int entry = 0; entry < 64; ++entry) SetDac(frame, entry, 63, 63, 63);
  Paint(ColourDepth::kXterm256);
  // Level 62 shows as 251, nearer to the cube's 255 than to the brightest grey, 238, so every cell
  // stays at 231.
  for (int entry = 0; entry < 64; ++entry) SetDac(frame, entry, 62, 62, 62);
  EXPECT_EQ(Paint(ColourDepth::kXterm256), "");
  ExpectShows(frame, ColourDepth::kXterm256);
  // Column 1, because cell 0 holds character 0, a blank whose foreground need not be up to date.
  EXPECT_EQ(vt.At(0, 1).fg, 231u);
}

// xterm's 256-colour palette past the 16 system colours, as xterm defines
// it: a 6x6x6 cube of levels 0 and 55 + 40 n, then 24 greys 8 + 10 n.
std::array<int, 3> XtermColour(int index) {
  if (index >= 232) {
    const int grey = 8 + 10 * (index - 232);
    return {grey, grey, grey};
  }
  // Holds for 16 to 255 only. Index 67 is 51 past the cube's start: 51 / 36 = 1, 51 / 6 % 6 = 2
  // and 51 % 6 = 3, giving 95, 135, 175.
  const int i = index - 16;
  auto level = [](int n) { return n == 0 ? 0 : 55 + 40 * n; };
  return {level(i / 36), level(i / 6 % 6), level(i % 6)};
}

int DistanceToXterm(int index, const std::array<int, 3>& rgb) {
  const std::array<int, 3> x = XtermColour(index);
  return (x[0] - rgb[0]) * (x[0] - rgb[0]) + (x[1] - rgb[1]) * (x[1] - rgb[1]) +
         (x[2] - rgb[2]) * (x[2] - rgb[2]);
}

// Sets text colour c's DAC entry (through the attribute controller's
// standard palette); full blocks in colours 0-15 on row 0, blanks on 0-7 on row 1.
void ShowSixteenColours(FrameCapture& frame, const std::array<std::array<int, 3>, 16>& dac) {
  constexpr int kDacEntry[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  for (int c = 0; c < 16; ++c) {
    SetDac(frame, kDacEntry[c], dac[c][0], dac[c][1], dac[c][2]);
    SetCell(frame, c, 0, 0xDB, static_cast<std::uint8_t>(c));
    // Bit 7 of the attribute means blinking, not a bright background, so only colours 0 to 7 can
    // be shown this way.
    if (c < 8) SetCell(frame, c, 1, ' ', static_cast<std::uint8_t>(c << 4));
  }
}

TEST_F(PainterTest, In256ColoursTheSixteenTextColoursAreTheirNearestXtermEntries) {
  // The EGA colours as 6-bit DAC values, and the xterm entries that show them.
  struct Case {
    const char* name;
    std::array<int, 3> dac;
    TerminalColour index;
  };
  // Brown becomes 170, 85, 0 in eight bits, nearest to the cube's 175, 95, 0 at 130. Light grey,
  // 170, lies nearer to grey 248, which is 168, than to the cube's 175.
  const Case cases[16] = {
      {"black", {0, 0, 0}, 16},          {"blue", {0, 0, 42}, 19},
      {"green", {0, 42, 0}, 34},         {"cyan", {0, 42, 42}, 37},
      {"red", {42, 0, 0}, 124},          {"magenta", {42, 0, 42}, 127},
      {"brown", {42, 21, 0}, 130},       {"light grey", {42, 42, 42}, 248},
      {"dark grey", {21, 21, 21}, 240},  {"light blue", {21, 21, 63}, 63},
      {"light green", {21, 63, 21}, 83}, {"light cyan", {21, 63, 63}, 87},
      {"light red", {63, 21, 21}, 203},  {"light magenta", {63, 21, 63}, 207},
      {"yellow", {63, 63, 21}, 227},     {"white", {63, 63, 63}, 231},
  };
  std::array<std::array<int, 3>, 16> dac;
  for (int c = 0; c < 16; ++c) dac[c] = cases[c].dac;
  ShowSixteenColours(frame, dac);
  Paint(ColourDepth::kXterm256);
  ExpectShows(frame, ColourDepth::kXterm256);
  for (int c = 0; c < 16; ++c) {
    EXPECT_EQ(vt.At(0, c).fg, cases[c].index) << cases[c].name;
    if (c < 8) {
      EXPECT_EQ(vt.At(1, c).bg, cases[c].index) << cases[c].name << " as background";
    }
  }
}

TEST_F(PainterTest, In256ColoursEveryDacLevelShowsAsANearestXtermEntry) {
  // Ramps of every 6-bit level: grey, each primary, and two mixtures.
  const std::array<std::array<int, 3>, 6> directions{
      {{1, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}}};
  for (const auto& direction : directions) {
    // A screen shows sixteen colours, so each ramp of 64 levels takes four paints.
    for (int first = 0; first < 64; first += 16) {
      std::array<std::array<int, 3>, 16> dac;
      for (int c = 0; c < 16; ++c) {
        for (int k = 0; k < 3; ++k) dac[c][k] = direction[k] * (first + c);
      }
      ShowSixteenColours(frame, dac);
      Paint(ColourDepth::kXterm256);
      for (int c = 0; c < 16; ++c) {
        std::array<int, 3> rgb;
        for (int k = 0; k < 3; ++k) rgb[k] = (dac[c][k] * 255 + 31) / 63;  // as the DAC shows a 6-bit level
        int nearest = INT32_MAX;
        for (int index = 16; index < 256; ++index) nearest = std::min(nearest, DistanceToXterm(index, rgb));
        const auto shown = static_cast<int>(vt.At(0, c).fg);
        ASSERT_GE(shown, 16) << "the 16 system colours differ from terminal to terminal";
        ASSERT_LT(shown, 256);
        // Distances are compared, not indices, since two entries can be equally near. The ASSERTs
        // come first because DistanceToXterm has a meaning only for 16 to 255.
        EXPECT_EQ(DistanceToXterm(shown, rgb), nearest)
            << "DAC " << dac[c][0] << "," << dac[c][1] << "," << dac[c][2] << " shown as xterm " << shown;
      }
    }
  }
}

TEST(LeaveSequence, ResetsColoursAndShowsTheCursorWhereItIsToldWithoutScrolling) {
  struct Case {
    const char* label;
    std::optional<TerminalPosition> at;
    int row, column;
  };
  const Case cases[] = {
      {"start of the last row", TerminalPosition{24, 0}, 24, 0},
      {"where the program left its cursor", TerminalPosition{3, 7}, 3, 7},
      {"nowhere in particular: stays", std::nullopt, 2, 3},
  };
  for (const Case& c : cases) {
    VirtualTerminal vt;
    // Sets up what has to be undone: a foreground colour, a hidden cursor and a block shape. The
    // position counts from 1, so the x lands in row 2, column 2 counted from 0 and leaves the
    // cursor at column 3, where the last case expects it to stay.
    vt.Replay("\x1b[38;2;1;2;3m\x1b[?25l\x1b[1 q\x1b[3;3Hx");
    vt.Replay(LeaveSequence(c.at));
    EXPECT_TRUE(vt.cursor_visible) << c.label;
    EXPECT_EQ(vt.fg, VirtualTerminal::kDefault) << c.label;
    EXPECT_EQ(vt.bg, VirtualTerminal::kDefault) << c.label;
    EXPECT_EQ(vt.cursor_style, 0) << c.label;
    EXPECT_EQ(vt.row, c.row) << c.label;
    EXPECT_EQ(vt.column, c.column) << c.label;
    // Going to the last row must not push the picture up, and the x has to survive, so the
    // sequence may not clear the screen.
    EXPECT_EQ(vt.scrolled, 0) << c.label;
    EXPECT_EQ(vt.At(2, 2).glyph, U'x') << c.label;
  }
}

TEST_F(PainterTest, InALargerTerminalThePictureSitsAtItsOriginAndTheRestStaysBlank) {
  vt = VirtualTerminal(120, 40);
  // This centres the picture: (40 - 25) / 2 is 7 rows down and (120 - 80) / 2 is 20 columns in.
  painter(ColourDepth::kTrueColour).SetOrigin(TerminalPosition{7, 20});
  frame.cursor_start = 0x0D, frame.cursor_offset = 24 * kColumns + 79;
  Paint();
  SetCell(frame, 79, 24, 'Q', 0x1F);  // the last cell, where a terminal of 80 columns would wrap
  SetCell(frame, 0, 0, 'P', 0x1F);
  // This update has just two cells to send, at opposite corners, so it checks that the cursor
  // moves of a small update take in the origin, not only those of the full draw.
  Paint();
  const TerminalPicture want = PictureOfFrame(frame, ColourDepth::kTrueColour, CharactersOfFont(frame.font));
  for (int r = 0; r < 40; ++r) {
    for (int c = 0; c < 120; ++c) {
      const bool inside = r >= 7 && r < 7 + kRows && c >= 20 && c < 20 + kColumns;
      const VirtualTerminal::Cell& got = vt.At(r, c);
      if (!inside) {
        ASSERT_EQ(got.glyph, U' ') << c << "," << r;
        continue;
      }
      const TerminalCell& cell = want.cells[(r - 7) * kColumns + (c - 20)];
      ASSERT_TRUE(cell.LooksLike(TerminalCell{got.glyph, got.fg, got.bg})) << c << "," << r;
    }
  }
  EXPECT_EQ(vt.At(7 + 24, 20 + 79).glyph, U'Q');
  // The text cursor stands on the picture's last cell; drawing there moves the terminal's cursor
  // on, so it has to be brought back.
  EXPECT_EQ(vt.row, 7 + 24);
  EXPECT_EQ(vt.column, 20 + 79);
  EXPECT_EQ(vt.scrolled, 0);
}

}  // namespace
}  // namespace zepa
