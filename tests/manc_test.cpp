// The manual compiler: its markup in roff, and the faults it refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/test_support.h"

namespace zepa {
namespace {

// Each test hands Compile a manual source and the page wanted, then examines the exit code, the
// messages and out.roff in the current directory.
class MancTest : public test::InTempDir {
 protected:
  test::RunResult Compile(const std::string& source, const std::string& page) {
    // The temporary stream is closed at the end of this statement, so the source is completely on
    // disk before the command below reads it.
    std::ofstream("pages.man", std::ios::binary) << source;
    // Error output is folded into standard output so that fault messages arrive in the result. The
    // version 9.8.7 is made up here and must reappear in the page's .TH line.
    return test::RunCommand(std::string(ZEPA_BINARY_DIR) + "/tools/manc pages.man " + page +
                            " out.roff 9.8.7 2>&1");
  }
};

TEST_F(MancTest, MarkupBecomesRoff) {
  const std::string source =
      "%% a comment\n"
      "%date 2030-01-02\n"
      "[shared]\n"
      "== FILES\n"
      "`a-b.txt` :: written *here*,\n"
      "  and kept.\n"
      "[end]\n"
      "= demo 6 a demonstration - of the markup\n"
      "== synopsis\n"
      "`demo` [`--help`]\n"
      "\n"
      "First paragraph\n"
      ".starts with a dot, a back\\slash and a well-known word.\n"
      "\n"
      "- an item\n"
      "  continued\n"
      "+ shared\n"
      "= other 1 another page\n"
      "not in demo\n";
  const test::RunResult r = Compile(source, "demo.6");
  ASSERT_EQ(r.exit_code, 0) << r.output;
  // The whole page is compared, since small differences matter in roff. Hyphens in `code` become
  // \-, while those in running text stay plain; a dot at the start of a line gets \& before it so
  // that roff does not take it for a request. The shared block appears where + names it, and the
  // next page's text stays out.
  EXPECT_EQ(test::ReadFile("out.roff"),
            ".\\\" Made by manc from the pack's manual source.\n"
            ".TH DEMO 6 2030-01-02 \"zepa-pack 9.8.7\" \"Games Manual\"\n"
            ".SH NAME\n"
            "demo \\- a demonstration - of the markup\n"
            ".SH SYNOPSIS\n"
            "\\fBdemo\\fR [\\fB\\-\\-help\\fR]\n"
            ".PP\n"
            "First paragraph\n"
            "\\&.starts with a dot, a back\\eslash and a well-known word.\n"
            ".IP \\(bu 2\n"
            "an item\n"
            "continued\n"
            ".SH FILES\n"
            ".TP\n"
            "\\fBa\\-b.txt\\fR\n"
            "written \\fIhere\\fR,\n"
            "and kept.\n");
  ASSERT_EQ(Compile(source, "other.1").exit_code, 0);
  // The manual's title follows the section number: 6 gave "Games Manual" above, 1 gives "User
  // Commands".
  EXPECT_NE(test::ReadFile("out.roff").find("\"User Commands\""), std::string::npos);
}

TEST_F(MancTest, FaultsAreReportedWithTheirLineAndLeaveNoPage) {
  struct Fault {
    const char* source;
    const char* page;
    const char* message;
  };
  const Fault faults[] = {
      {"%date 1\n= p 1 s\n`open\n", "p.1", "pages.man:3: a ` or * is not closed on its line"},
      {"%date 1\n= p 1 s\n+ missing\n", "p.1", "pages.man:3: no block [missing]"},
      {"%date 1\n[b]\ntext\n= p 1 s\n", "p.1", "pages.man:4: block [b] is not ended"},
      {"%date 1\n[end]\n", "p.1", "pages.man:2: [end] without a block"},
      {"%date 1\n= p 1 s\n= p 1 t\n", "p.1", "pages.man:3: page p.1 is written twice"},
      {"%date 1\nloose\n", "p.1", "pages.man:2: text outside a page or block"},
      {"= p 1 s\n", "p.1", "no %date line"},
      {"%date 1\n= p 1\n", "p.1", "pages.man:2: a page needs a name, a section and a summary"},
      {"%date 1\n= p 1 s\n", "q.1", "no page q.1"},
  };
  for (const Fault& fault : faults) {
    // A page left from an earlier run must not survive a failed one, so a file is planted for the
    // compiler to remove.
    std::ofstream("out.roff") << "stale";
    const test::RunResult r = Compile(fault.source, fault.page);
    EXPECT_EQ(r.exit_code, 1) << fault.source;
    EXPECT_NE(r.output.find(fault.message), std::string::npos) << fault.source << "\n" << r.output;
    EXPECT_FALSE(std::filesystem::exists("out.roff")) << fault.source;
  }
}

}  // namespace
}  // namespace zepa
