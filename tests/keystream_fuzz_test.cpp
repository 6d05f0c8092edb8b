// Seeded random key streams against both programs: every run ends with an
// exit code or with the program waiting for a key, never by the time limit;
// the generator writes only complete applications, only into its directory.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "host/headless/headless_session.h"
#include "host/programs.h"
#include "tests/test_support.h"

namespace zepa {
namespace {

// Scratch space of this process alone: builds may run the same tests at once.
using test::ScratchRoot;

namespace fs = std::filesystem;

// Plays seeded random keys into the two programs and checks how each run stops and which files it
// leaves. RandomKey draws one key name at a time; RunStream presses them in a HeadlessSession
// inside this process, while RandomScript writes them out as text for the zepa-run command. Both
// draw in the same order, so without breaks a seed means the same keys either way. The fixture
// puts each test in an empty work directory, and the tests finish by checking what was left there.
const std::vector<std::string>& KeyNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n = {"Enter", "Esc",  "Space", "Backspace", "Tab",  "Up",  "Down", "Left",
                                  "Right", "Home", "End",   "PgUp",      "PgDn", "Ins", "Del"};
    for (int f = 1; f <= 10; ++f) n.push_back("F" + std::to_string(f));
    return n;
  }();
  return names;
}

// Enter, Esc, Space and the cursor keys drive the programs forward; the rest
// is noise, every code 0..255 among it.
std::string RandomKey(std::mt19937& rng, int break_one_in) {
  std::uniform_int_distribution<int> pick(0, 99);
  const int roll = pick(rng);
  // Zero turns breaks off, and testing it first also keeps the distribution from getting the
  // invalid range 0 to -1. With breaks on, each key costs an extra draw, so the same seed then
  // gives a different stream.
  if (break_one_in > 0 && std::uniform_int_distribution<int>(0, break_one_in - 1)(rng) == 0)
    return "CtrlBreak";
  // Of 100 rolls, 25 give Enter, 10 one of the four keys below, 25 a key from the whole name list
  // and 40 a numeric code.
  if (roll < 25) return "Enter";
  // Rolls 25 to 34 are spread by their remainder: 25 is Up, 26 Space, 27 Esc, 28 Down, and so on
  // round.
  if (roll < 35)
    return std::vector<std::string>{"Down", "Up", "Space", "Esc"}[static_cast<std::size_t>(roll % 4)];
  if (roll < 60) return KeyNames()[std::uniform_int_distribution<std::size_t>(0, KeyNames().size() - 1)(rng)];
  return "code " + std::to_string(std::uniform_int_distribution<int>(0, 255)(rng));
}

struct FuzzRun {
  // Empty when the session has no exit code to give, so the tests look at the value only after
  // checking for one.
  std::optional<int> exit_code;
  StopReason reason;
  int keys = 0;
};

FuzzRun RunStream(const ProgramFn& program, std::uint32_t seed, int keys, int break_one_in) {
  std::mt19937 rng(seed);
  // The limit is one hour of machine time, counted in dots.
  HeadlessSession session(program, 3'600'000 * kDotsPerMs);
  session.Idle();
  FuzzRun run{};
  // The program may end long before the stream does; run.keys then holds how many keys were really
  // sent.
  for (; run.keys < keys && !session.Ended(); ++run.keys) {
    session.Key(RandomKey(rng, break_one_in));
    // Mostly one key at a time, sometimes typed ahead.
    if (std::uniform_int_distribution<int>(0, 3)(rng) != 0) session.Idle();
  }
  if (!session.Ended()) session.RunToEnd();
  run.exit_code = session.ExitCode();
  run.reason = session.Reason();
  return run;
}

class InScratchDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's own name keeps the tests of this fixture apart. The work directory sits one level
    // down so that a file written to the parent shows up beside it.
    outer_ = fs::path(ScratchRoot()) /
             ("keystream_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an earlier run left, since stale files would be judged as output of this one.
    fs::remove_all(outer_);
    fs::create_directories(outer_ / "work");
    in_work_.emplace(outer_ / "work");
  }
  void TearDown() override { in_work_.reset(); }

  // Everything the program left: only plain files inside the work directory.
  void ExpectOnlyCompleteApplications() {
    for (const auto& entry : fs::directory_iterator(outer_)) {
      EXPECT_EQ(entry.path().filename(), "work") << "written outside its directory: " << entry.path();
    }
    for (const auto& entry : fs::recursive_directory_iterator(outer_ / "work")) {
      // The walk is recursive, but a subdirectory already fails here. ASSERT leaves this helper
      // only, not the test that called it.
      ASSERT_TRUE(entry.is_regular_file()) << entry.path();
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name.ends_with("-zepa.app")) << "left behind: " << name;
      // The end mark is the last thing in a complete file, so one cut short fails even under its
      // final name. An empty work directory passes.
      EXPECT_TRUE(test::ReadFile(entry.path()).ends_with(std::string(31, ' ') + "[eof]\r\n"))
          << name << " is incomplete";
    }
  }

  fs::path outer_;
  std::optional<test::CurrentDirectory> in_work_;
};

using KeystreamFuzz = InScratchDirectory;

TEST_F(KeystreamFuzz, TheGeneratorSurvivesRandomKeys) {
  std::optional<ProgramFn> generator = ProgramByName("zepaapp");
  ASSERT_TRUE(generator);
  int applications = 0;
  for (std::uint32_t seed = 1; seed <= 12; ++seed) {
    // Seeds 3, 6, 9 and 12 run with breaks, about one in 1500 keys, or two in a full stream of
    // 3000.
    const FuzzRun run = RunStream(*generator, seed, 3000, seed % 3 == 0 ? 1500 : 0);
    EXPECT_NE(run.reason, StopReason::kTimeLimit) << "seed " << seed;
    if (run.exit_code) {
      EXPECT_TRUE(*run.exit_code == 0 || *run.exit_code == 255)
          << "seed " << seed << " exit " << *run.exit_code;
    }
    // Adds one for exit code 0; an empty exit code compares unequal to 0 and adds nothing.
    applications += run.exit_code == 0;
  }
  ExpectOnlyCompleteApplications();
  // The count goes into the test report and is not checked, so a change in the keys may alter it
  // freely.
  RecordProperty("applications", applications);
}

TEST_F(KeystreamFuzz, TheReaderSurvivesRandomKeys) {
  std::optional<ProgramFn> reader = ProgramByName("zepamag");
  ASSERT_TRUE(reader);
  for (std::uint32_t seed = 1; seed <= 8; ++seed) {
    const FuzzRun run = RunStream(*reader, seed, 3000, seed % 2 == 0 ? 2000 : 0);
    EXPECT_NE(run.reason, StopReason::kTimeLimit) << "seed " << seed;
    if (run.exit_code) {
      EXPECT_TRUE(*run.exit_code == 0 || *run.exit_code == 255) << "seed " << seed;
    }
  }
  ExpectOnlyCompleteApplications();  // the reader writes nothing at all
}

// The same streams as zepa-run scripts, run by the zepa-run command itself.
std::string RandomScript(std::uint32_t seed, int keys) {
  std::mt19937 rng(seed);
  std::string script = "idle\n";
  for (int i = 0; i < keys; ++i) {
    // Scripts are made without breaks, hence the 0.
    script += "key " + RandomKey(rng, 0) + "\n";
    if (std::uniform_int_distribution<int>(0, 3)(rng) != 0) script += "idle\n";
  }
  return script + "state final.json\nend\n";
}

TEST_F(KeystreamFuzz, ZepaRunScriptsOfRandomKeysEndOrWait) {
  const std::string zepa_run = std::string(ZEPA_BINARY_DIR) + "/host/zepa-run";
  for (const char* program : {"zepamag", "zepaapp"}) {
    if (!ProgramByName(program)) continue;
    for (std::uint32_t seed = 101; seed <= 104; ++seed) {
      // The temporary stream closes at the end of this statement, so the script is complete on
      // disk before the command reads it.
      std::ofstream(outer_ / "work" / "script.txt") << RandomScript(seed, 1500);
      const std::string command = "cd '" + (outer_ / "work").string() + "' && '" + zepa_run +
                                  "' --max-ms 3600000 " + program + " script.txt > out.txt 2>&1";
      const int status = std::system(command.c_str());
      // This status is the shell's. How the program itself ended is read from the last line of the
      // output below.
      ASSERT_TRUE(WIFEXITED(status)) << program << " seed " << seed;
      std::ifstream out(outer_ / "work" / "out.txt");
      std::string last, line;
      while (std::getline(out, line)) last = line;
      EXPECT_TRUE(last.starts_with("exit ") || last.ends_with("ms: waiting for a key"))
          << program << " seed " << seed << ": " << last;
      // The three helper files must go before the final check, which rejects any name not ending
      // in -zepa.app. Applications the program wrote stay for it.
      fs::remove(outer_ / "work" / "script.txt");
      fs::remove(outer_ / "work" / "out.txt");
      fs::remove(outer_ / "work" / "final.json");
    }
  }
  ExpectOnlyCompleteApplications();
}

}  // namespace
}  // namespace zepa
