// The launchers' command line: --help and --version on standard output with
// exit 0, anything else the usage on standard error with exit 2.
#include "host/launcher.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/test_support.h"

namespace zepa {
namespace {

// Runs both launcher binaries through the shell with each argument case and checks the exit code
// and which stream carries the usage text. A last test calls LaunchRequestOf directly, so starting
// without arguments is checked without running a program.
struct ArgumentCase {
  const char* args;
  int code;
  bool usage_on_stdout, usage_on_stderr;
};

TEST(LauncherTest, EachProgramAnswersItsCommandLine) {
  // The shell turns '' into one empty argument, which counts as an unknown one. --version prints
  // no usage on either stream.
  const ArgumentCase cases[] = {
      {"--help", 0, true, false},  {"-h", 0, true, false},          {"--version", 0, false, false},
      {"--bogus", 2, false, true}, {"extra", 2, false, true},       {"--help --version", 2, false, true},
      {"-", 2, false, true},       {"--version=1", 2, false, true}, {"''", 2, false, true},
  };
  const std::string dir = test::ScratchRoot() + "launcher";
  // The shell cannot create err.txt unless its directory exists.
  std::system(("mkdir -p '" + dir + "'").c_str());
  for (const char* program : {"zepamag", "zepaapp"}) {
    const std::string binary = std::string(ZEPA_BINARY_DIR) + "/host/" + program;
    for (const ArgumentCase& c : cases) {
      const std::string err = dir + "/err.txt";
      // Errors go to a file so that r.output holds standard output alone; the redirection empties
      // the file for each case.
      const test::RunResult r = test::RunCommand(binary + " " + c.args + " 2>'" + err + "'");
      const std::string errors = test::ReadFile(err);
      const std::string usage = std::string("usage: ") + program + " [--help | --version]\n";
      EXPECT_EQ(r.exit_code, c.code) << program << " " << c.args;
      EXPECT_EQ(r.output.starts_with(usage), c.usage_on_stdout)
          << program << " " << c.args << ": " << r.output;
      EXPECT_EQ(errors.starts_with(usage), c.usage_on_stderr) << program << " " << c.args << ": " << errors;
      // The stream not meant to speak must be wholly empty, not merely free of the usage line.
      if (c.code == 0) {
        EXPECT_EQ(errors, "") << program << " " << c.args;
      } else {
        EXPECT_EQ(r.output, "") << program << " " << c.args;
      }
    }
    const test::RunResult version = test::RunCommand(binary + " --version");
    EXPECT_TRUE(version.output.starts_with(std::string(program) + " ")) << version.output;
    // Any digit will do, so a new version number does not break the test.
    EXPECT_NE(version.output.find_first_of("0123456789"), std::string::npos) << version.output;
    const test::RunResult help = test::RunCommand(binary + " --help");
    for (const char* setting : {"ZEPA_HOST", "ZEPA_SCALE", "ZEPA_STATS"}) {
      EXPECT_NE(help.output.find(setting), std::string::npos) << program << " --help names " << setting;
    }
  }
}

TEST(LauncherTest, NoArgumentsRunTheProgram) {
  const char* argv[] = {"zepamag", nullptr};
  EXPECT_EQ(LaunchRequestOf(1, argv), LaunchRequest::kRun);
}

}  // namespace
}  // namespace zepa
