// promptc, the key prompt's compiler: the file:line errors it gives for
// sources that would draw outside the prompt's line or its row.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

TEST(Promptc, BrokenSourcesAreRefusedWithTheirLineAndNoOutput) {
  struct Case {
    const char* what;
    const char* source;
    const char* message;
  };
  // The piece |ab| at column 31 covers columns 31 and 32, so 30 and 33 are the nearest columns
  // that must be refused on either side; |abc| at column 79 would need column 81. Lines count from
  // 1, and a bad sweep is blamed on its own line, 4, not on the piece's.
  const Case cases[] = {
      {"a swept column left of the line", "at 31 24\npiece 8 |ab|\npulse 3\nsweep 30\n",
       ":4: column 30 is not on the prompt line"},
      {"a swept column past its end", "at 31 24\npiece 8 |ab|\npulse 3\nsweep 31 33\n",
       ":4: column 33 is not on the prompt line"},
      {"a line past column 80", "at 79 24\npiece 8 |abc|\npulse 3\nsweep 79\n",
       ":4: the line runs past column 80"},
      {"a colour past 15", "at 31 24\npiece 16 |ab|\n", ":2: a colour must be 0-15, not '16'"},
      {"row 26", "at 31 26\n", ":1: the row must be 1-25, not '26'"},
      {"no pulse", "at 31 24\npiece 8 |ab|\nsweep 31\n", ":3: the prompt has no pulse"},
  };
  const fs::path dir = zepa::test::MakeTempDir("promptc_test_");
  ASSERT_FALSE(dir.empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both streams are temporaries that close at the end of their statements, so the files are
    // complete on disk before the compiler starts.
    std::ofstream(dir / "prompt.txt", std::ios::binary) << c.source;
    // Planting an output first makes the last check stronger: the compiler has to remove the file,
    // not merely refrain from writing one.
    std::ofstream(dir / "out.cpp") << "stale";
    const auto result = zepa::test::RunCommand(std::string(ZEPA_BINARY_DIR) + "/tools/promptc '" +
                                               (dir / "prompt.txt").string() + "' '" +
                                               (dir / "out.cpp").string() + "' kTestPrompt 2>&1");
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
    EXPECT_FALSE(fs::exists(dir / "out.cpp")) << "a stale output survived a broken source";
  }
  fs::remove_all(dir);
}

}  // namespace
