/*
 * Builds captured text screens by hand, turns them into RGBA pixels with RenderFrame or into runs
 * of equal pixels with RenderLineRuns, and checks the result at chosen points. Frames start from
 * BlankFrame, Put stamps text into them, and PixelAt reads back what TextRgb predicts. A fixture
 * screen is also compared with PNG pictures kept on disk; a missing one is written and the test
 * fails. The run test takes RenderFrame's picture as its truth, so it relies on the pixel tests
 * before it. The last tests cover the PNG writer that the golden pictures are made with.
 */
#include "platform/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rom_font.h"
#include "tests/png_file.h"
#include "tools/png_writer.h"

namespace zepa {
namespace {

// The sixteen text colours of a mode 3 screen, red, green, blue 0..63.
constexpr std::uint8_t kTextColours[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};

struct Rgb {
  std::uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

// The braces widen each byte to int; streamed as it is, a uint8_t would print as a character.
std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "rgb(" << int{c.r} << "," << int{c.g} << "," << int{c.b} << ")";
}

// Expected colours pass through DacTo8Bit just as rendered ones should, so brown {42, 21, 0} is
// expected as 170, 85, 0. A mistake in that scaling would cancel out here;
// DacValuesScaleToEightBits pins it to literal numbers.
Rgb TextRgb(int colour) {
  const auto& c = kTextColours[colour];
  return {DacTo8Bit(c[0]), DacTo8Bit(c[1]), DacTo8Bit(c[2])};
}

// A blank screen (light grey on black) with the ROM font and the text colours in the DAC.
FrameCapture BlankFrame() {
  FrameCapture frame;
  for (std::size_t i = 0; i < frame.text.size(); i += 2) frame.text[i] = ' ', frame.text[i + 1] = 0x07;
  std::copy(content::kRomFont.begin(), content::kRomFont.end(), frame.font.begin());
  for (int colour = 0; colour < 16; ++colour) {
    // The sixteen colours do not lie side by side in the DAC: colour 6 goes to entry 20, which is
    // bytes 60 to 62. Loading entries 0 to 15 instead would leave brown and the bright colours
    // unset.
    const int entry = TextColourToDacIndex(colour);
    std::copy(kTextColours[colour], kTextColours[colour] + 3, frame.dac.begin() + entry * 3);
  }
  frame.cursor_start = 0x20;  // hidden
  return frame;
}

// Columns and rows count from 0 and nothing is clipped, so the text has to fit its row. Column 2
// of row 1 is cell 82, with its character at byte 164 and its attribute at 165.
void Put(FrameCapture& frame, int column, int row, std::string_view cp437, std::uint8_t attribute) {
  for (const char ch : cp437) {
    const int cell = (row * kColumns + column++) * 2;
    frame.text[cell] = static_cast<std::uint8_t>(ch);
    frame.text[cell + 1] = attribute;
  }
}

Rgb PixelAt(const std::vector<std::uint8_t>& rgba, int x, int y) {
  const std::size_t i = (static_cast<std::size_t>(y) * kPictureWidth + x) * 4;
  EXPECT_EQ(rgba[i + 3], 255) << "alpha at " << x << "," << y;
  return {rgba[i], rgba[i + 1], rgba[i + 2]};
}

// Level 63 has to reach 255, where a plain shift by two would stop at 252. The last case passes
// 127, whose low six bits are 63.
TEST(Renderer, DacValuesScaleToEightBits) {
  const std::pair<int, int> cases[] = {
      {0, 0},    {1, 4},    {21, 85},  {32, 130},
      {42, 170}, {62, 251}, {63, 255}, {64 + 63, 255}};  // bits above the sixth are dropped
  for (const auto& [v6, v8] : cases) EXPECT_EQ(DacTo8Bit(static_cast<std::uint8_t>(v6)), v8) << v6;
}

TEST(Renderer, TextColoursUseTheMode3AttributePalette) {
  const int expected[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  for (int colour = 0; colour < 16; ++colour) EXPECT_EQ(TextColourToDacIndex(colour), expected[colour]);
}

// A font whose glyph rows are all set shows exactly where the ninth column copies the eighth.
TEST(Renderer, NinthColumnRepeatsOnlyForLineDrawingCharacters) {
  // The pairs straddle the edges of the repeating range 0xC0 to 0xDF, with 0xBF and 0xE0 just
  // outside. The vertical bar 0xB3 draws lines too, yet lies outside and gets plain background in
  // its ninth column.
  const std::pair<std::uint8_t, bool> cases[] = {
      {0xBF, false}, {0xC0, true},  {0xC4, true}, {0xC5, true}, {0xDF, true},
      {0xE0, false}, {0xB3, false}, {0xDB, true}, {'A', false}, {0x00, false},
  };
  FrameCapture frame = BlankFrame();
  frame.font.fill(0xFF);
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    Put(frame, i, 0, std::string(1, static_cast<char>(cases[i].first)), 0x1E);  // yellow on blue
  }
  const auto rgba = RenderFrame(frame);
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    SCOPED_TRACE(testing::Message() << "character " << std::hex << int{cases[i].first});
    // Cells are nine pixels wide: i * 9 + 7 is the eighth column, lit for every character by the
    // filled font, and i * 9 + 8 is the ninth.
    EXPECT_EQ(PixelAt(rgba, i * 9 + 7, 5), TextRgb(14));
    EXPECT_EQ(PixelAt(rgba, i * 9 + 8, 5), cases[i].second ? TextRgb(14) : TextRgb(1));
  }
}

TEST(Renderer, BlinkingCellsShowOnlyBackgroundInTheOffHalf) {
  // A glyph shows while number / 16 is even: 1008 / 16 is 63, so hidden, and 1024 / 16 is 64, so
  // shown.
  const std::pair<std::uint64_t, bool> cases[] = {{0, true},  {15, true},  {16, false},   {31, false},
                                                  {32, true}, {48, false}, {1008, false}, {1024, true}};
  FrameCapture frame = BlankFrame();
  frame.font.fill(0xFF);
  Put(frame, 0, 0, "\xDB", 0xCE);  // blinking yellow on red
  Put(frame, 1, 0, "\xDB", 0x4E);  // the same, steady
  for (const auto& [number, glyph_shown] : cases) {
    SCOPED_TRACE(testing::Message() << "frame " << number);
    frame.number = number;
    const auto rgba = RenderFrame(frame);
    EXPECT_EQ(PixelAt(rgba, 3, 3), glyph_shown ? TextRgb(14) : TextRgb(4));
    EXPECT_EQ(PixelAt(rgba, 8, 3), glyph_shown ? TextRgb(14) : TextRgb(4));
    EXPECT_EQ(PixelAt(rgba, 9 + 3, 3), TextRgb(14));
  }
}

struct CursorCase {
  const char* what;
  std::uint8_t start, end;
  std::uint16_t offset;
  std::uint64_t number;
  int first_line, last_line;  // first > last: no cursor
};

TEST(Renderer, CursorCoversItsScanLinesInTheForegroundColour) {
  // Offset 81 is column 1 of row 1, the cell that Put fills, and 2000 is the first cell past 80 x
  // 25. Only the low five bits give a scan line: 14 in 0xCE, 15 in 0xEF. The cursor turns every
  // eight frames, twice as fast as blinking text, so frame 8 is off and 16 on again.
  const CursorCase cases[] = {
      {"underline", 0x0E, 0x0F, 81, 0, 14, 15},
      {"block", 0x00, 0x0F, 81, 0, 0, 15},
      {"skew bits above the line number ignored", 0xCE, 0xEF, 81, 0, 14, 15},
      {"end past the cell clipped", 0x0C, 0x1F, 81, 0, 12, 15},
      {"hidden by bit 5", 0x2E, 0x0F, 81, 0, 1, 0},
      {"start after end", 0x0F, 0x0E, 81, 0, 1, 0},
      {"off half of the cursor blink", 0x0E, 0x0F, 81, 8, 1, 0},
      {"on again", 0x0E, 0x0F, 81, 16, 14, 15},
      {"offset past the screen", 0x0E, 0x0F, 2000, 0, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FrameCapture frame = BlankFrame();
    Put(frame, 1, 1, " ", 0x2D);  // light magenta on green, blank glyph
    frame.cursor_start = c.start;
    frame.cursor_end = c.end;
    frame.cursor_offset = c.offset;
    frame.number = c.number;
    const auto rgba = RenderFrame(frame);
    for (int line = 0; line < 16; ++line) {
      const bool on = line >= c.first_line && line <= c.last_line;
      for (const int x : {0, 4, 8}) {
        EXPECT_EQ(PixelAt(rgba, 9 + x, 16 + line), on ? TextRgb(13) : TextRgb(2))
            << "line " << line << " x " << x;
      }
    }
    // Neighbours never show it.
    EXPECT_EQ(PixelAt(rgba, 18, 31), TextRgb(0));
    EXPECT_EQ(PixelAt(rgba, 9, 47), TextRgb(0));
  }
}

// A raster effect that rewrites DAC entry 0 in every horizontal blank.
TEST(Renderer, EveryLineUsesTheDacAsItStoodAtItsStart) {
  FrameCapture frame = BlankFrame();
  for (std::uint16_t line = 1; line < kPictureHeight; ++line) {
    frame.dac_writes.push_back({line, 0, static_cast<std::uint8_t>(line % 64),
                                static_cast<std::uint8_t>((line / 64) * 9),
                                static_cast<std::uint8_t>(63 - line % 64)});
  }
  const auto rgba = RenderFrame(frame);
  for (int y = 0; y < kPictureHeight; ++y) {
    const Rgb expected =
        y == 0 ? TextRgb(0) : Rgb{DacTo8Bit(y % 64), DacTo8Bit((y / 64) * 9), DacTo8Bit(63 - y % 64)};
    for (const int x : {0, 359, 719}) ASSERT_EQ(PixelAt(rgba, x, y), expected) << "line " << y;
  }
}

TEST(Renderer, DacWritesReachOnlyTheColoursThatShowTheirEntry) {
  FrameCapture frame = BlankFrame();
  frame.font.fill(0xFF);
  Put(frame, 0, 0, "\xDB\xDB", 0x06);  // brown, shown through entry 20
  Put(frame, 2, 0, "\xDB", 0x0F);      // white, entry 63
  frame.dac_writes = {{0, 6, 63, 0, 0}, {0, 100, 63, 63, 63}, {8, 20, 0, 63, 0}, {8, 63, 0, 0, 63}};
  const auto rgba = RenderFrame(frame);
  EXPECT_EQ(PixelAt(rgba, 0, 7), TextRgb(6));
  EXPECT_EQ(PixelAt(rgba, 0, 8), (Rgb{0, 255, 0}));
  EXPECT_EQ(PixelAt(rgba, 18, 7), TextRgb(15));
  EXPECT_EQ(PixelAt(rgba, 18, 8), (Rgb{0, 0, 255}));
}

// --- Golden pictures -------------------------------------------------------

std::string GoldenPath(const std::string& name) {
  return std::string(ZEPA_SOURCE_DIR) + "/tests/golden/" + name;
}

// Returns an empty vector and sets error when the file cannot be read or has another size. The
// size check lets ExpectMatchesGolden use one offset for both pictures.
std::vector<std::uint8_t> ReadPng(const std::string& path, std::string& error) {
  std::optional<test::RgbaImage> image = test::ReadPngRgba(path, &error);
  if (!image) return {};
  if (image->width != kPictureWidth || image->height != kPictureHeight) {
    error = "golden picture is " + std::to_string(image->width) + "x" + std::to_string(image->height);
    return {};
  }
  return std::move(image->rgba);
}

// Compares with tests/golden/NAME; a missing golden file is written from this
// picture, and the test fails so that someone looks at it before committing.
void ExpectMatchesGolden(const std::vector<std::uint8_t>& rgba, const std::string& name) {
  const std::string path = GoldenPath(name);
  if (!std::filesystem::exists(path)) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const auto error = WritePng(path, rgba.data(), kPictureWidth, kPictureHeight);
    // FAIL leaves only this function, so the new file is not compared with the picture it was just
    // made from, and the caller goes on to its next golden; one run can write them both.
    FAIL() << "golden picture " << path << " was missing; "
           << error.value_or("written now: look at it, then commit it");
  }
  std::string error;
  const auto golden = ReadPng(path, error);
  ASSERT_FALSE(golden.empty()) << path << ": " << error;
  int differing = 0, first_x = -1, first_y = -1;
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    // Every differing pixel is counted, but its place is noted only while the count is still 0.
    // Byte 2884 is pixel 721, that is x 1, y 1.
    if (std::memcmp(&rgba[i], &golden[i], 4) != 0 && differing++ == 0) {
      first_x = static_cast<int>(i / 4 % kPictureWidth), first_y = static_cast<int>(i / 4 / kPictureWidth);
    }
  }
  EXPECT_EQ(differing, 0) << "pixels differ from " << path << ", the first at " << first_x << "," << first_y;
}

// A few words in several colours, a frame of line-drawing characters with a
// cross and a vertical bar, blinking cells and an underline cursor.
FrameCapture FixtureScreen() {
  FrameCapture frame = BlankFrame();
  Put(frame, 2, 1, "ZEPA", 0x0F);
  Put(frame, 7, 1, "text", 0x0B);
  Put(frame, 12, 1, "mode", 0x1E);
  Put(frame, 17, 1, "picture", 0x4F);
  Put(frame, 25, 1, "brown", 0x06);
  Put(frame, 31, 1, "grey", 0x78);
  Put(frame, 2, 3, "\xDA\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xBF", 0x03);
  Put(frame, 2, 4, "\xB3 one \xB3 two \xB3", 0x03);
  Put(frame, 2, 5, "\xC3\xC4\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xB4", 0x03);
  Put(frame, 2, 6, "\xB3\xB0\xB1\xB2\xDB\xDB\xB3\xDC\xDF\xDD\xDE\xFE\xB3", 0x0A);
  Put(frame, 2, 7, "\xC0\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xD9", 0x03);
  Put(frame, 2, 9, "BLINK", 0x8E);
  Put(frame, 8, 9, "alert", 0xCF);
  Put(frame, 2, 11, "Ready_ ", 0x07);
  frame.cursor_start = 0x0E;  // underline: scan lines 14 and 15
  frame.cursor_end = 0x0F;
  frame.cursor_offset = 11 * kColumns + 8;
  return frame;
}

// Text turns every 16 frames and the cursor every 8, so frame 16 starts the off half for text but
// an on half for the cursor. The two pictures therefore differ only in the cells of "BLINK" and
// "alert".
TEST(Renderer, FixtureScreenMatchesGoldenInBothBlinkPhases) {
  FrameCapture frame = FixtureScreen();
  frame.number = 0;  // blink on, cursor on
  ExpectMatchesGolden(RenderFrame(frame), "renderer_fixture_blink_on.png");
  frame.number = 16;  // blink off, cursor on
  ExpectMatchesGolden(RenderFrame(frame), "renderer_fixture_blink_off.png");
}

// Runs are only another spelling of the pixels: expanded, every line of every
// kind of screen reads as the picture does, and no two neighbours repeat a pixel.
TEST(Renderer, LineRunsSpellTheSamePixelsAsThePicture) {
  struct Case {
    const char* what;
    FrameCapture frame;
  };
  std::vector<Case> cases = {{"a blank screen", BlankFrame()},
                             {"the fixture, blink on", FixtureScreen()},
                             {"the fixture, blink off", FixtureScreen()}};
  cases[2].frame.number = 16;
  Case raster{"every glyph and attribute under per-line DAC writes", BlankFrame()};
  // 7 and 13 are odd, so over 2000 cells the products modulo 256 pass through all 256 characters
  // and all 256 attributes, blinking ones included.
  for (std::size_t cell = 0; cell < raster.frame.text.size() / 2; ++cell) {
    raster.frame.text[cell * 2] = static_cast<std::uint8_t>(cell * 7);
    raster.frame.text[cell * 2 + 1] = static_cast<std::uint8_t>(cell * 13 + 5);
  }
  for (std::uint16_t line = 1; line < kPictureHeight; line += 3) {
    raster.frame.dac_writes.push_back(
        {line, static_cast<std::uint8_t>(line % 2 ? 0 : 7), static_cast<std::uint8_t>(line & 63), 0, 0});
  }
  raster.frame.cursor_start = 0x00;  // a block cursor, all sixteen lines
  raster.frame.cursor_end = 0x0F;
  raster.frame.cursor_offset = 24 * kColumns + 79;
  cases.push_back(raster);
  LineSet every_other;
  for (int line = 0; line < kPictureHeight; line += 2) every_other.set(line);
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> picture = RenderFrame(c.frame);
    std::vector<std::uint8_t> spelled(picture.size(), 0);
    std::vector<int> lines_seen;
    // A run starts where the one before it ended and stops short of its own end, so x carries over
    // from run to run and together they have to fill the line.
    RenderLineRuns(c.frame, every_other, [&](int line, std::span<const PixelRun> runs) {
      lines_seen.push_back(line);
      int x = 0;
      for (std::size_t i = 0; i < runs.size(); ++i) {
        if (i > 0) {
          EXPECT_NE(runs[i].rgba, runs[i - 1].rgba) << c.what << ", line " << line << ": runs not joined";
        }
        EXPECT_GT(runs[i].end, x) << c.what << ", line " << line;
        // The second bound keeps a run with too large an end from writing into the next line of
        // spelled, or past its last one.
        for (; x < runs[i].end && x < kPictureWidth; ++x) {
          std::memcpy(&spelled[(static_cast<std::size_t>(line) * kPictureWidth + x) * 4], &runs[i].rgba, 4);
        }
      }
      EXPECT_EQ(x, kPictureWidth) << c.what << ", line " << line;
    });
    ASSERT_EQ(lines_seen.size(), 200u) << c.what;
    EXPECT_EQ(lines_seen.front(), 0);
    EXPECT_EQ(lines_seen.back(), 398);
    // Lines that were not asked for are still zero in spelled, so only the even ones are compared.
    for (int line = 0; line < kPictureHeight; line += 2) {
      const std::size_t at = static_cast<std::size_t>(line) * kPictureWidth * 4;
      EXPECT_EQ(std::memcmp(&spelled[at], &picture[at], kPictureWidth * 4), 0) << c.what << ", line " << line;
    }
  }
}

TEST(PngWriter, ReportsTheFileItCannotWrite) {
  const std::vector<std::uint8_t> rgba(4 * 4 * 4, 255);
  const std::string path = std::string(ZEPA_BINARY_DIR) + "/no-such-directory/picture.png";
  const std::string error = WritePng(path, rgba.data(), 4, 4).value_or("no error");
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
  EXPECT_TRUE(WritePng(std::string(ZEPA_BINARY_DIR) + "/empty.png", rgba.data(), 0, 4).has_value());
}

// ReadPng returns an empty vector on failure, so an unreadable file fails the comparison too and
// prints its error. The golden test depends on this round trip for the pictures it writes itself.
TEST(PngWriter, WrittenPictureReadsBackUnchanged) {
  FrameCapture frame = FixtureScreen();
  const auto rgba = RenderFrame(frame);
  const std::string path = std::string(ZEPA_BINARY_DIR) + "/renderer_test_round_trip.png";
  ASSERT_EQ(WritePng(path, rgba.data(), kPictureWidth, kPictureHeight), std::nullopt);
  std::string error;
  EXPECT_EQ(ReadPng(path, error), rgba) << error;
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace zepa
