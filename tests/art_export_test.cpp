// A frame as text-art files: each kind's SAUCE record says what viewers
// need, the XBin carries the frame's font and its 16 text colours, and the
// cells come back from every kind as the screen held them.
#include "host/headless/art_export.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/ansi_art.h"
#include "platform/binary_text.h"
#include "platform/sauce.h"
#include "platform/text_art.h"
#include "platform/xbin.h"

namespace zepa {
namespace {

// Builds a full 80x25 screen whose bytes vary by position, so that a shifted, swapped or dropped
// cell shows up as a difference.
FrameCapture SampleFrame() {
  FrameCapture frame;
  for (int cell = 0; cell < 2000; ++cell) {
    // Codes run from 32 to 231, which keeps control characters such as ESC and CR off the screen;
    // an ANSI stream gives those a meaning of their own.
    frame.text[2 * cell] = static_cast<std::uint8_t>(32 + cell % 200);
    // The cast wraps at 256, and 7 shares no factor with 256, so the 2000 cells go through every
    // attribute value. Cell 37, for one, gets 259 - 256 = 3.
    frame.text[2 * cell + 1] = static_cast<std::uint8_t>(cell * 7);  // blink bits among them
  }
  for (std::size_t i = 0; i < frame.font.size(); ++i) frame.font[i] = static_cast<std::uint8_t>(i * 31);
  for (std::size_t i = 0; i < frame.dac.size(); ++i) frame.dac[i] = static_cast<std::uint8_t>(i % 64);
  return frame;
}

ArtCredits Credits() { return ArtCredits{"the contents", "Vellum", "ZEPA", "19960601"}; }

struct SauceCase {
  const char* name;
  ArtKind kind;
  int data_type, file_type, tinfo1, tinfo2, tflags;
  const char* font_name;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SauceCase. Failures then show the case's name rather than raw bytes.
void PrintTo(const SauceCase& c, std::ostream* out) { *out << c.name; }

class ArtExportSauce : public testing::TestWithParam<SauceCase> {};

TEST_P(ArtExportSauce, SaysWhatAViewerNeeds) {
  const SauceCase& c = GetParam();
  const std::string file = ExportArt(SampleFrame(), c.kind, Credits(), GlyphCharacters{});
  const SaucedFile split = SplitSauce(file);
  // The lines below dereference the record, so a file without one must end the test here.
  ASSERT_TRUE(split.record);
  EXPECT_EQ(static_cast<int>(split.record->data_type), c.data_type);
  EXPECT_EQ(split.record->file_type, c.file_type);
  EXPECT_EQ(split.record->tinfo1, c.tinfo1);
  EXPECT_EQ(split.record->tinfo2, c.tinfo2);
  EXPECT_EQ(split.record->tflags, c.tflags);
  EXPECT_EQ(split.record->tinfos, c.font_name);
  EXPECT_EQ(split.record->title, "the contents");
  EXPECT_EQ(split.record->author, "Vellum");
  EXPECT_EQ(split.record->group, "ZEPA");
  EXPECT_EQ(split.record->date, "19960601");
  // The content handed back stops just before the end-of-file character 0x1A, which makes its size
  // the index of that byte.
  EXPECT_EQ(file[split.content.size()], '\x1a');
}

// 0x0C: a 9-dot font (bits 1-2 = 10) on a monitor's stretched pixels (bits 3-4 = 01); blink, not iCE.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ArtExportSauce,
    testing::Values(SauceCase{"xbin", ArtKind::kXBin, 6, 0, 0, 0, 0, ""},
                    SauceCase{"binary_text", ArtKind::kBinaryText, 5, 40, 0, 0, 0x0C, "IBM VGA"},
                    SauceCase{"ansi", ArtKind::kAnsi, 1, 1, 80, 25, 0x0C, "IBM VGA"},
                    SauceCase{"ansi_utf8", ArtKind::kAnsiUtf8, 1, 1, 80, 25, 0x0C, "IBM VGA"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ArtExport, EveryKindGivesBackTheScreensCells) {
  const FrameCapture frame = SampleFrame();
  const std::vector<std::uint8_t> cells(frame.text.begin(), frame.text.end());
  for (const auto& [kind, format] :
       {std::pair{ArtKind::kXBin, ArtFormat::kXBin}, std::pair{ArtKind::kBinaryText, ArtFormat::kBinaryText},
        std::pair{ArtKind::kAnsi, ArtFormat::kAnsi}}) {
    const TextArt art = ReadArtFile(ExportArt(frame, kind, Credits(), GlyphCharacters{}), format);
    EXPECT_EQ(art.cells, cells) << static_cast<int>(kind);
    // Equal attribute bytes alone do not settle bit 7: it must also be read as blink, not as a
    // bright background.
    EXPECT_FALSE(art.non_blink);
  }
}

TEST(ArtExport, XBinCarriesTheFontAndTheTextColoursOfTheDac) {
  FrameCapture frame = SampleFrame();
  // Colour 6 shows DAC entry 20 and colours 8-15 entries 56-63 under the
  // attribute palette text mode sets.
  frame.dac[20 * 3] = 42, frame.dac[20 * 3 + 1] = 21, frame.dac[20 * 3 + 2] = 0;
  frame.dac[63 * 3] = 63, frame.dac[63 * 3 + 1] = 62, frame.dac[63 * 3 + 2] = 61;
  frame.dac[1 * 3] = 0, frame.dac[1 * 3 + 1] = 0, frame.dac[1 * 3 + 2] = 33;
  const TextArt art =
      ReadArtFile(ExportArt(frame, ArtKind::kXBin, Credits(), GlyphCharacters{}), ArtFormat::kXBin);
  ASSERT_TRUE(art.palette);
  const auto& p = *art.palette;
  // Each colour takes three bytes, so palette bytes 18-20 are colour 6 and must hold DAC bytes
  // 60-62, which are entry 20. A straight copy of the first 16 entries would give 18, 19, 20 here,
  // the sample's values at those positions.
  EXPECT_EQ((std::array{p[18], p[19], p[20]}), (std::array<std::uint8_t, 3>{42, 21, 0}));
  EXPECT_EQ((std::array{p[45], p[46], p[47]}), (std::array<std::uint8_t, 3>{63, 62, 61}));
  EXPECT_EQ((std::array{p[3], p[4], p[5]}), (std::array<std::uint8_t, 3>{0, 0, 33}));
  EXPECT_EQ(art.font_height, 16);
  EXPECT_EQ(art.font, std::vector<std::uint8_t>(frame.font.begin(), frame.font.end()));
}

TEST(ArtExport, Utf8AnsiWritesEachCodeAsItsCharacter) {
  FrameCapture frame;
  for (int cell = 0; cell < 2000; ++cell) frame.text[2 * cell] = 'x', frame.text[2 * cell + 1] = 0x07;
  frame.text[0] = 0xC1;
  GlyphCharacters characters{};
  // Filling the table first makes a lookup under a wrong code show as a question mark.
  characters.fill(U'?');
  characters[0xC1] = U'M';
  // Even an ASCII code has to go through the table: x must come out as U+0436, the two bytes D0 B6
  // in UTF-8.
  characters['x'] = U'ж';
  const std::string file = ExportArt(frame, ArtKind::kAnsiUtf8, Credits(), characters);
  EXPECT_EQ(file.substr(0, 4), "\x1b[0m");
  EXPECT_EQ(file.substr(4, 5), "M\xd0\xb6\xd0\xb6");
}

}  // namespace
}  // namespace zepa
