// Which character the terminal prints for each glyph of a loaded font:
// shapes built here, then the magazine's own screens, painted through the
// terminal painter into a virtual terminal and held against the picture the
// window shows, cell by cell.
#include "host/terminal/glyph_characters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "host/headless/headless_session.h"
#include "host/programs.h"
#include "host/terminal/glyph_names.h"
#include "host/terminal/screen_painter.h"
#include "platform/cp437.h"
#include "platform/renderer.h"
#include "platform/rom_font.h"
#include "reader/content/reader_content.h"
#include "tests/test_support.h"
#include "tests/virtual_terminal.h"

namespace zepa {
namespace {

FontImage RomFont() {
  FontImage font{};
  std::copy(content::kRomFont.begin(), content::kRomFont.end(), font.begin());
  return font;
}

GlyphBits GlyphOf(const FontImage& font, int code) {
  GlyphBits bits{};
  std::copy_n(font.begin() + code * 16, 16, bits.begin());
  return bits;
}

void SetGlyph(FontImage& font, int code, const GlyphBits& bits) {
  std::copy(bits.begin(), bits.end(), font.begin() + code * 16);
}

// Rows as strings of '#' and '.', top first; rows not given stay clear.
GlyphBits Drawn(const std::vector<std::string>& rows) {
  GlyphBits bits{};
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      if (rows[r][c] == '#') bits[r] |= static_cast<std::uint8_t>(0x80 >> c);
    }
  }
  return bits;
}

std::string Utf8(char32_t c) {
  std::string s;
  AppendUtf8(s, c);
  return s;
}

bool IsLineOrBlock(char32_t c) { return c >= U'\u2500' && c <= U'\u259F'; }

TEST(GlyphCharacters, TheRomFontShowsEveryCodeAsItsOwnCharacter) {
  const GlyphCharacters characters = CharactersOfFont(RomFont());
  for (int code = 0; code < 256; ++code) {
    const char32_t standard = Cp437ToUnicode(static_cast<std::uint8_t>(code));
    const char32_t want = standard == U'\0' || standard == U'\u00A0' ? U' ' : standard;
    EXPECT_EQ(characters[code], want) << "code " << code;
  }
}

TEST(GlyphCharacters, EachRedrawnGlyphBecomesTheCharacterItLooksLike) {
  struct Case {
    const char* label;
    int code;
    std::vector<std::string> rows;
    char32_t want;
  };
  const std::string all = "########", none = "........";
  const Case cases[] = {
      {"a vertical bar in the code of plus-minus", 0xF1, std::vector<std::string>(16, "...##..."), U'│'},
      {"a line on row 7 in the code of pi", 0xE3, {none, none, none, none, none, none, none, all}, U'─'},
      {"the top half in the code of 'A'", 'A', std::vector<std::string>(8, all), U'▀'},
      {"the left half in the code of a double corner", 0xC9, std::vector<std::string>(16, "####...."), U'▌'},
      {"a full cell in the code of 'x'", 'x', std::vector<std::string>(16, all), U'█'},
      {"nothing in the code of 'x'", 'x', {}, U' '},
      {"a corner in the code of one half",
       0xAB,
       {none, none, none, none, none, none, none, "...#####", "...##...", "...##...", "...##...", "...##...",
        "...##...", "...##...", "...##...", "...##..."},
       U'┌'},
      {"a thick rule in the code of a double line",
       0xCD,
       {none, none, none, none, none, none, all, all, all},
       U'━'},
      {"a plinth in the code of the division sign", 0xF6, {all, all}, U'▔'},
      {"a short bar against the top edge", 0xF6, {".######.", ".######.", "..####.."}, U'▔'},
      {"a rounded corner in the code of one quarter",
       0xAC,
       {none, none, none, none, none, none, none, ".##.....", ".###....", "..###...", "...##...", "...##...",
        "...##...", "...##...", "...##...", "...##..."},
       U'╮'},
  };
  for (const Case& c : cases) {
    FontImage font = RomFont();
    SetGlyph(font, c.code, Drawn(c.rows));
    EXPECT_EQ(Utf8(CharactersOfFont(font)[c.code]), Utf8(c.want)) << c.label;
  }
}

TEST(GlyphCharacters, ARestyledLetterStaysThatLetter) {
  // The ROM's letters moved a column to the left or a row down, as another
  // face would place them, and a capital M narrowed by a column.
  FontImage font = RomFont();
  for (int code : {'A', 'M', 'e', 'g', '7', '&'}) {
    GlyphBits bits = GlyphOf(font, code);
    for (std::uint8_t& row : bits) row = static_cast<std::uint8_t>(row << 1);
    SetGlyph(font, code, bits);
  }
  for (int code : {'B', 'x', '3'}) {
    GlyphBits bits = GlyphOf(font, code);
    std::rotate(bits.rbegin(), bits.rbegin() + 1, bits.rend());
    SetGlyph(font, code, bits);
  }
  SetGlyph(font, 'W',
           Drawn({"........", "........", "##...##.", "##...##.", "##...##.", "##.#.##.", "##.#.##.",
                  "#######.", "###.###.", "##...##."}));
  const GlyphCharacters characters = CharactersOfFont(font);
  for (int code : {'A', 'M', 'e', 'g', '7', '&', 'B', 'x', '3', 'W', '~'}) {
    EXPECT_EQ(Utf8(characters[code]), Utf8(static_cast<char32_t>(code))) << static_cast<char>(code);
  }
}

TEST(GlyphCharacters, AFontIsMatchedOnceWhenItIsLoadedNotOnEveryFrame) {
  FontCharacterCache cache;
  FontImage magazine{};
  std::copy(content::kMagazineFont.begin(), content::kMagazineFont.end(), magazine.begin());
  const FontImage rom = RomFont();
  for (int frame = 0; frame < 5; ++frame) cache.For(magazine);
  EXPECT_EQ(cache.fonts_matched(), 1);
  // A list page in the standard font and back: both are remembered.
  cache.For(rom);
  EXPECT_EQ(cache.For(magazine)[0xF1], U'│');
  EXPECT_EQ(cache.For(rom)[0xF1], U'±');
  EXPECT_EQ(cache.fonts_matched(), 2);
}

// The picture the window shows for one cell: whether each of the glyph
// cell's 8x16 pixels (the ninth column aside) is in the foreground colour.
GlyphBits ForegroundOf(const std::vector<std::uint8_t>& rgba, int row, int column, TerminalColour fg) {
  GlyphBits bits{};
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      const std::size_t at = (static_cast<std::size_t>(row * 16 + y) * kPictureWidth + column * 9 + x) * 4;
      const TerminalColour pixel =
          static_cast<TerminalColour>(rgba[at] << 16 | rgba[at + 1] << 8 | rgba[at + 2]);
      if (pixel == fg) bits[y] |= static_cast<std::uint8_t>(0x80 >> x);
    }
  }
  return bits;
}

bool Pixel(const GlyphBits& bits, int y, int x) {
  return y >= 0 && y < 16 && x >= 0 && x < 8 && ((bits[y] >> (7 - x)) & 1);
}

int Ink(const GlyphBits& bits) {
  int n = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) n += Pixel(bits, y, x);
  }
  return n;
}

// The share of a's set pixels that have a set pixel of b at most one pixel away.
double ShareNear(const GlyphBits& a, const GlyphBits& b) {
  int set = 0, near = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      if (!Pixel(a, y, x)) continue;
      ++set;
      bool found = false;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) found = found || Pixel(b, y + dy, x + dx);
      }
      near += found;
    }
  }
  return set == 0 ? 1.0 : static_cast<double>(near) / set;
}

// The magazine at one of its screens, painted for a terminal.
struct Shown {
  FrameCapture frame;
  std::vector<std::uint8_t> picture;
  test::VirtualTerminal terminal;
};

Shown ShowOnTerminal(HeadlessSession& session) {
  session.Wait(100);  // a frame or two after the last change
  Shown shown{session.machine().LastFrame(), {}, test::VirtualTerminal()};
  shown.picture = RenderFrame(shown.frame);
  ScreenPainter painter(ColourDepth::kTrueColour);
  std::string bytes;
  painter.Paint(shown.frame, bytes);
  shown.terminal.Replay(bytes);
  return shown;
}

// The codes the magazine font draws frame pieces into.
constexpr int kPictureCodes[] = {171, 172, 227, 241, 246};

// The character the font's source names for the glyph a cell shows, or 0.
char32_t NamedCharacterOf(const FontImage& font, int code) {
  for (const NamedGlyph& glyph : NamedGlyphsOfThePack()) {
    if (glyph.code == code && GlyphOf(font, code) == glyph.bits) return glyph.character;
  }
  return 0;
}

// `pieces_shown`: whether the screen shows the magazine font's frame pieces and emblems.
void ExpectTerminalShowsThePicture(const Shown& shown, const char* screen, bool pieces_shown = true) {
  const FontImage rom = RomFont();
  int pieces = 0, letters = 0;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const int cell = row * kColumns + column;
      const int code = shown.frame.text[cell * 2];
      const test::VirtualTerminal::Cell& got = shown.terminal.At(row, column);
      const std::string where = std::string(screen) + " column " + std::to_string(column + 1) + " row " +
                                std::to_string(row + 1) + " code " + std::to_string(code) + " shows " +
                                Utf8(got.glyph);
      const bool redrawn = GlyphOf(shown.frame.font, code) != GlyphOf(rom, code);
      if (const char32_t named = NamedCharacterOf(shown.frame.font, code)) {
        // What the source says the glyph is; its shape is the font's own.
        EXPECT_EQ(Utf8(got.glyph), Utf8(named)) << where;
        continue;
      }
      if (pieces_shown &&
          std::find(std::begin(kPictureCodes), std::end(kPictureCodes), code) != std::end(kPictureCodes)) {
        ++pieces;
        EXPECT_TRUE(IsLineOrBlock(got.glyph)) << where;
      } else if (redrawn && code < 128 && std::isalnum(code)) {
        ++letters;
        EXPECT_EQ(got.glyph, static_cast<char32_t>(code)) << where;
      }
      if (got.fg == got.bg) continue;  // nothing of the glyph can be seen
      const GlyphBits seen = ForegroundOf(shown.picture, row, column, got.fg);
      const GlyphBits shape = ReferenceShapeOf(got.glyph);
      if (Ink(seen) == 0 || Ink(shape) == 0) {
        EXPECT_EQ(Ink(seen) == 0, Ink(shape) == 0) << where;
        continue;
      }
      // Dots too small to have a place of their own are left out.
      if (Ink(seen) < 8) continue;
      EXPECT_GE(ShareNear(seen, shape), 0.6) << where;
      EXPECT_GE(ShareNear(shape, seen), 0.6) << where;
    }
  }
  if (pieces_shown) {
    EXPECT_GT(pieces, 0) << screen;
  }
  EXPECT_GT(letters, 0) << screen;
}

TEST(GlyphCharacters, TheMagazinesFramesEmblemsAndLettersShowOnTheTerminalAsInTheWindow) {
  HeadlessSession reader(*ProgramByName("zepamag"));
  reader.Idle();
  reader.Press("Space");
  ExpectTerminalShowsThePicture(ShowOnTerminal(reader), "contents");
  reader.Press("Enter");
  const Shown page = ShowOnTerminal(reader);
  ExpectTerminalShowsThePicture(page, "framed page");
  // The header's logo at both ends reads as the magazine's name.
  std::string header;
  for (int column = 0; column < kColumns; ++column) header += Utf8(page.terminal.At(0, column).glyph);
  EXPECT_TRUE(header.starts_with("»=Z=MAG♦«")) << header;
  EXPECT_TRUE(header.ends_with("»=Z=MAG♦«")) << header;
}

TEST(GlyphCharacters, TheGeneratorsLettersShowOnTheTerminalAsInTheWindow) {
  const std::filesystem::path scratch = test::MakeTempDir("zepa-glyphs-");
  ASSERT_FALSE(scratch.empty());
  {
    test::CurrentDirectory in(scratch);
    HeadlessSession generator(*ProgramByName("zepaapp"));
    generator.Idle();
    ExpectTerminalShowsThePicture(ShowOnTerminal(generator), "start prompt", false);
    generator.Press("Enter");
    generator.Press("Esc");
    ExpectTerminalShowsThePicture(ShowOnTerminal(generator), "personal form", false);
  }
  std::filesystem::remove_all(scratch);
}

}  // namespace
}  // namespace zepa
