// zepa-run's script lines, its refusals and its dumps.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/test_support.h"

namespace zepa {
namespace {

using test::ReadFile;

// --- zepa-run's script lines ---

using RunOutcome = test::ZepaRunResult;

// A scratch directory of this process and test: test processes run at once.
std::string ScratchDir() {
  // Works only inside a running test, as current_test_info() is null elsewhere. Repeated calls in
  // one test give the same path. A parameterised test's name holds a slash, so its directory is
  // nested, as in zepa-run-412-IsAcceptedOrRefusedAtItsLine/unknown_key.
  return ::testing::TempDir() + "zepa-run-" + std::to_string(getpid()) + "-" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// Runs zepa-run in the scratch directory.
RunOutcome ZepaRun(const std::string& args, const std::string& script, bool from_stdin = false) {
  // The tests read their dumps back through ScratchDir(), so the run must use that same directory.
  return test::RunZepaRunIn(ScratchDir(), args, script, from_stdin);
}

struct LineCase {
  // Becomes the end of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  std::string script;
  // Counted from 1 with blank lines included: in crlf_line_ends the third line is empty and key
  // F11 is refused at 5.
  int bad_line;  // 0 when every line is good
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in LineCase's namespace;
// without it a failure would print the struct's raw bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class ScriptLineTest : public ::testing::TestWithParam<LineCase> {};

// With a program that does not exist, a good script gets as far as naming
// the program, and a bad one is refused at its line before that.
TEST_P(ScriptLineTest, IsAcceptedOrRefusedAtItsLine) {
  const LineCase& c = GetParam();
  for (bool from_stdin : {false, true}) {
    const RunOutcome r = ZepaRun("nosuchprogram", c.script, from_stdin);
    // Both outcomes exit with 125, so only the error text below tells a refused script from an
    // unknown program.
    EXPECT_EQ(r.code, 125);
    EXPECT_EQ(r.out, "");
    const std::string where =
        std::string(from_stdin ? "-" : "script.txt") + ":" + std::to_string(c.bad_line) + ":";
    if (c.bad_line) {
      EXPECT_NE(r.err.find(where), std::string::npos) << r.err;
      EXPECT_EQ(r.err.find("nosuchprogram"), std::string::npos) << "refused before the program is looked for";
    } else {
      EXPECT_NE(r.err.find("nosuchprogram"), std::string::npos) << r.err;
    }
  }
}

// Several cases sit on either side of a limit: key code 255 passes and 256 is refused; "key # x2"
// presses the hash key twice, while in "key #x" the comment starts at the hash and leaves key
// without an argument.
INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptLineTest,
    ::testing::Values(LineCase{"every_command",
                               "key Enter\nkey Down x3\ntype Hello, world # not a comment\nidle\nwait 250\n"
                               "screen s.txt\nattrs a.txt\npng p.png\nstate s.json\nend\n",
                               0},
                      LineCase{"named_keys",
                               "key Esc\nkey Space\nkey Backspace\nkey Tab\nkey Up\nkey Left\nkey Right\n"
                               "key Home\nkey End\nkey PgUp\nkey PgDn\nkey Ins\nkey Del\nkey F1\nkey F10\n"
                               "key CtrlBreak\nkey code 0\nkey code 255\nkey x x2\nkey \xc3\xa9\n",
                               0},
                      LineCase{"comments_wherever_they_start",
                               "# a comment\n\n   \nidle# no blank before\nwait 5 # after\n", 0},
                      LineCase{"the_hash_key", "key #\nkey # x2\nkey # # the hash key\n", 0},
                      LineCase{"crlf_line_ends", "key Enter\r\nidle\r\n\r\nwait 5\r\nkey F11\r\n", 5},
                      LineCase{"tabs_separate", "key\tEnter\nkey Down\tx2\ntype\tword\n", 0},
                      LineCase{"unknown_command", "idle\nidle\njump\n", 3},
                      LineCase{"unknown_key", "key Enter\nkey F11\n", 2},
                      LineCase{"code_past_255", "key code 256\n", 1},
                      LineCase{"repeat_of_zero", "idle\nkey Enter x0\n", 2},
                      LineCase{"wait_without_number", "wait\n", 1}, LineCase{"negative_wait", "wait -5\n", 1},
                      LineCase{"dump_without_file", "idle\nstate\n", 2},
                      LineCase{"end_with_argument", "end now\n", 1},
                      LineCase{"type_outside_code_page_437", "type \xe6\x97\xa5\n", 1},
                      LineCase{"comment_swallows_the_key", "key #x\n", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ZepaRunTest, AScriptThatCannotBeReadIsRefused) {
  const std::string missing = ::testing::TempDir() + "zepa-run-no-such-script.txt";
  // ZepaRun takes a script's text, so naming an absent file needs a command line of its own.
  // Output is dropped because only the exit code is checked.
  const int status = std::system(
      (std::string(ZEPA_BINARY_DIR) + "/host/zepa-run zepamag " + missing + " >/dev/null 2>&1").c_str());
  // std::system returns a wait status, not the exit code itself: an exit with 125 arrives as 125 *
  // 256 = 32000.
  EXPECT_EQ(WEXITSTATUS(status), 125);
}

TEST(ZepaRunTest, ADumpThatCannotBeWrittenIsReportedAndTheRunGoesOn) {
  // The failing dump stands between two good lines, so the state file can only appear if the
  // script carries on after the error.
  const RunOutcome r = ZepaRun("zepamag", "idle\nscreen no-such-dir/s.txt\nstate s.json\n");
  EXPECT_NE(r.err.find("no-such-dir/s.txt"), std::string::npos) << r.err;
  EXPECT_NE(ReadFile(ScratchDir() + "/s.json").find("\"exited\": null"), std::string::npos)
      << "the next dump is made";
  EXPECT_NE(r.out.find("stopped at "), std::string::npos) << r.out;
}

TEST(ZepaRunTest, StateReportsTheCursorShapeAsTheBiosKeepsIt) {
  // The reader hides its cursor with shape 2020h before its menu.
  ZepaRun("zepamag", "idle\nkey Enter\nidle\nstate s.json\n");
  const std::string state = ReadFile(ScratchDir() + "/s.json");
  // The shape word splits into two bytes, start line high and end line low: 2020h gives 20h = 32
  // for both.
  EXPECT_NE(state.find("\"visible\": false, \"start\": 32, \"end\": 32"), std::string::npos) << state;
}

}  // namespace
}  // namespace zepa
