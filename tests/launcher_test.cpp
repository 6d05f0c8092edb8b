// The launchers' command line: --help and --version on standard output with
// exit 0, anything else what is wrong and the usage on standard error with
// exit 2; and the host they pick.
#include "host/launcher.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/test_support.h"

namespace zepa {
namespace {

struct ArgumentCase {
  const char* args;
  int code;
  bool usage_on_stdout;
  const char* complaint;  // the first line on standard error before the usage; none when ""
};

TEST(LauncherTest, EachProgramAnswersItsCommandLine) {
  const ArgumentCase cases[] = {
      {"--help", 0, true, ""},
      {"-h", 0, true, ""},
      {"--version", 0, false, ""},
      {"--bogus", 2, false, "unknown option '--bogus'"},
      {"-x", 2, false, "unknown option '-x'"},
      {"--version=1", 2, false, "unknown option '--version=1'"},
      {"extra", 2, false, "unexpected argument 'extra'"},
      {"--help --version", 2, false, "unexpected argument '--version'"},
      {"--help --bogus", 2, false, "unknown option '--bogus'"},
      {"-", 2, false, "unexpected argument '-'"},
      {"''", 2, false, "unexpected argument ''"},
  };
  const std::string dir = test::ScratchRoot() + "launcher";
  std::system(("mkdir -p '" + dir + "'").c_str());
  for (const char* program : {"zepamag", "zepaapp"}) {
    const std::string binary = std::string(ZEPA_BINARY_DIR) + "/host/" + program;
    for (const ArgumentCase& c : cases) {
      const std::string err = dir + "/err.txt";
      const test::RunResult r = test::RunCommand(binary + " " + c.args + " 2>'" + err + "'");
      const std::string errors = test::ReadFile(err);
      const std::string usage = std::string("usage: ") + program + " [--help | --version]\n";
      EXPECT_EQ(r.exit_code, c.code) << program << " " << c.args;
      EXPECT_EQ(r.output.starts_with(usage), c.usage_on_stdout)
          << program << " " << c.args << ": " << r.output;
      const std::string complaint = *c.complaint ? program + std::string(": ") + c.complaint + "\n" : "";
      EXPECT_EQ(errors.starts_with(complaint + usage), *c.complaint != '\0')
          << program << " " << c.args << ": " << errors;
      if (c.code == 0) {
        EXPECT_EQ(errors, "") << program << " " << c.args;
      } else {
        EXPECT_EQ(r.output, "") << program << " " << c.args;
      }
    }
    const test::RunResult version = test::RunCommand(binary + " --version");
    EXPECT_TRUE(version.output.starts_with(std::string(program) + " ")) << version.output;
    EXPECT_NE(version.output.find_first_of("0123456789"), std::string::npos) << version.output;
    const test::RunResult help = test::RunCommand(binary + " --help");
    for (const char* setting : {"ZEPA_HOST", "ZEPA_SCALE", "ZEPA_STATS"}) {
      EXPECT_NE(help.output.find(setting), std::string::npos) << program << " --help names " << setting;
    }
  }
}

// Without a display SDL would run on its invisible offscreen driver for
// ever: the launcher refuses as when no host fits, whether the window is
// forced or a display is named that does not answer.
TEST(LauncherTest, NoWindowWithoutADisplay) {
  const std::string dir = test::ScratchRoot() + "launcher-no-display";
  std::system(("mkdir -p '" + dir + "'").c_str());
  const std::string binary = std::string(ZEPA_BINARY_DIR) + "/host/zepamag";
  for (const char* env : {"ZEPA_HOST=sdl", "ZEPA_HOST=sdl DISPLAY=:5999", "DISPLAY=:5999"}) {
    const test::RunResult r =
        test::RunCommand("cd '" + dir + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + env +
                         " timeout -k 1 20 " + binary + " </dev/null 2>err.txt");
    EXPECT_EQ(r.exit_code, 1) << env;
    EXPECT_NE(test::ReadFile(dir + "/err.txt").find("zepamag: no display and no terminal to run in"),
              std::string::npos)
        << env << ": " << test::ReadFile(dir + "/err.txt");
  }
}

TEST(LauncherTest, NoArgumentsRunTheProgram) {
  const char* argv[] = {"zepamag", nullptr};
  EXPECT_EQ(LaunchRequestOf(1, argv), LaunchRequest::kRun);
}

}  // namespace
}  // namespace zepa
