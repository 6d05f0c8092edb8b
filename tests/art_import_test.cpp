// Pictures drawn elsewhere as the pack's content: screenc compiles XBin,
// binary text and ANSI files as screens and refuses broken ones with the
// byte at fault; fontc takes an XBin's font, as a font or as a sheet, and
// the characters a sheet names. Every stored screen exported by the pack
// and compiled again gives the same bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "host/headless/art_export.h"
#include "platform/rom_font.h"
#include "platform/sauce.h"
#include "platform/xbin.h"
#include "reader/content/reader_content.h"
#include "tests/test_support.h"

namespace zepa {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Runs the built tools on files in a temporary directory. File names are relative both here and on
// the command lines, so test and tool must share a current directory.
class ArtImport : public test::InTempDir {
 protected:
  ArtImport() : InTempDir("zepa-art-import-") {}

  static void Write(const fs::path& path, std::string_view bytes) {
    // Binary mode keeps CR LF as given, and the temporary stream closes with the statement, so the
    // file is complete before a tool opens it.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static test::RunResult Tool(const std::string& arguments) {
    // A hung tool is killed after 20 seconds. Error output joins standard output because the tests
    // look for messages there. The arguments go in unquoted, so file names must hold no spaces.
    return test::RunCommand("timeout 20 " + std::string(ZEPA_BINARY_DIR) + "/tools/" + arguments + " 2>&1");
  }
  test::RunResult Screenc(const std::string& name, std::string_view bytes) {
    Write(name, bytes);
    return Tool("screenc " + name + " out.bin");
  }
  static std::string RomFontPath() { return std::string(ZEPA_BINARY_DIR) + "/platform/rom_font.bin"; }
};

std::string StoredScreen(const std::string& relative) {
  return test::ReadFile(std::string(ZEPA_BINARY_DIR) + "/" + relative);
}

// The screens the programs store, as the build compiled them (the intro
// before it is crunched).
const std::vector<std::string> kStoredScreens = {
    "reader/content/screens/intro.bin", "reader/content/screens/contents.bin",
    "reader/content/screens/frame.bin", "reader/content/screens/exit.bin",
    "appgen/content/menu.bin",          "appgen/content/form.bin",
    "appgen/content/mail.bin",          "appgen/content/farewell.bin"};

// The copy has no bound of its own: the screen may hold no more bytes than the frame's text, which
// the caller asserts first.
FrameCapture FrameShowing(const std::string& screen) {
  FrameCapture frame;
  std::copy(screen.begin(), screen.end(), frame.text.begin());
  std::copy(content::kMagazineFont.begin(), content::kMagazineFont.end(), frame.font.begin());
  return frame;
}

TEST_F(ArtImport, EveryStoredScreenExportedAndCompiledAgainIsTheSameBytes) {
  const std::vector<std::pair<ArtKind, std::string>> kinds = {
      {ArtKind::kXBin, "art.xb"}, {ArtKind::kBinaryText, "art.bin"}, {ArtKind::kAnsi, "art.ans"}};
  for (const std::string& stored : kStoredScreens) {
    const std::string screen = StoredScreen(stored);
    ASSERT_EQ(screen.size(), 4000u) << stored;
    for (const auto& [kind, name] : kinds) {
      Write(name, ExportArt(FrameShowing(screen), kind, ArtCredits{"round trip"}, GlyphCharacters{}));
      const test::RunResult run = Tool("screenc " + name + " out.bin");
      // The name out.bin is reused by each run, so the exit code must be checked before its
      // contents count as this run's result.
      ASSERT_EQ(run.exit_code, 0) << stored << " as " << name << ": " << run.output;
      EXPECT_TRUE(test::ReadFile("out.bin") == screen) << stored << " as " << name;
    }
  }
}

TEST_F(ArtImport, AnAnsiFileAsAnEditorSavesItIsAScreen) {
  // Rows ended by CR LF, a full row that wraps by itself, colours by SGR, and
  // a SAUCE record with a comment and no size.
  std::string art = "\x1b[0;1;33;44mZEPA\x1b[0m\r\n" + std::string(80, '\xdb') + "\x1b[5;31mX\r\n";
  // The record is laid out by hand: character data at 94, ANSi file type at 95, width 80 at 96,
  // one comment line at 104. The size at 90-93 stays zero.
  std::string record(128, '\0');
  record.replace(0, 7, "SAUCE00");
  record[94] = 1, record[95] = 1, record[96] = 80, record[104] = 1;
  // The literal is split because a hex escape takes every hex digit after it, so the C of COMNT
  // would join 1a. One comment line is 64 bytes and stands before the record.
  art +=
      "\x1a"
      "COMNT"s +
      std::string(64, ' ') + record;
  const test::RunResult run = Screenc("drawn.ANS", art);
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const std::string screen = test::ReadFile("out.bin");
  ASSERT_EQ(screen.size(), 4000u);
  // SGR 33 is VGA colour 6, bold adds 8 and SGR 44 is background 1, which gives attribute 0x1E.
  EXPECT_EQ(screen.substr(0, 8),
            "Z\x1e"
            "E\x1e"
            "P\x1e"
            "A\x1e"s);
  EXPECT_EQ(screen.substr(8, 2), " \x07"s);
  // A row is 160 bytes, so this is row 1. Its 80 characters have no line end after them, yet X
  // must land at 320, with no blank row between.
  EXPECT_EQ(screen.substr(160, 2), "\xdb\x07"s);
  EXPECT_EQ(screen.substr(320, 2), "X\x84"s);  // red, blinking
  EXPECT_EQ(screen.substr(3998, 2), " \x07"s);
}

// Gives the 11-byte header. Only the low bytes of width and height are filled in, so both must
// stay below 256; the font height is fixed at 16.
std::string Header(int width, int height, int flags) {
  return "XBIN\x1a"s + static_cast<char>(width) + '\0' + static_cast<char>(height) + '\0' + '\x10' +
         static_cast<char>(flags);
}

std::string WithSauce(std::string content, SauceDataType type, int file_type = 0, int width = 0) {
  SauceRecord record;
  record.data_type = type;
  record.file_type = static_cast<std::uint8_t>(file_type);
  record.tinfo1 = static_cast<std::uint16_t>(width);
  AppendSauce(content, record);
  return content;
}

struct BadFile {
  const char* name;
  std::string file_name;
  std::string bytes;
  const char* message;  // "byte N: ..." at least this
};
void PrintTo(const BadFile& c, std::ostream* out) { *out << c.name; }

class ArtImportFaults : public ArtImport, public testing::WithParamInterface<BadFile> {};

TEST_P(ArtImportFaults, AreRefusedWithTheByteAndNoOutput) {
  // An older output is planted so that the last check proves a refusal removes it, not merely that
  // nothing was written.
  Write("out.bin", "stale");
  const test::RunResult run = Screenc(GetParam().file_name, GetParam().bytes);
  EXPECT_EQ(run.exit_code, 1) << run.output;
  EXPECT_NE(run.output.find(GetParam().file_name + ": " + GetParam().message), std::string::npos)
      << run.output;
  EXPECT_FALSE(fs::exists("out.bin"));
}

const std::string kScreen(4000, '\x07');

// The offsets follow from the layouts. An XBin header is 11 bytes, so 3000 cell bytes end at 3011.
// A row is 160 bytes: 3999 bytes hold 24 whole rows, ending at 3840, and 4160 make 26. A SAUCE
// record starts one byte past the content, after 0x1A: behind 4000 bytes its data type is at 4001
// + 94 = 4095, and behind ZEPA its width is at 5 + 96 = 101.
INSTANTIATE_TEST_SUITE_P(
    Files, ArtImportFaults,
    testing::Values(
        BadFile{"xbin_of_another_size", "a.xb", Header(40, 25, 0) + std::string(2000, '\x07'), "byte 5: "},
        BadFile{"xbin_cut_short", "a.xb", Header(80, 25, 0) + std::string(3000, '\x07'),
                "byte 3011: file ends"},
        BadFile{"bin_not_whole_rows", "a.bin", std::string(3999, '\x07'), "byte 3840: 3999 bytes"},
        BadFile{"bin_of_more_rows", "a.bin", std::string(4160, '\x07'), "byte 0: picture of 80x26"},
        BadFile{"sauce_says_ansi_for_a_bin", "a.bin", WithSauce(kScreen, SauceDataType::kCharacter, 1, 80),
                "byte 4095: SAUCE record says the file is character"},
        BadFile{"sauce_gives_another_width", "a.ans", WithSauce("ZEPA", SauceDataType::kCharacter, 1, 132),
                "byte 101: SAUCE record says 132 columns"},
        BadFile{"sauce_lies_about_the_size", "a.xb",
                [] {
                  std::string file = WithSauce(Header(80, 25, 0) + kScreen, SauceDataType::kXBin);
                  // The content is 11 + 4000 = 4011 bytes, so the record starts at 4012. A low
                  // size byte of 1 cannot match 4011, whose low byte is 0xAB.
                  file[4012 + 90] = 1;  // the record's size field
                  return file;
                }(),
                "byte 4102: SAUCE record says the content is"},
        BadFile{"ansi_past_the_last_row", "a.ans", std::string(2000, 'x') + "!", "byte 2000: "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ArtImport, FontcTakesAnXBinsFontAsAFontAndAsASheet) {
  TextArt art;
  art.cells.assign(4000, 7);
  art.font.assign(content::kMagazineFont.begin(), content::kMagazineFont.end());
  Write("font.xb", EncodeXBin(art));
  test::RunResult run = Tool("fontc font.xb " + RomFontPath() + " font.bin");
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const std::string magazine(content::kMagazineFont.begin(), content::kMagazineFont.end());
  EXPECT_TRUE(test::ReadFile("font.bin") == magazine);

  // The second route goes through a text sheet and back, and must lose no pixel of the font taken
  // directly above.
  run = Tool("fontc --sheet font.xb " + RomFontPath() + " sheet.txt");
  ASSERT_EQ(run.exit_code, 0) << run.output;
  run = Tool("fontc sheet.txt " + RomFontPath() + " again.bin");
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_TRUE(test::ReadFile("again.bin") == magazine);

  // The refusal points at byte 10, the flags that end the header, since that is where an XBin
  // declares its font.
  TextArt nofont;
  nofont.cells.assign(4000, 7);
  Write("nofont.xb", EncodeXBin(nofont));
  run = Tool("fontc nofont.xb " + RomFontPath() + " font.bin");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.output.find("nofont.xb: byte 10: the XBin holds no font"), std::string::npos) << run.output;
}

// Reads little-endian 32-bit values and drops an incomplete last group. Each byte is made unsigned
// first, as a signed char 0xC4 would spread ones into the higher bytes; the top byte is widened to
// 32 unsigned bits before its shift. The bytes C4 00 00 00 give U+00C4.
std::u32string NamesIn(const std::string& bytes) {
  std::u32string names;
  for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) {
    names += static_cast<char32_t>(static_cast<std::uint8_t>(bytes[i]) |
                                   static_cast<std::uint8_t>(bytes[i + 1]) << 8 |
                                   static_cast<std::uint8_t>(bytes[i + 2]) << 16 |
                                   static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i + 3])) << 24);
  }
  return names;
}

TEST_F(ArtImport, FontcWritesTheCharactersASheetNames) {
  const std::string rows = [] {
    std::string r;
    for (int i = 0; i < 16; ++i) r += "#.......\n";
    return r;
  }();
  // All four glyphs have the same pixels, so only the header lines differ: a name followed by a
  // remark, a lone quote, a name of two UTF-8 bytes that must become one character, and a closing
  // quote with letters right behind it. Code 67 is left out and must read as zero.
  Write("sheet.txt", "glyph 0xC1 \"M\" logo M\n" + rows + "glyph 34 \"\n" + rows + "glyph 65 \"Ä\"\n" + rows +
                         "glyph 66 \"B\"ee: no name\n" + rows);
  const test::RunResult run = Tool("fontc sheet.txt " + RomFontPath() + " font.bin --names names.bin");
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const std::u32string names = NamesIn(test::ReadFile("names.bin"));
  ASSERT_EQ(names.size(), 256u);
  EXPECT_EQ(names[0xC1], U'M');
  EXPECT_EQ(names[65], U'Ä');
  EXPECT_EQ(names[34], 0u) << "a lone quote is a comment";
  EXPECT_EQ(names[66], 0u) << "a quoted character must stand alone";
  EXPECT_EQ(names[67], 0u);

  Write("bad.txt", "glyph 65 \"\t\"\n" + rows);
  const test::RunResult bad = Tool("fontc bad.txt " + RomFontPath() + " font.bin --names names.bin");
  EXPECT_EQ(bad.exit_code, 1);
  EXPECT_NE(bad.output.find("bad.txt:1: glyph name is a control character"), std::string::npos) << bad.output;
}

}  // namespace
}  // namespace zepa
