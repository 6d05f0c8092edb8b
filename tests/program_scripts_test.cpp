// The programs as a user of zepa-run sees them: key scripts run by the
// built zepa-run, judged by the files it writes (the attributes dump, the
// recording), not by the units inside.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "tests/png_file.h"
#include "tests/test_support.h"

namespace zepa {
namespace {

std::string ScratchDir() {
  return ::testing::TempDir() + "zepa-scripts-" + std::to_string(getpid()) + "-" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// The rows of an attributes dump: 80 hex attributes each.
std::vector<std::string> AttrRows(const std::string& dump) {
  std::vector<std::string> rows;
  std::istringstream lines(dump);
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  return rows;
}

// The foreground of the cell at column x, row y (from 1) of a dump.
int Foreground(const std::vector<std::string>& rows, int x, int y) {
  return std::stoi(rows.at(y - 1).substr(2 * (x - 1), 2), nullptr, 16) & 15;
}

TEST(ReaderScript, TheContentsBarStopsAtTheFirstAndLastEntries) {
  // The nine entries stand on rows 3-11 from column 61, blue, the one under
  // the bar light cyan.
  struct Case {
    const char* keys;
    int bar_row;
  };
  const Case cases[] = {
      {"", 3},
      {"key Up x1\n", 3},
      {"key Down x3\n", 6},
      {"key Down x12\n", 11},
      {"key Down x12\nkey Up x1\n", 10},
  };
  for (const Case& c : cases) {
    const std::string dir = ScratchDir();
    const test::ZepaRunResult run =
        test::RunZepaRunIn(dir, "zepamag", std::string("idle\nkey Space\nidle\n") + c.keys + "attrs a.txt\n");
    ASSERT_EQ(run.code, 125) << run.out << run.err;  // stopped at a key wait
    const std::vector<std::string> rows = AttrRows(test::ReadFile(dir + "/a.txt"));
    ASSERT_EQ(rows.size(), 25u) << c.keys;
    for (int row = 3; row <= 11; ++row) {
      EXPECT_EQ(Foreground(rows, 61, row), row == c.bar_row ? 11 : 1)
          << "after '" << c.keys << "', row " << row;
    }
  }
}

std::uint32_t LittleEndian(const std::string& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(bytes.at(at + i));
  return value;
}

TEST(ReaderScript, TheRecordingLastsAsLongAsTheRunOnAnyPlayer) {
  // A player takes a recording's length from its data size and byte rate:
  // both together must give the machine time the run took.
  const std::string dir = ScratchDir();
  const test::ZepaRunResult run =
      test::RunZepaRunIn(dir, "--wav m.wav zepamag", "idle\nkey Space\nwait 2000\nkey Esc\nend\n");
  ASSERT_EQ(run.code, 0) << run.out << run.err;
  const std::string ended = run.out.substr(run.out.rfind("exit 0 at "));
  const double run_seconds = std::stod(ended.substr(10)) / 1000;
  const std::string wav = test::ReadFile(dir + "/m.wav");
  ASSERT_GE(wav.size(), 44u);
  ASSERT_EQ(wav.substr(36, 4), "data");
  const std::uint32_t rate = LittleEndian(wav, 24, 4), byte_rate = LittleEndian(wav, 28, 4);
  const std::uint32_t frame_bytes = LittleEndian(wav, 32, 2), data_bytes = LittleEndian(wav, 40, 4);
  EXPECT_EQ(rate, 48000u);
  EXPECT_EQ(byte_rate, rate * frame_bytes) << "bytes a second";
  ASSERT_GT(byte_rate, 0u);
  EXPECT_NEAR(static_cast<double>(data_bytes) / byte_rate, run_seconds, 0.001);
  EXPECT_GT(run_seconds, 2.0);
}

TEST(GeneratorScript, TheFieldCursorBlinksInTheShapeOfItsMode) {
  // The personal form's first field has the cursor at column 37, row 14: an
  // underline on the cell's lines 13 and 14 while inserting, a block of
  // lines 0 to 14 once Ins switches to overwriting. Four pictures a third
  // of a blink period apart show it on and off.
  struct Case {
    const char* mode;
    const char* keys;
    int first_line, last_line;
  };
  const Case cases[] = {{"inserting", "", 13, 14}, {"overwriting", "key Ins x1\n", 0, 14}};
  for (const Case& c : cases) {
    const std::string dir = ScratchDir();
    std::string script = std::string("idle\nkey Space\nidle\nkey Esc\nidle\n") + c.keys;
    for (int k = 0; k < 4; ++k) script += "wait 120\npng p" + std::to_string(k) + ".png\n";
    const test::ZepaRunResult run = test::RunZepaRunIn(dir, "zepaapp", script);
    ASSERT_EQ(run.code, 125) << run.out << run.err;
    int shown = 0, hidden = 0;
    for (int k = 0; k < 4; ++k) {
      const auto picture = test::ReadPngRgba(dir + "/p" + std::to_string(k) + ".png");
      ASSERT_TRUE(picture) << c.mode << ", picture " << k;
      // A line of the cursor's cell is lit where it differs from the same
      // line of the blank field cell beside it.
      auto lit = [&](int line) {
        const int y = 13 * 16 + line;
        const std::uint8_t* at = &picture->rgba[4 * (y * picture->width + 36 * 9 + 4)];
        const std::uint8_t* beside = at + 4 * 9;
        return at[0] != beside[0] || at[1] != beside[1] || at[2] != beside[2];
      };
      int lit_lines = 0;
      for (int line = 0; line < 16; ++line) lit_lines += lit(line);
      if (lit_lines == 0) {
        ++hidden;
        continue;
      }
      ++shown;
      for (int line = 0; line < 16; ++line) {
        EXPECT_EQ(lit(line), line >= c.first_line && line <= c.last_line)
            << c.mode << ", picture " << k << ", line " << line;
      }
    }
    EXPECT_GT(shown, 0) << c.mode << ": the cursor never showed";
    EXPECT_GT(hidden, 0) << c.mode << ": the cursor never blinked off";
  }
}

}  // namespace
}  // namespace zepa
