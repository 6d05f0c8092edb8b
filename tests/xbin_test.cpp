// XBin files: hand-made files of each run kind and header part decoded,
// faults refused at their byte, and pictures through the encoder and back.
#include "platform/xbin.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace zepa {
namespace {

using namespace std::string_literals;

// Builds the 11 bytes that open an XBin file: five of identifier, then width and height low byte
// first, the font height and the flags. An 80-wide picture gives 0x50 0x00. Each size must fit 16
// bits, as higher bits are dropped. The offsets expected further down count from the start of
// these bytes, so the first byte after the header is at 11.
std::string Header(int width, int height, int font_height, int flags) {
  std::string h = "XBIN\x1a"s;
  h += static_cast<char>(width & 0xFF);
  h += static_cast<char>(width >> 8);
  h += static_cast<char>(height & 0xFF);
  h += static_cast<char>(height >> 8);
  h += static_cast<char>(font_height);
  h += static_cast<char>(flags);
  return h;
}

// Turns the cell bytes into a string so they compare directly with literals, character and
// attribute alternating.
std::string Cells(const TextArt& art) { return std::string(art.cells.begin(), art.cells.end()); }

struct RunCase {
  // Also becomes the suffix of the test's name, so it must be unique and hold just letters, digits
  // and underscores.
  const char* name;
  std::string data;   // after a 4x2 header with the compress flag
  std::string cells;  // character, attribute pairs expected
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of RunCase;
// a case is then printed by its name.
void PrintTo(const RunCase& c, std::ostream* out) { *out << c.name; }

class XBinRuns : public testing::TestWithParam<RunCase> {};

TEST_P(XBinRuns, DecodeRowByRow) {
  // Flag 0x04 alone means that no palette or font stands between the header and the runs.
  const TextArt art = DecodeXBin(Header(4, 2, 16, 0x04) + GetParam().data);
  EXPECT_EQ(art.width, 4);
  EXPECT_EQ(art.height, 2);
  EXPECT_EQ(Cells(art), GetParam().cells);
}

// A run byte holds the kind in its top two bits and the cell count less one in the low six: 0x43
// is kind 1 (one character, then an attribute per cell) for 4 cells. Literals are split after a
// hex escape because letters such as A to F would be read as more of its digits. The s suffix
// keeps the zero byte that starts "mixed", where a plain literal would end.
INSTANTIATE_TEST_SUITE_P(Kinds, XBinRuns,
                         testing::Values(RunCase{"pairs",
                                                 "\x03"
                                                 "AaBbCcDd"
                                                 "\x03"
                                                 "EeFfGgHh"s,
                                                 "AaBbCcDdEeFfGgHh"},
                                         RunCase{"character",
                                                 "\x43"
                                                 "Aabcd"
                                                 "\x43"
                                                 "Befgh"s,
                                                 "AaAbAcAdBeBfBgBh"},
                                         RunCase{"attribute",
                                                 "\x83"
                                                 "aABCD"
                                                 "\x83"
                                                 "bEFGH"s,
                                                 "AaBaCaDaEbFbGbHb"},
                                         RunCase{"both",
                                                 "\xC3"
                                                 "Aa"
                                                 "\xC1"
                                                 "Bb"
                                                 "\x01"
                                                 "CcDd"s,
                                                 "AaAaAaAaBbBbCcDd"},
                                         RunCase{"mixed",
                                                 "\x00"
                                                 "Zz"
                                                 "\xC2"
                                                 "Aa"
                                                 "\xC3"
                                                 "  "s,
                                                 "ZzAaAaAa        "}),
                         [](const auto& info) { return std::string(info.param.name); });

// The parts must follow the header in this order: 48 palette bytes, 256 glyphs of 8 bytes, then
// the cells. The palette runs from 10 to 57, within six bits and different at each index, so a
// shifted read would show.
TEST(XBin, HeaderPaletteAndFontAreRead) {
  std::string palette(48, '\0');
  for (int i = 0; i < 48; ++i) palette[i] = static_cast<char>(i + 10);
  std::string font(256 * 8, '\0');
  // Marks one row, the fourth of glyph 65, at byte 523 of the font.
  font[65 * 8 + 3] = '\x7e';
  const TextArt art = DecodeXBin(Header(1, 1, 8, 0x01 | 0x02 | 0x08) + palette + font + "Q\x1f"s);
  ASSERT_TRUE(art.palette);
  EXPECT_EQ((*art.palette)[0], 10);
  EXPECT_EQ((*art.palette)[47], 57);
  EXPECT_EQ(art.font_height, 8);
  ASSERT_EQ(art.font.size(), 256u * 8);
  EXPECT_EQ(art.font[65 * 8 + 3], 0x7e);
  EXPECT_TRUE(art.non_blink);
  EXPECT_EQ(Cells(art), "Q\x1f");
}

struct FaultCase {
  const char* name;
  std::string file;
  // Counted from the start of the file, header included. For data that is cut short it is the
  // file's length.
  std::size_t offset;
  const char* message_part;
};
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class XBinFaults : public testing::TestWithParam<FaultCase> {};

TEST_P(XBinFaults, AreRefusedAtTheirByte) {
  try {
    DecodeXBin(GetParam().file);
    // Without this, a file that decoded without an error would pass the test.
    FAIL() << "decoded";
  } catch (const ArtError& error) {
    EXPECT_EQ(error.offset, GetParam().offset) << error.message;
    EXPECT_NE(error.message.find(GetParam().message_part), std::string::npos) << error.message;
  }
}

// Where a part is cut short the offset is the end of the file: 11 + 20 = 31 for the palette. Where
// a value is wrong it is that value's place: the 0x40 after seven good palette bytes is at 11 + 7
// = 18. A run too long for its row is reported at its run byte: 0xC4 asks for 5 cells in a row of
// 4, at 11.
INSTANTIATE_TEST_SUITE_P(
    Files, XBinFaults,
    testing::Values(FaultCase{"no_id", "XBIM\x1a\x01\x00\x01\x00\x10\x00Aa"s, 0, "XBIN"},
                    FaultCase{"short_header", "XBIN\x1a\x50\x00"s, 7, "header"},
                    FaultCase{"no_cells", Header(0, 25, 16, 0), 5, "no cells"},
                    FaultCase{"palette_cut", Header(1, 1, 16, 1) + std::string(20, '\0'), 31, "palette"},
                    FaultCase{
                        "palette_past_six_bits",
                        Header(1, 1, 16, 1) + std::string(7, '\0') + "\x40" + std::string(40, '\0') + "Aa",
                        18, "6 bits"},
                    FaultCase{"font_height_zero", Header(1, 1, 0, 2) + "Aa", 9, "font height"},
                    FaultCase{"font_cut", Header(1, 1, 16, 2) + std::string(4000, '\0'), 4011, "font"},
                    FaultCase{"cells_cut", Header(80, 25, 16, 0) + std::string(3999, ' '), 4010, "cells"},
                    FaultCase{"bytes_after", Header(1, 1, 16, 0) + "AaXX", 13, "2 bytes after"},
                    FaultCase{"run_past_row",
                              Header(4, 2, 16, 4) + "\xC4"
                                                    "Aa"s,
                              11, "row's end"},
                    FaultCase{"run_cut",
                              Header(4, 1, 16, 4) + "\x03"
                                                    "AaBb"s,
                              16, "ends inside"},
                    // 65535 x 65535 cells promised by a few bytes: refused before any memory is taken.
                    FaultCase{"huge_promise",
                              Header(65535, 65535, 16, 4) + "\xFF"
                                                            "Aa"s,
                              14, "promises"}),
    [](const auto& info) { return std::string(info.param.name); });

// The cells must number width * height * 2 bytes, 4000 for 80x25. The picture has no palette or
// font unless the caller adds them.
TextArt Picture(int width, int height, std::vector<std::uint8_t> cells) {
  TextArt art;
  art.width = width;
  art.height = height;
  art.cells = std::move(cells);
  return art;
}

TEST(XBin, EncodedPicturesDecodeToThemselves) {
  std::vector<std::uint8_t> varied;
  for (int i = 0; i < 80 * 25; ++i) {
    // Stretches of each kind of run and of none, longer than one run holds.
    const int stretch = i / 97 % 4;
    // Bit 0 of the stretch holds the character still and bit 1 the attribute, so stretches 0 to 3
    // give neither, character, attribute and both. Cell 300 is in stretch 300 / 97 % 4 = 3.
    // Stretches of 97 cells pass the 64 a run can hold and, not matching the 80 columns, change
    // kind at different places in the rows.
    varied.push_back(static_cast<std::uint8_t>(stretch & 1 ? 'x' : i * 7));
    varied.push_back(static_cast<std::uint8_t>(stretch & 2 ? 0x1e : i * 13));
  }
  TextArt with_all = Picture(80, 25, varied);
  // The optional must hold a value before the loop writes through it.
  with_all.palette.emplace();
  for (int i = 0; i < 48; ++i) (*with_all.palette)[i] = static_cast<std::uint8_t>(i);
  // 4096 bytes make 256 glyphs of 16 rows.
  with_all.font.assign(4096, 0x5a);
  const std::vector<TextArt> pictures = {Picture(80, 25, std::vector<std::uint8_t>(4000, 0x20)), with_all,
                                         Picture(3, 1, {1, 2, 3, 4, 5, 6})};
  for (const TextArt& art : pictures) {
    // The hand-made files above fix how the decoder reads the format, so a match here holds the
    // encoder to the same reading.
    const TextArt back = DecodeXBin(EncodeXBin(art));
    EXPECT_EQ(back.width, art.width);
    EXPECT_EQ(back.height, art.height);
    EXPECT_EQ(back.cells, art.cells);
    EXPECT_EQ(back.palette, art.palette);
    EXPECT_EQ(back.font, art.font);
  }
}

// The file comes to 161 bytes, against 4011 with the cells stored plainly. Runs stop at the row's
// end, so the 25 equal rows are not joined.
TEST(XBin, ABlankScreenCompressesToARunPerRow) {
  const std::string file = EncodeXBin(Picture(80, 25, std::vector<std::uint8_t>(4000, 0x07)));
  // 11 header bytes, then per row: a run of 64 and one of 16, each a count and a pair.
  EXPECT_EQ(file.size(), 11u + 25 * 6);
  // Byte 10 is the flags. The compress bit has to be set, or a reader would take the run bytes for
  // cells.
  EXPECT_EQ(file[10] & 0x04, 0x04);
}

}  // namespace
}  // namespace zepa
