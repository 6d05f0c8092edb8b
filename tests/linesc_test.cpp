// linesc, the line-list compiler: what it makes of good sources, and the
// file:line errors it gives for broken ones.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;
using zepa::test::ReadFile;
using zepa::test::RunResult;  // output: stdout and stderr together

// Runs the linesc tool as a separate process on small sources and checks either the C++ it
// generates or the error it reports. WriteSource puts the text in a fresh temporary directory,
// Compile runs the tool on it, and DecodeGeneratedLines turns the generated literals back into
// bytes for comparison. The error table uses the same helpers through a derived fixture that adds
// the parameter.
class LinescTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = zepa::test::MakeTempDir("linesc_test_");
    // A fatal failure in SetUp keeps the test body from running, so no file is written relative to
    // an empty path.
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path WriteSource(std::string_view text) {
    const fs::path path = dir_ / "page.txt";
    // Binary mode keeps the CRLF and the broken UTF-8 bytes as given, and the temporary stream
    // closes before linesc opens the file.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  RunResult Compile(const fs::path& source, const fs::path& out) {
    // The last argument names the generated list. Standard error is joined to standard output
    // because the tests read the messages from result.output.
    const std::string command = std::string(ZEPA_BINARY_DIR) + "/tools/linesc '" + source.string() + "' '" +
                                out.string() + "' kTestLines 2>&1";
    return zepa::test::RunCommand(command);
  }

  fs::path dir_;
};

// Reads back the lines of a generated list the way a C++ compiler would: each
// entry is std::string_view("literal", length), the literal with \" \\ and
// octal escapes. The declared length must agree with the decoded literal.
std::vector<std::string> DecodeGeneratedLines(const std::string& cpp) {
  std::vector<std::string> lines;
  constexpr std::string_view kOpen = "std::string_view(\"";
  for (std::size_t at = cpp.find(kOpen); at != std::string::npos; at = cpp.find(kOpen, at)) {
    at += kOpen.size();
    std::string line;
    // at() throws on a literal without a closing quote, so damaged output fails the test instead
    // of reading past the end.
    while (cpp.at(at) != '"') {
      if (cpp[at] != '\\') {
        line += cpp[at++];
      } else if (cpp.at(at + 1) >= '0' && cpp[at + 1] <= '7') {
        // Takes exactly three octal digits: \367 becomes F7h, and a 1 right after it stays an
        // ordinary character.
        line += static_cast<char>(std::stoi(cpp.substr(at + 1, 3), nullptr, 8));
        at += 4;
      } else {
        line += cpp.at(at + 1);
        at += 2;
      }
    }
    // The search starts at the closing quote, so commas inside the line are not mistaken for the
    // one before the length.
    const std::size_t length = std::stoul(cpp.substr(cpp.find(',', at) + 1));
    EXPECT_EQ(length, line.size()) << "declared length of \"" << line << "\"";
    lines.push_back(line);
  }
  return lines;
}

TEST_F(LinescTest, KeepsBlanksAndBarsAndMapsToCodePage437) {
  // Comments and blank source lines vanish; everything between the frame
  // bars stays, including bars, quotes, backslashes and a CRLF line end.
  // "≈1" checks that an escape does not run into a following digit.
  const auto source = WriteSource(
      "# a comment\n"
      "\n"
      "|  leading and trailing  |\n"
      "   \n"
      "||\n"
      "|a|b|\r\n"
      "|\"quoted\" \\back\\|\n"
      "|≈1∙7░█|\n"
      "|# not a comment|\n"
      "|é|");
  const fs::path out = dir_ / "lines.cpp";
  const RunResult result = Compile(source, out);
  ASSERT_EQ(result.exit_code, 0) << result.output;
  const std::string cpp = ReadFile(out);
  // In C++ a const at namespace scope is private to its file unless declared extern, so without
  // this line other files could not link to the list.
  EXPECT_NE(cpp.find("extern const std::span<const std::string_view> kTestLines;"), std::string::npos);
  // Only the outermost bars are the frame, so |a|b| gives a|b. The source || gives an empty line,
  // while a source line of blanks gives none. The last source line counts although it has no line
  // end. \xF7 is split from the 1 because the escape would otherwise take in the digit.
  const std::vector<std::string> expected = {"  leading and trailing  ",
                                             "",
                                             "a|b",
                                             "\"quoted\" \\back\\",
                                             "\xF7"
                                             "1\xF9"
                                             "7\xB0\xDB",
                                             "# not a comment",
                                             "\x82"};
  EXPECT_EQ(DecodeGeneratedLines(cpp), expected);
}

TEST_F(LinescTest, SourceWithoutLinesGivesEmptyList) {
  const auto source = WriteSource("# nothing here\n\n");
  const fs::path out = dir_ / "lines.cpp";
  ASSERT_EQ(Compile(source, out).exit_code, 0);
  EXPECT_TRUE(DecodeGeneratedLines(ReadFile(out)).empty());
  EXPECT_NE(ReadFile(out).find("kTestLines{};"), std::string::npos);
}

// The name becomes part of the test name, so it may hold only letters, digits and underscores. The
// line number counts from 1 and includes comments and blank lines.
struct BrokenSource {
  const char* name;
  std::string text;
  int line;
  const char* message_part;
};

void PrintTo(const BrokenSource& broken, std::ostream* os) { *os << broken.name; }

class LinescErrorTest : public LinescTest, public ::testing::WithParamInterface<BrokenSource> {};

TEST_P(LinescErrorTest, ReportsFileAndLineAndWritesNothing) {
  const BrokenSource& broken = GetParam();
  const auto source = WriteSource(broken.text);
  const fs::path out = dir_ / "lines.cpp";
  // With an old file in place, the last check proves that a failed run removes it; a build could
  // otherwise go on with outdated lines.
  std::ofstream(out) << "stale output of an earlier run";
  const RunResult result = Compile(source, out);
  EXPECT_EQ(result.exit_code, 1);
  const std::string location = source.string() + ":" + std::to_string(broken.line) + ": ";
  // rfind with position 0 can match only at the start, so the location must open the message.
  EXPECT_EQ(result.output.rfind(location, 0), 0u) << result.output;
  EXPECT_NE(result.output.find(broken.message_part), std::string::npos) << result.output;
  // One line end means one message: the compiler reports a single error per run.
  EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1) << result.output;
  EXPECT_FALSE(fs::exists(out));
}

// The smiley has a code page 437 glyph but maps to code 1, so it is refused like a raw control
// byte. The cut UTF-8 case is reported at its lead byte E2h, not at the bar that interrupts it.
const BrokenSource kBrokenSources[] = {
    {"NoClosingBar", "|fine|\n|no closing bar\n", 2, "closing '|'"},
    {"BlankAfterClosingBar", "|trailing blank| \n", 1, "closing '|'"},
    {"LoneBar", "# one bar only\n|\n", 2, "closing '|'"},
    {"NoOpeningBar", "|one|\n\n# two\ntext without bars|\n", 4, "start with '|'"},
    {"IndentedLine", "  |indented|\n", 1, "start with '|'"},
    {"Tab", "|a\tb|\n", 1, "control code 9"},
    {"EscapeCharacter", "|ok|\n|\x1b[0m|\n", 2, "control code 27"},
    {"Delete", "|\x7f|\n", 1, "control code 127"},
    {"GlyphOfControlCode", "|smile ☺|\n", 1, "control code 1"},
    {"Unmappable", "|ok|\n|price: 5 €|\n", 2, "U+20AC has no code page 437 code"},
    {"NotUtf8", "|\xff|\n", 1, "malformed UTF-8 at byte 0xFF"},
    {"TruncatedUtf8", "|ok|\n|cut \xe2\x89|\n", 2, "malformed UTF-8 at byte 0xE2"},
    {"TooLong", "|" + std::string(256, 'x') + "|\n", 1, "256"},
};

INSTANTIATE_TEST_SUITE_P(Broken, LinescErrorTest, ::testing::ValuesIn(kBrokenSources),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinescTest, LongestLineThatFitsIsAccepted) {
  // 255 characters is the upper limit; the TooLong case above is one more.
  const auto source = WriteSource("|" + std::string(255, 'x') + "|\n");
  EXPECT_EQ(Compile(source, dir_ / "lines.cpp").exit_code, 0);
}

TEST_F(LinescTest, MissingSourceIsAnError) {
  // The source is never written, so this covers a failure to open it, which has no line number to
  // report. The message must still name the file.
  const RunResult result = Compile(dir_ / "absent.txt", dir_ / "lines.cpp");
  EXPECT_NE(result.exit_code, 0);
  EXPECT_NE(result.output.find("absent.txt"), std::string::npos) << result.output;
  EXPECT_FALSE(fs::exists(dir_ / "lines.cpp"));
}

}  // namespace
