// zepa-run's script lines, its refusals and its dumps.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/test_support.h"

namespace zepa {
namespace {

using test::ReadFile;

// --- zepa-run's script lines ---

using RunOutcome = test::ZepaRunResult;

// A scratch directory of this process and test: test processes run at once.
std::string ScratchDir() {
  // For a TEST_P the name holds a slash and the case's name, as in
  // IsAcceptedOrRefusedAtItsLine/unknown_key, so the directory is nested and its parents must be
  // made too. All calls within one test give the same path, so files of one run are still there
  // for the next unless they are removed.
  return ::testing::TempDir() + "zepa-run-" + std::to_string(getpid()) + "-" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// Runs zepa-run in the scratch directory.
RunOutcome ZepaRun(const std::string& args, const std::string& script, bool from_stdin = false) {
  // The script runs where Exists() looks, so a test can read a dump back from ScratchDir() after
  // the run. Unlike ZepaRunAfter, this takes no setup and no limits.
  return test::RunZepaRunIn(ScratchDir(), args, script, from_stdin);
}

struct LineCase {
  const char* name;
  // A std::string, since two cases hold a NUL byte: built with an explicit length it keeps what
  // follows the NUL, where a const char* would end there.
  std::string script;
  // Lines count from 1, which leaves 0 free to mark a good script.
  int bad_line;          // 0 when every line is good
  // The empty default is found in any message, so a case without a reason checks the line number
  // alone.
  const char* why = "";  // what the message says of a bad line
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LineCase; a failure then shows the case's name instead of the struct's bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class ScriptLineTest : public ::testing::TestWithParam<LineCase> {};

// With a program that does not exist, a good script gets as far as naming
// the program, and a bad one is refused at its line before that.
TEST_P(ScriptLineTest, IsAcceptedOrRefusedAtItsLine) {
  const LineCase& c = GetParam();
  for (bool from_stdin : {false, true}) {
    const RunOutcome r = ZepaRun("nosuchprogram", c.script, from_stdin);
    // A refused script and a missing program both end with 125, so only the message can tell the
    // two apart.
    EXPECT_EQ(r.code, 125);
    EXPECT_EQ(r.out, "");
    const std::string where =
        std::string(from_stdin ? "-" : "script.txt") + ":" + std::to_string(c.bad_line) + ":";
    if (c.bad_line) {
      EXPECT_NE(r.err.find(where), std::string::npos) << r.err;
      EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
      EXPECT_EQ(r.err.find("nosuchprogram"), std::string::npos) << "refused before the program is looked for";
    } else {
      EXPECT_NE(r.err.find("nosuchprogram"), std::string::npos) << r.err;
    }
  }
}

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
                      LineCase{"comment_swallows_the_key", "key #x\n", 1},
                      LineCase{"repeat_past_nine_digits", "idle\nkey Enter x1000000000\n", 2,
                               "repeat count 1000000000 is too large"},
                      LineCase{"repeat_of_nine_digits", "key Enter x999999999\n", 0},
                      LineCase{"wait_past_nine_digits", "wait 1234567890\n", 1, "too large"},
                      LineCase{"apng_past_nine_digits", "apng 1234567890 a.png\n", 1, "too large"},
                      LineCase{"nul_in_a_file_name", std::string("idle\npng a\0b.png\n", 16), 2, "NUL"},
                      LineCase{"nul_in_an_animation_name", std::string("apng 10 a\0.png\n", 16), 1, "NUL"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- what zepa-run refuses to read or write ---

// Runs zepa-run in a fresh scratch directory after the shell commands
// `setup` there; `limits` (shell commands, e.g. ulimit) apply to zepa-run
// only. A zepa-run that hangs is ended after 20 s (exit 124).
RunOutcome ZepaRunAfter(const std::string& setup, const std::string& limits, const std::string& args,
                        const std::string& script) {
  const std::string dir = ScratchDir();
  // Starting from nothing matters to tests that call this in a loop: a file left by the case
  // before would otherwise satisfy Exists() or make mkfifo and mkdir fail.
  std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // script before the shell starts. Binary mode keeps its bytes as given.
  std::ofstream(dir + "/script.txt", std::ios::binary) << script;
  // After 20 s timeout sends TERM, and a second later KILL if zepa-run is still there.
  const std::string run = "timeout -k 1 20 " + std::string(ZEPA_BINARY_DIR) + "/host/zepa-run " + args;
  // The inner bash confines the limits to itself and what it execs, so the outer shell can still
  // write code.txt. Its command stands in single quotes, so limits and args must hold none, and
  // limits must bring its own semicolon. An empty setup would be a syntax error within the braces,
  // hence "true" where there is nothing to do. A setup that fails skips the run and leaves its own
  // status in code.txt.
  std::system(("cd '" + dir + "' && { " + setup + "; } && bash -c '" + limits + " exec " + run +
               "' >out.txt 2>err.txt; echo $? >code.txt")
                  .c_str());
  // The leading 0 keeps std::stoi from throwing on an empty text and changes no value: "0125" is
  // read as decimal 125.
  return {std::stoi("0" + ReadFile(dir + "/code.txt")), ReadFile(dir + "/out.txt"),
          ReadFile(dir + "/err.txt")};
}

bool Exists(const std::string& name) {
  struct stat st {};
  // lstat looks at the name itself, so a symbolic link counts as existing whatever it points to.
  return ::lstat((ScratchDir() + "/" + name).c_str(), &st) == 0;
}

// What a failed write leaves under its name.
enum class Left { kNothing, kAsItWas, kEmptyTarget };

struct WriteFailureCase {
  const char* name;
  std::string setup, limits, args, script;
  // Relative to the scratch directory, and spelled as in the script, because the message is
  // searched for this same text.
  std::string file;  // the name that could not be written
  const char* why;   // the reason the message gives
  Left left;
};

void PrintTo(const WriteFailureCase& c, std::ostream* os) { *os << c.name; }

class WriteFailureTest : public ::testing::TestWithParam<WriteFailureCase> {};

// A file that cannot be written ends the run at once with exit 125 and a
// message naming the file and the reason; nothing partial is left, the
// commands after it do not run and no "exit" or "stopped" line is printed.
TEST_P(WriteFailureTest, EndsTheRunAndLeavesNothingPartial) {
  const WriteFailureCase& c = GetParam();
  // The added dump is a probe: after.json appears only if the run went on past the failure. It
  // needs a line of its own, so each case's script must end with a newline.
  const RunOutcome r = ZepaRunAfter(c.setup, c.limits, c.args, c.script + "state after.json\n");
  EXPECT_EQ(r.code, 125) << r.err;
  EXPECT_NE(r.err.find("zepa-run: cannot write " + c.file + ": "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(Exists("after.json")) << "the run went on after the failure";
  switch (c.left) {
    case Left::kNothing:
      // This holds also where the setup had put a file there: in earlier_file_too_large the old
      // s.txt must be gone as well.
      EXPECT_FALSE(Exists(c.file)) << "a partial " << c.file << " is left";
      break;
    case Left::kAsItWas:
      // Only the name is checked, as reading a FIFO that has no writer would block the test.
      EXPECT_TRUE(Exists(c.file));
      break;
    case Left::kEmptyTarget:
      EXPECT_TRUE(Exists(c.file)) << "the link stays";
      // ReadFile follows the link, so this looks at real.txt, which held "earlier" before the run.
      EXPECT_EQ(ReadFile(ScratchDir() + "/" + c.file), "") << "nothing partial behind the link";
      break;
  }
}

// A write past the limit also raises SIGXFSZ, whose default action kills the process. The expected
// "File too large" can therefore appear only if zepa-run runs with that signal ignored or handled.
constexpr const char* kSmallFiles = "ulimit -f 1;";  // 1024 bytes: smaller than any dump of a screen

// The FIFOs have no reader, so a plain blocking open for writing would hang; the time limit in
// ZepaRunAfter turns that into a failed case. The device is reached through a link, so the kind
// that counts is that of the link's target.
INSTANTIATE_TEST_SUITE_P(
    Dumps, WriteFailureTest,
    ::testing::Values(
        WriteFailureCase{"screen_in_a_missing_folder", "true", "", "zepamag script.txt",
                         "idle\nscreen no/s.txt\n", "no/s.txt", "No such file or directory", Left::kNothing},
        WriteFailureCase{"screen_too_large", "true", kSmallFiles, "zepamag script.txt",
                         "idle\nscreen s.txt\n", "s.txt", "File too large", Left::kNothing},
        WriteFailureCase{"attrs_too_large", "true", kSmallFiles, "zepamag script.txt", "idle\nattrs a.txt\n",
                         "a.txt", "File too large", Left::kNothing},
        WriteFailureCase{"png_too_large", "true", kSmallFiles, "zepaapp script.txt", "idle\npng p.png\n",
                         "p.png", "File too large", Left::kNothing},
        WriteFailureCase{"state_too_large", "true", kSmallFiles, "zepamag script.txt", "idle\nstate s.json\n",
                         "s.json", "File too large", Left::kNothing},
        WriteFailureCase{"apng_too_large", "true", kSmallFiles, "zepamag script.txt",
                         "apng 100 a.png\nwait 200\n", "a.png", "File too large", Left::kNothing},
        WriteFailureCase{"apng_in_a_missing_folder", "true", "", "zepamag script.txt",
                         "apng 100 no/a.png\nwait 200\n", "no/a.png", "No such file or directory",
                         Left::kNothing},
        WriteFailureCase{"apng_on_a_fifo", "mkfifo f", "", "zepamag script.txt", "apng 50 f\nwait 100\n", "f",
                         "it is a FIFO", Left::kAsItWas},
        WriteFailureCase{"earlier_file_too_large", "echo earlier >s.txt", kSmallFiles, "zepamag script.txt",
                         "idle\nscreen s.txt\n", "s.txt", "File too large", Left::kNothing},
        WriteFailureCase{"through_a_link_too_large", "echo earlier >real.txt && ln -s real.txt s.txt",
                         kSmallFiles, "zepamag script.txt", "idle\nscreen s.txt\n", "s.txt", "File too large",
                         Left::kEmptyTarget},
        WriteFailureCase{"png_on_a_fifo", "mkfifo f", "", "zepamag script.txt", "idle\npng f\n", "f",
                         "it is a FIFO", Left::kAsItWas},
        WriteFailureCase{"screen_on_a_folder", "mkdir d", "", "zepamag script.txt", "idle\nscreen d\n", "d",
                         "it is a directory", Left::kAsItWas},
        WriteFailureCase{"state_on_a_device", "ln -s /dev/null n", "", "zepamag script.txt",
                         "idle\nstate n\n", "n", "it is a device", Left::kAsItWas}),
    [](const auto& info) { return std::string(info.param.name); });

// The recording is checked before the run and written after it.
TEST(ZepaRunTest, ARecordingThatCannotBeWrittenEndsTheRun) {
  const struct {
    const char* setup;
    const char* limits;
    const char* file;
    const char* why;
  } cases[] = {
      {"mkfifo f", "", "f", "it is a FIFO"},
      {"mkdir d", "", "d", "it is a directory"},
      {"true", "", "no/m.wav", "No such file or directory"},
      {"true", kSmallFiles, "m.wav", "File too large"},
  };
  for (const auto& c : cases) {
    const RunOutcome r =
        ZepaRunAfter(c.setup, c.limits, std::string("--wav ") + c.file + " zepamag script.txt", "wait 500\n");
    EXPECT_EQ(r.code, 125) << c.file << ": " << r.err;
    // Stricter than WriteFailureTest: here the reason must follow the file name directly.
    EXPECT_NE(r.err.find(std::string("zepa-run: cannot write ") + c.file + ": " + c.why), std::string::npos)
        << r.err;
    EXPECT_EQ(r.out, "") << c.file;
    // In the other cases the setup itself made the name, so it is expected to stay.
    if (std::string(c.setup) == "true") {
      EXPECT_FALSE(Exists(c.file)) << c.file;
    }
  }
}

// A signal while a long animation is being written: the run ends as that
// signal ends it, and the partial file goes with it.
TEST(ZepaRunTest, ASignalDuringAWriteLeavesNoPartialFile) {
  for (int signal : {SIGINT, SIGTERM}) {
    // A directory for each signal, so that the second round cannot take an a.png of the first for
    // its own.
    const std::string dir = ScratchDir() + "-" + std::to_string(signal);
    // The intro's band moves in every frame: many frames to write at the end.
    const pid_t pid = test::StartZepaRunIn(dir, {"zepamag"}, "apng 20000 a.png\nwait 20000\n");
    const std::string file = dir + "/a.png";
    struct stat st {};
    bool writing = false;
    for (int i = 0; i < 40000 && !writing; ++i) {  // at most 200 s, for the sanitizers' builds
      // A file that is still empty does not count: the signal must come when there are partial
      // contents to remove.
      writing = ::stat(file.c_str(), &st) == 0 && st.st_size > 0;
      if (!writing) ::usleep(5000);
    }
    ::kill(pid, signal);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Checked only after the kill and the wait, because ASSERT_TRUE returns from the test and
    // would otherwise leave the child running and unreaped.
    ASSERT_TRUE(writing) << "the animation was never being written";
    // Exiting with a code such as 130 is not enough: the process must really die of the signal, as
    // its parent sees it.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_FALSE(::stat(file.c_str(), &st) == 0) << "a partial a.png of " << st.st_size << " bytes is left";
  }
}

TEST(ZepaRunTest, AScriptThatIsNotOneIsRefusedQuickly) {
  const struct {
    const char* script;
    const char* why;
  } cases[] = {
      {"no-such-script.txt", "No such file or directory"},
      {"folder", "Is a directory"},
      {"/dev/zero", "longer than 16 MiB"},
  };
  for (const auto& c : cases) {
    // The first form passes the name as an argument, the second has bash open it as standard
    // input: "zepamag - <folder".
    for (const std::string& how : {std::string(" "), std::string(" - <")}) {
      // Bash itself would fail on the missing script before zepa-run started. Exists() sees the
      // folder that an earlier round's setup left, so the round with the plain argument has to
      // come first. It cannot find /dev/zero below the scratch directory, hence the test for a
      // leading slash.
      if (how != " " && !Exists(c.script) && c.script[0] != '/') continue;  // nothing to redirect in
      const RunOutcome r = ZepaRunAfter("mkdir folder", "", "zepamag" + how + c.script, "");
      const std::string name = how == " " ? c.script : "-";
      EXPECT_EQ(r.code, 125) << c.script << how;
      EXPECT_NE(r.err.find("zepa-run: cannot read " + name + ": " + c.why), std::string::npos) << r.err;
      EXPECT_EQ(r.out, "");
    }
  }
}

TEST(ZepaRunTest, HelpAndVersionPrintAndExitZeroAndOtherArgumentsAreRefused) {
  const struct {
    const char* args;
    int code;
    const char* out_starts;
  } cases[] = {
      {"--help", 0, "usage: zepa-run"},  {"-h", 0, "usage: zepa-run"}, {"--version", 0, "zepa-run "},
      {"--help zepamag", 125, ""},       {"--bogus", 125, ""},         {"", 125, ""},
      {"--max-ms 0 zepamag -", 125, ""}, {"zepamag", 125, ""},
  };
  for (const auto& c : cases) {
    const RunOutcome r = ZepaRunAfter("true", "", c.args, "");
    EXPECT_EQ(r.code, c.code) << c.args;
    // Every text starts with the empty string, so for refused arguments the check that counts is
    // the empty output below.
    EXPECT_TRUE(r.out.starts_with(c.out_starts)) << c.args << ": " << r.out;
    if (c.code == 0) {
      EXPECT_EQ(r.err, "") << c.args;
    } else {
      EXPECT_EQ(r.out, "") << c.args;
      EXPECT_NE(r.err, "") << c.args;
    }
  }
  // The table above only asks for the "zepa-run " prefix; this asks that a digit stands in the
  // version line too.
  EXPECT_NE(ZepaRunAfter("true", "", "--version", "").out.find_first_of("0123456789"), std::string::npos);
}

TEST(ZepaRunTest, StateReportsTheCursorShapeAsTheBiosKeepsIt) {
  // The reader hides its cursor with shape 2020h before its menu.
  ZepaRun("zepamag", "idle\nkey Enter\nidle\nstate s.json\n");
  const std::string state = ReadFile(ScratchDir() + "/s.json");
  // The shape word holds the start line in its high byte and the end line in its low one: 2020h
  // gives 20h, which is 32, for both. The dump must show these values as they were set, although
  // the cursor is hidden.
  EXPECT_NE(state.find("\"visible\": false, \"start\": 32, \"end\": 32"), std::string::npos) << state;
}

}  // namespace
}  // namespace zepa
