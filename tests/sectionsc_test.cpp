// sectionsc, the application file sections' compiler: what it keeps of a good
// source, and the file:line errors it gives for broken ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

// The sections a case does not care about.
constexpr std::string_view kOtherSections =
    "section modder 28 M\n|m|\nsection artist 28 A\n|a|\nsection coder 28 C\n|c|\n";

// Runs the built sectionsc as a separate process on a source written into a fresh directory, so
// the tests see what a build would see: exit code, messages and the output file.
class SectionscTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = zepa::test::MakeTempDir("sectionsc_test_");
    // A fatal failure here keeps the test body from running; with an empty dir_ its files would
    // land in the current directory.
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Compiles a source whose personal section holds the given lines.
  zepa::test::RunResult Compile(std::string_view personal, std::string_view closing = "closing |[eof]|\n") {
    std::ofstream(dir_ / "sections.txt", std::ios::binary) << "section personal 30 Personal Info\n"
                                                           << personal << "\n"
                                                           << kOtherSections << closing;
    // Standard error is joined to the output so that the messages can be searched there.
    return zepa::test::RunCommand(std::string(ZEPA_BINARY_DIR) + "/tools/sectionsc '" +
                                  (dir_ / "sections.txt").string() + "' '" + (dir_ / "out.cpp").string() +
                                  "' 2>&1");
  }
  std::string Generated() { return zepa::test::ReadFile(dir_ / "out.cpp"); }

  fs::path dir_;
};

// The flag after each text is true only for lines between if-coding and end. Lengths count the
// converted bytes: the last line is two blanks, two symbols and two blanks, so 6, although the
// symbols take five bytes in UTF-8.
TEST_F(SectionscTest, KeepsTheHeaderLinesAndWhichOnesNeedCoding) {
  const auto result = Compile("|[handle]|\nif-coding\n|{mod_coded_time}|\nend\n|  ·∙  |");
  ASSERT_EQ(result.exit_code, 0) << result.output;
  const std::string cpp = Generated();
  EXPECT_NE(cpp.find("{30, std::string_view(\"Personal Info\", 13), personal_lines}"), std::string::npos)
      << cpp;
  EXPECT_NE(cpp.find("{std::string_view(\"[handle]\", 8), false}"), std::string::npos) << cpp;
  EXPECT_NE(cpp.find("{std::string_view(\"{mod_coded_time}\", 16), true}"), std::string::npos) << cpp;
  // Blanks stay; the middle dot and the bullet become code page 437's 250 and 249.
  EXPECT_NE(cpp.find("{std::string_view(\"  \\372\\371  \", 6), false}"), std::string::npos) << cpp;
}

TEST_F(SectionscTest, BrokenSourcesAreRefusedWithTheirLineAndNoOutput) {
  struct Case {
    const char* what;
    const char* personal;
    const char* closing;
    const char* message;
  };
  // An if-coding left open is reported at the line that opened it, not where the source ends.
  const Case cases[] = {
      {"an answer left open", "|{handle|", "closing |x|\n", ":2: '{' without its '}'"},
      {"a closing brace alone", "|handle}|", "closing |x|\n", ":2: '}' without its '{'"},
      {"an empty answer", "|{}|", "closing |x|\n", ":2: '{}' names no answer"},
      {"an answer that is no name", "|{two words}|", "closing |x|\n",
       ":2: '{two words}' is not an answer's name"},
      {"if-coding left open", "if-coding\n|x|", "closing |x|\n", ":2: if-coding without its end"},
      {"end alone", "end", "closing |x|\n", ":2: end without if-coding"},
      {"a line without its frame", "|x", "closing |x|\n", ":2: the text must stand between two '|'"},
      {"no closing line", "|x|", "", "the closing line is missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Planted before each run, so that the check below proves the tool removes an old output and
    // does not merely write no new one.
    std::ofstream(dir_ / "out.cpp") << "stale";
    const auto result = Compile(c.personal, c.closing);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
    EXPECT_FALSE(fs::exists(dir_ / "out.cpp")) << "a stale output survived a broken source";
  }
}

}  // namespace
