// The crunch encoder: every screen comes back as seen after decoding onto a
// cleared screen, in the layout the programs' pictures use, and bad input is
// refused with a message naming the place.
#include "effects/crunch_encoder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "effects/crunch.h"
#include "tests/test_support.h"

namespace zepa {
namespace {

using Screen = std::vector<std::uint8_t>;

// Blanks every cell of a page. Cells are byte pairs, character first and attribute second, hence
// the step of 2; the vector starts as zeros, so both bytes have to be set.
Screen ClearScreen(std::uint8_t attribute = 0x07) {
  Screen s(kPageBytes);
  for (std::size_t i = 0; i < s.size(); i += 2) {
    s[i] = 32;
    s[i + 1] = attribute;
  }
  return s;
}

// Row and column count from 0, unlike the messages, which count from 1. Row 24, column 79 gives
// (24 * 80 + 79) * 2 = 3998, the last cell. There is no range check, so callers must stay within
// 25 rows of 80.
void Put(Screen& s, int row, int column, std::uint8_t character, std::uint8_t attribute) {
  const std::size_t offset = (static_cast<std::size_t>(row) * 80 + column) * 2;
  s[offset] = character;
  s[offset + 1] = attribute;
}

// Decodes onto a screen cleared in `clear_attribute` and compares as seen:
// every cell that is not clear comes back exactly, every clear cell comes
// back clear.
void ExpectRoundTrip(const Screen& screen, int rows, std::uint8_t clear_attribute) {
  const auto crunched = CrunchScreen(screen, rows);
  // An ASSERT in a helper leaves only the helper, so the calling test goes on with its next screen
  // or attribute.
  ASSERT_LE(crunched.size(), 65535u);
  // The decoder leaves cells it is not told to write as they were, so the starting screen decides
  // what skipped cells hold.
  Screen decoded = ClearScreen(clear_attribute);
  UncrunchScreen(crunched, decoded);
  for (std::size_t i = 0; i < screen.size(); i += 2) {
    // Turns a byte offset into a place counted from 1: offset 162 is row 2, column 2.
    const int row = static_cast<int>(i / 160) + 1, column = static_cast<int>(i % 160) / 2 + 1;
    // Clear cells are compared loosely, because a skipped cell keeps the attribute of the cleared
    // screen, which may differ from the one in the source.
    if (IsClearCell(screen[i], screen[i + 1])) {
      EXPECT_TRUE(IsClearCell(decoded[i], decoded[i + 1])) << "row " << row << " column " << column;
    } else {
      EXPECT_EQ(decoded[i], screen[i]) << "character at row " << row << " column " << column;
      EXPECT_EQ(decoded[i + 1], screen[i + 1]) << "attribute at row " << row << " column " << column;
    }
  }
}

// The codes of a crunched image, operands skipped.
std::vector<std::uint8_t> Codes(const std::vector<std::uint8_t>& crunched) {
  // Operands must be left out because they can equal a code: in 26, 2, 24 the 24 is the character
  // to repeat, not a new row. The walk relies on complete runs, with one operand after a blank run
  // and two after a character run.
  std::vector<std::uint8_t> codes;
  for (std::size_t i = 0; i < crunched.size(); ++i) {
    codes.push_back(crunched[i]);
    if (crunched[i] == crunch_code::kBlankRun)
      i += 1;
    else if (crunched[i] == crunch_code::kCharacterRun)
      i += 2;
  }
  return codes;
}

// One screen for the round-trip tests. The name becomes part of the test's name, so it must be
// unique and use only letters, digits and underscores.
struct ScreenCase {
  const char* name;
  std::function<Screen()> make;
  // Rows handed to the encoder. Anything visible below them makes it throw, so this must reach the
  // last row the case draws on.
  int rows;
};

const std::vector<ScreenCase>& ScreenCases() {
  // Built on first use and kept for the whole run, so the reference returned stays valid.
  static const std::vector<ScreenCase> cases = {
      {"blank", [] { return ClearScreen(); }, 25},
      {"blank_no_rows", [] { return ClearScreen(); }, 0},
      {"full_rows_of_literals",
       [] {
         Screen s = ClearScreen();
         // Characters run from 33 to 232 and start over, so no two neighbours are equal and none
         // falls among the codes 0-31. That leaves nothing to shorten into a run.
         for (int r = 0; r < 25; ++r)
           for (int c = 0; c < 80; ++c)
             Put(s, r, c, static_cast<std::uint8_t>(33 + (r * 80 + c) % 200), 0x1F);
         return s;
       },
       25},
      {"one_character_whole_screen",  // runs of 80 cells, each row its own
       [] {
         Screen s(kPageBytes);
         for (std::size_t i = 0; i < s.size(); i += 2) s[i] = 0xB1, s[i + 1] = 0x4E;
         return s;
       },
       25},
      {"blank_run_on_blue_and_blinking_blanks",
       [] {
         Screen s = ClearScreen();
         for (int c = 0; c < 80; ++c) Put(s, 2, c, 32, 0x10);   // blue background: not clear
         for (int c = 10; c < 20; ++c) Put(s, 4, c, 32, 0x8C);  // blinking blanks on black: clear
         // A visible cell after the clear blanks: the encoder cannot drop them as the row's tail
         // but has to move past them to column 30.
         Put(s, 4, 30, 'x', 0x8C);
         return s;
       },
       10},
      {"every_attribute",
       [] {
         Screen s = ClearScreen();
         // 256 cells fill three rows and 16 cells of the fourth (attribute 255 lands in row 3,
         // column 15), which is why the case needs 4 rows.
         for (int a = 0; a < 256; ++a)
           Put(s, a / 80, a % 80, static_cast<std::uint8_t>('A' + a % 26), static_cast<std::uint8_t>(a));
         return s;
       },
       4},
      {"blink_toggling_every_cell",
       [] {
         Screen s = ClearScreen();
         // 0x0E and 0x8E differ only in the top bit, so each step to the next cell changes blink
         // and neither colour.
         for (int c = 0; c < 80; ++c) Put(s, 0, c, '*', (c % 2) ? 0x8E : 0x0E);
         return s;
       },
       1},
      {"control_characters_and_255",
       [] {
         Screen s = ClearScreen();
         // A plain byte below 32 would be decoded as a code, so these characters can only travel
         // as the operand of a character run, even for a single cell.
         for (int c = 0; c < 32; ++c) Put(s, 7, c, static_cast<std::uint8_t>(c), 0x07);
         for (int c = 40; c < 44; ++c) Put(s, 7, c, 0x1B, 0x07);  // a run of a code byte
         // The highest character value in the last column of the last encoded row.
         Put(s, 7, 79, 255, 0x07);
         return s;
       },
       8},
      {"short_rows_with_trailing_coloured_blanks",
       [] {
         Screen s = ClearScreen();
         for (int r = 0; r < 23; ++r) {
           // Row r gets r * 3 letters: none in row 0 and 66 in row 22, so the blank that follows,
           // at column 66 at most, stays inside the row.
           for (int c = 0; c < r * 3; ++c)
             Put(s, r, c, static_cast<std::uint8_t>('a' + c % 26), static_cast<std::uint8_t>(1 + r % 15));
           Put(s, r, r * 3, 32, 0x30);  // a visible blank ends the row
         }
         return s;
       },
       23},
      {"two_and_three_equal_cells",  // where literals are as short as runs
       [] {
         Screen s = ClearScreen();
         // Holds groups of two, three and four letters and gaps of one to four blanks. A blank run
         // takes 2 bytes and a character run 3, so the lengths lie on both sides of the break-even
         // points.
         const char* text = "aa bb  ccc   dddd    e";
         // Stops before the terminating zero, which would otherwise be put on the screen as a
         // character.
         for (int c = 0; text[c] != 0; ++c) Put(s, 0, c, static_cast<std::uint8_t>(text[c]), 0x07);
         return s;
       },
       1},
  };
  return cases;
}

class CrunchRoundTrip : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(CrunchRoundTrip, DecodesToTheSameScreenAsSeen) {
  const Screen screen = GetParam().make();
  // The same picture must look right whichever of these attributes the screen was cleared in. All
  // three have a black background without blink, so their blanks look alike.
  for (std::uint8_t clear_attribute : {0x07, 0x00, 0x0F}) {
    SCOPED_TRACE(clear_attribute);
    ExpectRoundTrip(screen, GetParam().rows, clear_attribute);
  }
}

TEST_P(CrunchRoundTrip, OpensWithForegroundAndBlackBackgroundAndEndsEveryRow) {
  const auto crunched = CrunchScreen(GetParam().make(), GetParam().rows);
  // Guards the direct reads of the first two bytes and of the last one. Even an image of no rows
  // holds the opening colour pair.
  ASSERT_GE(crunched.size(), 2u);
  EXPECT_LE(crunched[0], crunch_code::kLastForeground);
  EXPECT_EQ(crunched[1], crunch_code::kFirstBackground);
  const auto codes = Codes(crunched);
  // Counts in the filtered codes rather than the raw bytes, so that a character 24 inside a run is
  // not taken for the end of a row.
  EXPECT_EQ(std::count(codes.begin(), codes.end(), crunch_code::kNewRow), GetParam().rows);
  // With no rows the image ends with its colour codes, and there is no row code to look for.
  if (GetParam().rows > 0) {
    EXPECT_EQ(crunched.back(), crunch_code::kNewRow);
  }
  // The decoder ignores codes 28-31, so emitting one would only waste a byte. A decoded screen
  // would not reveal it, hence the check on the codes themselves.
  for (std::uint8_t code : codes) {
    EXPECT_FALSE(code >= 28 && code <= 31) << int{code};
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, CrunchRoundTrip, ::testing::ValuesIn(ScreenCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CrunchScreen, RandomScreensRoundTrip) {
  // The fixed seed gives the same 200 screens on each run, so a failure can be repeated.
  std::mt19937 rng(20261222);
  for (int n = 0; n < 200; ++n) {
    Screen s(kPageBytes);
    // Few characters and attributes, so that runs, repeats and clear cells all occur.
    const std::uint8_t characters[] = {32, 32, 32, 'A', 0xDB, 0, 26};
    // Combined with the blanks above, these give both kinds of blank: 32 on 0x07 is clear, while
    // 32 on 0x1F is visible through its blue background.
    const std::uint8_t attributes[] = {0x07, 0x00, 0x1F, 0x8F, 0x70, 0x87};
    for (std::size_t i = 0; i < s.size(); i += 2) {
      // About three cells in four copy the one before, character and attribute together, which
      // makes runs common. The test for i > 0 comes first because the first cell has nothing
      // before it to copy.
      const bool repeat = i > 0 && rng() % 4 != 0;
      s[i] = repeat ? s[i - 2] : characters[rng() % std::size(characters)];
      s[i + 1] = repeat ? s[i - 1] : attributes[rng() % std::size(attributes)];
    }
    ExpectRoundTrip(s, 25, 0x07);
    // Stops at the first bad screen; otherwise one fault could print thousands of mismatches for
    // each of the screens that follow.
    if (HasFailure()) return;
  }
}

TEST(CrunchScreen, ChoosesTheShortestFormForRepeatedCells) {
  struct Case {
    const char* name;
    std::function<Screen()> make;
    // Exact size, written as a sum: the opening colour pair, then what the cells cost, then 25 row
    // codes. For the 20 inner blanks this is 2 + (1 + 2 + 1) + 25 = 31.
    std::size_t bytes;
  };
  const Case cases[] = {
      {"clear screen: only row codes", [] { return ClearScreen(); }, 2 + 25},
      {"row of 80 equal letters: one character run",
       [] {
         Screen s = ClearScreen();
         // One run covers the row in 3 bytes: the code, the count 79 (one less than the cells) and
         // the letter.
         for (int c = 0; c < 80; ++c) Put(s, 0, c, 'Z', 0x07);
         return s;
       },
       2 + 3 + 25},
      {"20 inner blanks: one blank run",
       [] {
         Screen s = ClearScreen();
         Put(s, 0, 0, 'a', 0x07);
         Put(s, 0, 21, 'b', 0x07);
         return s;
       },
       2 + 1 + 2 + 1 + 25},
      {"three letters stay literals",
       [] {
         Screen s = ClearScreen();
         // Three literals cost 3 bytes, just what a character run costs, so this is the length at
         // which a run stops being a loss.
         for (int c = 0; c < 3; ++c) Put(s, 0, c, 'q', 0x07);
         return s;
       },
       2 + 3 + 25},
      {"a blue row: background code, one blank run",
       [] {
         Screen s = ClearScreen();
         // These blanks reach the end of the row but show blue, so they cannot be left out as
         // clear cells can.
         for (int c = 0; c < 80; ++c) Put(s, 0, c, 32, 0x17);
         return s;
       },
       2 + 1 + 2 + 25},
      {"whole screen of one character: 25 runs, one colour code pair",
       [] {
         Screen s(kPageBytes);
         // Every cell shares one attribute, so the opening pair is enough for the whole screen.
         // The runs still stop at each row's end: 2 + 75 + 25 = 102 bytes.
         for (std::size_t i = 0; i < s.size(); i += 2) s[i] = 'x', s[i + 1] = 0x0C;
         return s;
       },
       2 + 25 * 3 + 25},
  };
  for (const Case& c : cases) EXPECT_EQ(CrunchScreen(c.make(), 25).size(), c.bytes) << c.name;
}

TEST(CrunchScreen, EmitsColourCodesOnlyWhereTheAttributeChanges) {
  Screen s = ClearScreen();
  // a b on 0x07, then c on 0x17 (background only), d on 0x1E (foreground
  // only), e on 0x9E (blink only), f on 0x9E again on the next row.
  Put(s, 0, 0, 'a', 0x07);
  Put(s, 0, 1, 'b', 0x07);
  Put(s, 0, 2, 'c', 0x17);
  Put(s, 0, 3, 'd', 0x1E);
  Put(s, 0, 4, 'e', 0x9E);
  Put(s, 1, 0, 'f', 0x9E);
  // 7 and 16 open with grey on black, 17 sets background 1, 14 sets the foreground and 27 toggles
  // blink. No colour code stands between the first 24 and 'f', because the attribute carries over
  // to the next row.
  const std::vector<std::uint8_t> expected = {7, 16, 'a', 'b', 17, 'c', 14, 'd', 27, 'e', 24, 'f', 24};
  EXPECT_EQ(CrunchScreen(s, 2), expected);
}

TEST(CrunchScreen, RejectsBadInputNamingThePlace) {
  struct Case {
    const char* name;
    Screen screen;
    int rows;
    const char* message_part;
  };
  Screen below = ClearScreen();
  Put(below, 23, 4, '!', 0x07);  // row 24, column 5
  // A blank on blue counts as visible, so it must be refused below the rows just as a letter is.
  // It sits in the very last cell.
  Screen blue_blank_below = ClearScreen();
  Put(blue_blank_below, 24, 79, 32, 0x10);
  const Case cases[] = {
      {"short screen", Screen(3999), 25, "3999"},
      {"long screen", Screen(4001), 25, "4001"},
      {"empty screen", Screen(), 25, "not 0"},
      {"negative rows", ClearScreen(), -1, "rows"},
      {"too many rows", ClearScreen(), 26, "rows"},
      {"letter below the rows", below, 23, "row 24, column 5"},
      {"visible blank below the rows", blue_blank_below, 24, "row 25, column 80"},
  };
  for (const Case& c : cases) {
    try {
      CrunchScreen(c.screen, c.rows);
      // Reached only when nothing was thrown. An exception of another type is not caught here and
      // fails the test as well.
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const CrunchError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message_part), std::string::npos) << c.name << ": " << e.what();
    }
  }
  // The same screen that 23 rows refuse: with 24 rows the '!' lies in the last encoded row.
  EXPECT_NO_THROW(CrunchScreen(below, 24));
}

// The build tool: writes the image, or nothing at all with a message.
class CrunchcTool : public ::testing::Test {
 protected:
  void SetUp() override {
    tool_ = std::filesystem::path(ZEPA_BINARY_DIR) / "tools" / "crunchc";
    // Checked before dir_ is set, so when the tool is absent TearDown finds an empty path and
    // removes nothing.
    ASSERT_TRUE(std::filesystem::exists(tool_)) << tool_ << " was not built";
    // The process id keeps test processes that run at the same time out of each other's files.
    dir_ = std::filesystem::temp_directory_path() / ("crunchc_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  // The stream is a temporary, closed at the end of the statement, so the file is complete before
  // the tool is started on it.
  std::filesystem::path Write(const char* name, const Screen& bytes) {
    const auto path = dir_ / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  // Runs the tool through the shell and returns the status of std::system, which the tests only
  // compare with 0. Each run overwrites the stderr file, so Stderr() gives the messages of the
  // latest run alone.
  int Run(const std::string& arguments) {
    const std::string command = tool_.string() + " " + arguments + " 2>" + (dir_ / "stderr").string();
    return std::system(command.c_str());
  }
  std::string Stderr() { return test::ReadFile(dir_ / "stderr"); }
  std::filesystem::path tool_, dir_;
};

TEST_F(CrunchcTool, WritesTheEncoderOutput) {
  Screen s = ClearScreen();
  // Neighbouring letters differ, so the 30 cells stay literals and fit easily in the 100 bytes
  // allowed.
  for (int c = 0; c < 30; ++c) Put(s, 1, c, static_cast<std::uint8_t>('a' + c % 5), 0x0B);
  const auto in = Write("in.bin", s), out = dir_ / "out.bin";
  ASSERT_EQ(Run(in.string() + " " + out.string() + " --rows 3 --max-bytes 100"), 0) << Stderr();
  const std::string bytes = test::ReadFile(out);
  const std::vector<std::uint8_t> written(bytes.begin(), bytes.end());
  EXPECT_EQ(written, CrunchScreen(s, 3));
}

TEST_F(CrunchcTool, FailsWithoutOutput) {
  Screen s = ClearScreen();
  // 80 different characters, 33 to 112, cannot be shortened into runs, so the image is sure to
  // exceed the limit of 50 bytes in the first case.
  for (int c = 0; c < 80; ++c) Put(s, 0, c, static_cast<std::uint8_t>(33 + c), 0x07);
  const auto good = Write("good.bin", s), small = Write("small.bin", Screen(100)), out = dir_ / "out.bin";
  struct Case {
    std::string arguments, message_part;
  };
  const Case cases[] = {
      {good.string() + " " + out.string() + " --rows 1 --max-bytes 50", "more than the 50"},
      {small.string() + " " + out.string() + " --rows 25", "small.bin: a screen is 4000 bytes"},
      {good.string() + " " + out.string() + " --rows 0", "good.bin: row 1, column 1"},
      {(dir_ / "missing.bin").string() + " " + out.string() + " --rows 1", "cannot read"},
      {good.string() + " " + out.string(), "usage"},
      {good.string() + " " + out.string() + " --rows x", "usage"},
  };
  for (const Case& c : cases) {
    EXPECT_NE(Run(c.arguments), 0) << c.arguments;
    EXPECT_NE(Stderr().find(c.message_part), std::string::npos) << c.arguments << ": " << Stderr();
    // All cases name the same output path, which does not exist at the start, so a file left by
    // any of them is noticed.
    EXPECT_FALSE(std::filesystem::exists(out)) << c.arguments;
  }
}

}  // namespace
}  // namespace zepa
