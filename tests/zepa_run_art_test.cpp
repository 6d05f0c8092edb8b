// zepa-run's art commands as a user runs them: what they write is what the
// screen shows (the same cells as `bin`, the same attributes as `attrs`),
// they change nothing else a script writes, a file that cannot be written
// ends the run, and docs/artpack.sh makes a whole art pack of 8.3 names.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>

#include "platform/sauce.h"
#include "platform/text_art.h"
#include "tests/test_support.h"

namespace zepa {
namespace {

namespace fs = std::filesystem;

constexpr const char* kToFramedPage = "idle\nkey Enter\nidle\nkey Enter\nidle\n";

std::string Dir(const std::string& name) { return test::ScratchRoot() + name; }

TEST(ZepaRunArt, ExportsShowTheScreenAndChangeNothingElse) {
  const std::string plain =
      std::string(kToFramedPage) + "screen s.txt\nattrs a.txt\nkey Esc\nidle\nkey Esc\nend\n";
  const std::string with_art =
      std::string(kToFramedPage) +
      "xbin page.xb\ntitle ZEPA Mag #06 june news\nans page.ans\nans-utf8 "
      "page8.ans\nbin page.bin\nscreen s.txt\nattrs a.txt\nkey Esc\nidle\nkey Esc\nend\n";
  const test::ZepaRunResult before = test::RunZepaRunIn(Dir("plain"), "zepamag", plain);
  const test::ZepaRunResult after = test::RunZepaRunIn(Dir("art"), "zepamag", with_art);
  ASSERT_EQ(after.code, 0) << after.err;
  EXPECT_EQ(after.out, before.out);
  EXPECT_EQ(after.err, "");
  EXPECT_EQ(test::ReadFile(Dir("art") + "/s.txt"), test::ReadFile(Dir("plain") + "/s.txt"));
  const std::string attrs = test::ReadFile(Dir("art") + "/a.txt");
  EXPECT_EQ(attrs, test::ReadFile(Dir("plain") + "/a.txt"));

  const TextArt bin = ReadArtFile(test::ReadFile(Dir("art") + "/page.bin"), ArtFormat::kBinaryText);
  const TextArt xbin = ReadArtFile(test::ReadFile(Dir("art") + "/page.xb"), ArtFormat::kXBin);
  const TextArt ansi = ReadArtFile(test::ReadFile(Dir("art") + "/page.ans"), ArtFormat::kAnsi);
  EXPECT_EQ(xbin.cells, bin.cells);
  EXPECT_EQ(ansi.cells, bin.cells);
  // The attribute bytes are the screen's own, as `attrs` writes them.
  std::ostringstream hex;
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      hex << std::hex << static_cast<int>(bin.cells[2 * (row * 80 + column) + 1] >> 4)
          << static_cast<int>(bin.cells[2 * (row * 80 + column) + 1] & 15);
    }
    hex << "\n";
  }
  EXPECT_EQ(hex.str(), attrs);
  // The title line names the files after it; before it, the program's name.
  EXPECT_EQ(SplitSauce(test::ReadFile(Dir("art") + "/page.xb")).record->title, "zepamag");
  EXPECT_EQ(SplitSauce(test::ReadFile(Dir("art") + "/page.ans")).record->title, "ZEPA Mag #06 june news");
  // For a terminal, the header's logo is the magazine's name.
  const std::string utf8 = test::ReadFile(Dir("art") + "/page8.ans");
  EXPECT_NE(utf8.find("»=Z=MAG♦«"), std::string::npos);
  fs::remove_all(Dir("plain"));
  fs::remove_all(Dir("art"));
}

TEST(ZepaRunArt, AFileThatCannotBeWrittenEndsTheRun) {
  for (const char* command : {"xbin", "ans", "ans-utf8", "bin"}) {
    const test::ZepaRunResult run =
        test::RunZepaRunIn(Dir("bad"), "zepamag", std::string("idle\n") + command + " no/such/dir/x\nend\n");
    EXPECT_EQ(run.code, 125) << command;
    EXPECT_NE(run.err.find("no/such/dir/x"), std::string::npos) << command << ": " << run.err;
  }
  const test::ZepaRunResult missing = test::RunZepaRunIn(Dir("bad"), "zepamag", "xbin\n");
  EXPECT_EQ(missing.code, 125);
  EXPECT_NE(missing.err.find("'xbin' needs a file name"), std::string::npos) << missing.err;
  fs::remove_all(Dir("bad"));
}

TEST(ZepaRunArt, TheArtPackHoldsEveryScreenUnderShortNames) {
  const std::string dir = Dir("pack");
  const test::RunResult made =
      test::RunCommand("ZEPA_RUN=" + std::string(ZEPA_BINARY_DIR) + "/host/zepa-run timeout 120 " +
                       std::string(ZEPA_SOURCE_DIR) + "/docs/artpack.sh " + dir + " 2>&1");
  ASSERT_EQ(made.exit_code, 0) << made.output;
  const std::regex short_name("[A-Z0-9_-]{1,8}(\\.[A-Z0-9]{1,3})?");
  int xbins = 0;
  for (const std::string& name : test::Entries(dir)) {
    EXPECT_TRUE(std::regex_match(name, short_name)) << name;
    if (!name.ends_with(".XB")) continue;
    ++xbins;
    const std::string file = test::ReadFile(dir + "/" + name);
    const TextArt art = ReadArtFile(file, ArtFormat::kXBin);
    EXPECT_EQ(art.font.size(), 4096u) << name;
    EXPECT_TRUE(art.palette) << name;
    EXPECT_FALSE(SplitSauce(file).record->title.empty()) << name;
  }
  // Intro, contents, frame, seven pages, exit; logo, menu, four forms, mail, farewell.
  EXPECT_EQ(xbins, 11 + 8);
  std::istringstream diz(test::ReadFile(dir + "/FILE_ID.DIZ"));
  int lines = 0;
  for (std::string line; std::getline(diz, line); ++lines) EXPECT_LE(line.size(), 45u) << line;
  EXPECT_GT(lines, 0);
  EXPECT_LE(lines, 10);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace zepa
