/*
 * Checks how WriteOutput puts bytes on disk and reports failure. Each path case runs in its own
 * temporary directory, makes a folder first if the case asks for one, and then writes. A success
 * returns no error and the file reads back byte for byte. A failure returns the path followed by
 * the caller's text, and leaves the place as it was. A separate test writes over an existing file.
 */
#include "tools/tool_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

struct WriteCase {
  const char* name;
  const char* path;
  const char* folder_first;  // made before the write; nullptr: none
  bool writes;
};

// The base class makes a fresh directory the current one, so the relative paths of the cases never
// meet each other's files.
class WriteOutputTest : public zepa::test::InTempDir, public ::testing::WithParamInterface<WriteCase> {};

// The bytes hold a NUL and a byte past 0x7F, which a text write would lose.
const std::string kBytes("font\0\xFFtail", 10);

TEST_P(WriteOutputTest, WritesTheWholeFileOrSaysWhyAndLeavesWhatWasThere) {
  const WriteCase& c = GetParam();
  if (c.folder_first) fs::create_directories(c.folder_first);
  const std::optional<std::string> error =
      zepa::tools::WriteOutput(c.path, kBytes, ": cannot write the output");
  if (c.writes) {
    EXPECT_EQ(error, std::nullopt);
    EXPECT_EQ(zepa::test::ReadFile(c.path), kBytes);
    return;
  }
  EXPECT_EQ(error, std::string(c.path) + ": cannot write the output");
  // Here the folder itself is the output path, so the write must fail without removing it.
  if (c.folder_first) {
    EXPECT_TRUE(fs::is_directory(c.folder_first)) << "the folder in the output's place is gone";
  } else {
    EXPECT_FALSE(fs::exists(c.path));
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, WriteOutputTest,
                         ::testing::Values(WriteCase{"a_new_file", "out.bin", nullptr, true},
                                           WriteCase{"in_a_folder", "sub/out.bin", "sub", true},
                                           WriteCase{"in_no_folder", "missing/out.bin", nullptr, false},
                                           WriteCase{"over_an_empty_folder", "taken", "taken", false}),
                         [](const auto& info) { return std::string(info.param.name); });

using WriteOutputOverTest = zepa::test::InTempDir;

TEST_F(WriteOutputOverTest, ALongerOlderFileIsReplacedWhole) {
  // 100 bytes, then 10 over them: without truncation, 90 x's would remain after the new content.
  ASSERT_EQ(zepa::tools::WriteOutput("out.bin", std::string(100, 'x'), ": cannot write"), std::nullopt);
  ASSERT_EQ(zepa::tools::WriteOutput("out.bin", kBytes, ": cannot write"), std::nullopt);
  EXPECT_EQ(zepa::test::ReadFile("out.bin"), kBytes);
}

}  // namespace
