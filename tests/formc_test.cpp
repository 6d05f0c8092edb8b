// formc, the forms compiler: the answer fields it finds in the prompt lines,
// and the file:line errors it gives for broken sources.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

// The three forms a case does not care about, each with a hint.
constexpr std::string_view kOtherForms =
    "form modder\nhint |m|\nform artist\nhint |a|\nform coder\nhint |c|\n";

// Gives each test a directory of its own, where forms.txt goes in and forms.cpp comes out. The
// built formc runs as a separate command, so a test judges it by its exit code, its messages and
// the file it leaves.
class FormcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = zepa::test::MakeTempDir("formc_test_");
    // Stops the test when no directory could be made: with an empty path the sources would be
    // written to the current directory.
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Compiles a source of the personal form's lines and the other forms.
  zepa::test::RunResult Compile(std::string_view personal) {
    std::ofstream(dir_ / "forms.txt", std::ios::binary) << "form personal\nhint |p|\n"
                                                        << personal << "\n"
                                                        << kOtherForms;
    // The error stream is joined to the result's output, where the tests look for the messages.
    // The quotes keep a path with spaces in one piece.
    return zepa::test::RunCommand(std::string(ZEPA_BINARY_DIR) + "/tools/formc '" +
                                  (dir_ / "forms.txt").string() + "' '" + (dir_ / "forms.cpp").string() +
                                  "' 2>&1");
  }
  std::string Generated() { return zepa::test::ReadFile(dir_ / "forms.cpp"); }

  fs::path dir_;
};

// Columns count from the line's column with the braces left out: they are
// markup, not cells on the screen.
TEST_F(FormcTest, FieldsAreTheDotsAfterAColonOrALineOfDots) {
  struct Case {
    const char* what;
    const char* line;
    const char* field;  // as generated
  };
  // In the first case '[' is on column 25, "handle" on 26-31, four dots on 32-35 and the colon on
  // 36, so the field starts at 37 and is 22 cells long; the dots before the colon are no field. In
  // the last, the second '[' is on column 16 and its field starts at 19.
  const Case cases[] = {
      {"dots after the question", "prompt 25 14 handle |[{handle}....:......................]|",
       "{37, 14, 22, std::string_view(\"handle\", 6), std::string_view(\"\", 0)}"},
      {"braces take no cells", "prompt 5 16 x |[{Any}{ Coding}?:.]|",
       "{18, 16, 1, std::string_view(\"x\", 1), std::string_view(\"\", 0)}"},
      {"a line of dots alone", "prompt 5 21 best |[......]|",
       "{6, 21, 6, std::string_view(\"best\", 4), std::string_view(\"\", 0)}"},
      {"one answer for each field in order", "prompt 11 14 a b |[{A}:.][{B}:..]|",
       "{19, 14, 2, std::string_view(\"b\", 1), std::string_view(\"\", 0)}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto result = Compile(c.line);
    // Fatal, since without a successful compile there is no output worth searching; the remaining
    // cases are then not run.
    ASSERT_EQ(result.exit_code, 0) << result.output;
    EXPECT_NE(Generated().find(c.field), std::string::npos) << Generated();
  }
}

// A header's place, slide and colour as written; the title's after the forms.
TEST_F(FormcTest, HeadersAreCompiledWithTheirPlaceSlideAndColour) {
  // Written out here because Compile puts "form personal" first, and a title has to stand before
  // the first form.
  std::ofstream(dir_ / "forms.txt", std::ios::binary)
      << "title right 31 10 14 |Questions|\nform personal\nheader left 35 12 11 |Personal Info|\nhint |p|\n"
      << kOtherForms;
  const auto result =
      zepa::test::RunCommand(std::string(ZEPA_BINARY_DIR) + "/tools/formc '" + (dir_ / "forms.txt").string() +
                             "' '" + (dir_ / "forms.cpp").string() + "' 2>&1");
  ASSERT_EQ(result.exit_code, 0) << result.output;
  const std::string generated = Generated();
  EXPECT_NE(generated.find("{{35, 12, true, 11, std::string_view(\"Personal Info\", 13)}"), std::string::npos)
      << generated;
  // The array's closing brace is part of the text sought, so the title has to be the last entry
  // although it comes first in the source. Its "right" becomes false, where the header's "left"
  // became true.
  EXPECT_NE(generated.find("{31, 10, false, 14, std::string_view(\"Questions\", 9)},\n};"), std::string::npos)
      << generated;
}

TEST_F(FormcTest, BrokenSourcesAreRefusedWithTheirLineAndNoOutput) {
  struct Case {
    const char* what;
    const char* lines;
    const char* message;
  };
  const Case cases[] = {
      {"more answers than fields", "prompt 5 14 a b |[{A}:..]|",
       ":3: the line names 2 answers for its 1 dotted fields"},
      {"an answer twice", "prompt 5 14 a |[{A}:.]|\nprompt 5 15 a |[{A}:.]|",
       ":4: answer 'a' has a field already"},
      {"a brace left open", "prompt 5 14 |[{A:.]|", ":3: a brace is left open"},
      {"past column 80", "prompt 70 14 |[{A}:..........]|", ":3: the line runs past column 80"},
      {"row 0", "prompt 5 0 |[]|", ":3: the row must be 1-25, not '0'"},
      {"no text", "prompt 5 14", ":3: the text must stand between two '|'"},
      {"a form twice", "form personal", ":3: form 'personal' again"},
      {"an unknown keyword", "answer 5 14 |x|", ":3: unknown keyword 'answer'"},
      {"a header sliding from nowhere", "header up 35 12 15 |Info|",
       ":3: a header needs left or right, COL ROW COLOUR, then its text"},
      {"a header's colour past 15", "header left 35 12 16 |Info|", ":3: a colour must be 0-15, not '16'"},
      {"a header's bracket on column 81", "header right 76 12 15 |Info|",
       ":3: the header's right bracket falls past column 80"},
      {"a header without text", "header left 35 12 15 ||", ":3: the header has no text"},
      {"a title among the forms", "title right 31 10 15 |Questions|",
       ":3: the title stands before the first form"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Puts an old output in place before each case, so that the last check proves formc removed it
    // and did not merely write nothing.
    std::ofstream(dir_ / "forms.cpp") << "stale";
    const auto result = Compile(c.lines);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
    EXPECT_FALSE(fs::exists(dir_ / "forms.cpp")) << "a stale output survived a broken source";
  }
}

}  // namespace
