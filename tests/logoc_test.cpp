// logoc, the logo script's compiler: the shipped script compiles, and each
// way of breaking it is refused with the line it names and no output.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace zepa {
namespace {

namespace fs = std::filesystem;

struct RunResult {
  int exit_code;
  std::string errors;
};

// How a case breaks the shipped script: which line it changes, and how.
enum class Edit {
  kStepIs,            // the first step line becomes text
  kStepGets,          // text is appended to the first step line
  kStepReplaces,      // in the first step line, from becomes text
  kLastStepReplaces,  // the same in the last step line
  kStepRemoved,       // the first step line is removed (the error is at the end)
  kStepRepeated,      // the first step line is added again at the end
  kPictureRowShort,   // the picture's first row loses two cells
  kShadeMarkIs,       // the first shade mark of the shade rows becomes text
  kNameIs,            // the name line becomes text
};

struct BrokenSource {
  const char* what;
  Edit edit;
  std::string text, from;
  const char* message;
};

const BrokenSource kBroken[] = {
    {"flash delay", Edit::kStepReplaces, "\" 50", "\" 40", "flash delay must be 40 or 160"},
    {"fragment too long", Edit::kStepIs, "step 20 10 \"12345678\" 40", "", "1 to 7 characters"},
    {"empty settle text", Edit::kStepGets, " | 20 10 7 \"\"", "", "1 to 7 characters"},
    {"settle colour", Edit::kStepGets, " | 20 10 15 \"x\"", "", "settle colour must be 7 or 8"},
    {"four settles", Edit::kStepIs,
     "step 20 10 \"ab\" 40 | 20 10 7 \"a\" | 20 10 7 \"a\" | 20 10 7 \"a\" | 20 10 7 \"a\"", "",
     "at most 3 settle writes"},
    {"left of the area", Edit::kStepIs, "step 15 10 \"ab\" 40", "", "leave the logo area"},
    {"past column 68", Edit::kStepIs, "step 67 10 \"abc\" 40", "", "leave the logo area"},
    {"below the area", Edit::kStepIs, "step 20 17 \"ab\" 40", "", "outside the logo area"},
    {"unterminated quote", Edit::kStepIs, "step 20 10 \"ab 40", "", "unterminated"},
    {"not a number", Edit::kStepIs, "step twenty 10 \"ab\" 40", "", "must be a number"},
    {"unmappable character", Edit::kStepIs, "step 20 10 \"\xE2\x82\xAC\" 40", "", "code page 437"},
    {"a step missing", Edit::kStepRemoved, "", "", "126 steps, not 127"},
    {"a step too many", Edit::kStepRepeated, "", "", "more than 127 steps"},
    {"short picture row", Edit::kPictureRowShort, "", "", "holds 52 cells"},
    {"bad shade mark", Edit::kShadeMarkIs, "X", "", "shade must be W, 7 or 8"},
    {"no name", Edit::kNameIs, "# no name", "", "expected 'name X Y |TEXT|'"},
    {"the name in the logo area", Edit::kNameIs, "name 27 16 |Zen|", "",
     "the name's row must be below the logo area"},
    {"the name past column 80", Edit::kNameIs, "name 79 18 |Zen|", "", "the name runs past column 80"},
    {"the name without its row", Edit::kNameIs, "name 27 |Zen|", "", "its column and row as numbers"},
    {"the name unframed", Edit::kNameIs, "name 27 18 Zen", "", "between two '|'"},
    // The last step settles the signature light grey; dark grey and the
    // replay no longer gives the picture.
    {"replay differs from the picture", Edit::kLastStepReplaces, "15 8 \"", "15 7 \"",
     "replaying the script leaves column 55, row 15"},
};

class LogoCompiler : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::MakeTempDir("logoc_test_");
    ASSERT_FALSE(dir_.empty());
    std::ifstream in(std::string(ZEPA_SOURCE_DIR) + "/appgen/content/logo/logo_script.txt");
    for (std::string line; std::getline(in, line);) lines_.push_back(line);
    ASSERT_FALSE(lines_.empty());
  }
  void TearDown() override { fs::remove_all(dir_); }

  // 0-based index of the first and the last line starting with prefix.
  std::size_t FirstLine(std::string_view prefix) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      if (lines_[i].starts_with(prefix)) return i;
    }
    ADD_FAILURE() << "no line starting with " << prefix;
    return 0;
  }
  std::size_t LastLine(std::string_view prefix) const {
    for (std::size_t i = lines_.size(); i-- > 0;) {
      if (lines_[i].starts_with(prefix)) return i;
    }
    ADD_FAILURE() << "no line starting with " << prefix;
    return 0;
  }

  static void Replace(std::string& line, const std::string& from, const std::string& to) {
    const auto at = line.find(from);
    ASSERT_NE(at, std::string::npos) << line;
    line.replace(at, from.size(), to);
  }

  // Breaks lines as the case says; returns the 1-based line the error names.
  std::size_t Break(const BrokenSource& c, std::vector<std::string>& lines) const {
    const std::size_t step = FirstLine("step "), last = LastLine("step "), picture = FirstLine("picture") + 1;
    switch (c.edit) {
      case Edit::kStepIs:
        lines[step] = c.text;
        return step + 1;
      case Edit::kStepGets:
        lines[step] += c.text;
        return step + 1;
      case Edit::kStepReplaces:
        Replace(lines[step], c.from, c.text);
        return step + 1;
      case Edit::kLastStepReplaces:
        Replace(lines[last], c.from, c.text);
        return last + 1;
      case Edit::kStepRemoved:
        lines.erase(lines.begin() + static_cast<long>(step));
        return lines.size();
      case Edit::kStepRepeated:
        lines.push_back(lines[step]);
        return lines.size();
      case Edit::kPictureRowShort:
        lines[picture] = lines[picture].substr(0, lines[picture].size() - 2) + "|";
        return picture + 1;
      case Edit::kNameIs: {
        const std::size_t name = FirstLine("name ");
        lines[name] = c.text;
        // A line that is no name is met where the name should be: the next content line.
        return c.text.starts_with("#") ? FirstLine("step ") + 1 : name + 1;
      }
      case Edit::kShadeMarkIs: {
        std::string& row = lines[picture + 14];
        row.replace(row.find_first_of("W78"), 1, c.text);
        return picture + 15;
      }
    }
    return 0;
  }

  RunResult Compile(const std::vector<std::string>& lines) const {
    const fs::path source = dir_ / "script.txt";
    const fs::path output = dir_ / "script.cpp";
    const fs::path errors = dir_ / "errors.txt";
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    std::ofstream(source) << text;
    const std::string command = std::string(ZEPA_BINARY_DIR) + "/tools/logoc " + source.string() + " " +
                                output.string() + " 2> " + errors.string();
    const int status = std::system(command.c_str());
    if (status != 0) {
      EXPECT_FALSE(fs::exists(output)) << "output left behind after an error";
    }
    return {WEXITSTATUS(status), test::ReadFile(errors)};
  }

  fs::path dir_;
  std::vector<std::string> lines_;
};

TEST_F(LogoCompiler, AcceptsTheShippedScript) {
  const RunResult result = Compile(lines_);
  EXPECT_EQ(result.exit_code, 0) << result.errors;
}

TEST_F(LogoCompiler, RefusesBrokenSourcesNamingTheLine) {
  for (const BrokenSource& c : kBroken) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> lines = lines_;
    const std::size_t line = Break(c, lines);
    const RunResult result = Compile(lines);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.errors.find("script.txt:" + std::to_string(line) + ": "), std::string::npos)
        << result.errors;
    EXPECT_NE(result.errors.find(c.message), std::string::npos) << result.errors;
  }
}

}  // namespace
}  // namespace zepa
