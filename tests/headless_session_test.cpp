/*
 * Drives programs on the headless host and checks where they stop, what they show and how much
 * machine time has passed. The first half runs small programs inside the test through
 * HeadlessSession: keys go in by Key, Press or Type, time moves by Idle, Wait or RunToEnd, and
 * then the screen, the exit code and the stop reason are read. The zepa-run tests give the same
 * kind of steps as a script to the command and judge its exit code, output and dump files. Machine
 * time is compared exactly in several places, so results must not depend on the speed of the
 * computer running them.
 */
#include "host/headless/headless_session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "reader/reader.h"
#include "tests/test_support.h"

namespace zepa {
namespace {

// Scratch space of this process alone: builds may run the same tests at once.
using test::ScratchRoot;

// Echoes keys until Esc; 'q' quits with 3; 'p' starts polling with KeyPressed and Delay(60).
int EchoProgram(Machine& m) {
  Console& c = m.console();
  c.WriteText("ready");
  for (;;) {
    const std::uint8_t key = c.ReadKey();
    if (key == 27) return 0;
    // Ends the program from inside the loop by an exception; the session reports the 3 as its exit
    // code.
    if (key == 'q') throw ProgramEnd{3};
    // KeyPressed leaves the key that ends the polling in the buffer, so the ReadKey at the top of
    // the loop takes it and it is echoed. The 'p' itself is not.
    if (key == 'p') {
      while (!c.KeyPressed()) c.Delay(60);
      continue;
    }
    // The echo comes after the delay, so a blank column 6 shows that the program is still inside
    // it.
    if (key == 'd') c.Delay(5000);
    char text[2] = {static_cast<char>(key), 0};
    c.WriteText(text);
  }
}

TEST(HeadlessSessionTest, IdleStopsWhereTheProgramWaitsForAKey) {
  HeadlessSession s(EchoProgram);
  s.Idle();
  EXPECT_FALSE(s.Ended());
  EXPECT_EQ(s.RowText(1).substr(0, 5), "ready");
  s.Type("ab");
  EXPECT_EQ(s.RowText(1).substr(0, 7), "readyab");
  s.Press("Esc");
  EXPECT_TRUE(s.Ended());
  EXPECT_EQ(s.ExitCode(), 0);
  EXPECT_EQ(s.Reason(), StopReason::kEnded);
}

TEST(HeadlessSessionTest, AProgramEndingEarlyGivesItsCode) {
  HeadlessSession s(EchoProgram);
  s.Idle();
  s.Press("q");
  EXPECT_EQ(s.ExitCode(), 3);
}

TEST(HeadlessSessionTest, APollingLoopCountsAsWaitingAfterAHundredMilliseconds) {
  HeadlessSession s(EchoProgram);
  s.Idle();
  s.Press("p");
  EXPECT_FALSE(s.Ended());
  // The polls are 60 ms apart, so 100 ms have passed by the second one, at about 120 ms. The upper
  // bound of 300 ms leaves room for a poll more, but not for an idle that runs on.
  const Dots polled_from = s.Now();
  s.Idle();  // already waiting: returns after the next two polls
  EXPECT_GE(s.Now() - polled_from, 100 * kDotsPerMs);
  EXPECT_LT(s.Now() - polled_from, 300 * kDotsPerMs);
  s.Press("x");
  EXPECT_EQ(s.CharAt(6, 1), 'x');
}

TEST(HeadlessSessionTest, WaitStopsInTheMiddleOfADelay) {
  HeadlessSession s(EchoProgram);
  s.Idle();
  // Key hands the key over without running on to the next wait, as Press would; otherwise the 5000
  // ms would be over before the Wait began.
  s.Key("d");
  const Dots start = s.Now();
  s.Wait(1000);
  EXPECT_EQ(s.Now() - start, 1000 * kDotsPerMs);
  EXPECT_EQ(s.CharAt(6, 1), ' ') << "still inside the delay";
  s.Idle();
  EXPECT_EQ(s.CharAt(6, 1), 'd');
  EXPECT_GE(s.Now() - start, 5000 * kDotsPerMs);
}

TEST(HeadlessSessionTest, WaitWhileBlockedLetsTimePass) {
  HeadlessSession s(EchoProgram);
  s.Idle();
  const Dots start = s.Now();
  s.Wait(250);
  // Exact, because the blocked program does nothing of its own: the session alone moves the clock.
  EXPECT_EQ(s.Now() - start, 250 * kDotsPerMs);
  EXPECT_FALSE(s.Ended());
}

TEST(HeadlessSessionTest, RunningToTheEndWhileWaitingForAKeyStopsTheProgram) {
  HeadlessSession s(EchoProgram);
  s.RunToEnd();
  EXPECT_TRUE(s.Ended());
  // No exit code, since the program was stopped and did not return; the reason tells this apart
  // from a normal end.
  EXPECT_EQ(s.ExitCode(), std::nullopt);
  EXPECT_EQ(s.Reason(), StopReason::kWaitingForKey);
}

TEST(HeadlessSessionTest, RunningToTheEndWhilePollingForAKeyStopsTheProgram) {
  HeadlessSession s(EchoProgram);
  s.Idle();
  s.Key("p");
  s.RunToEnd();
  EXPECT_EQ(s.Reason(), StopReason::kWaitingForKey);
  // The stop comes soon after polling is recognised as waiting, not after a long run up to a time
  // limit.
  EXPECT_LT(s.Now(), 1000 * kDotsPerMs);
}

TEST(HeadlessSessionTest, TheTimeLimitStopsABusyProgram) {
  HeadlessSession s(
      [](Machine& m) -> int {
        // The loop neither reads nor polls for a key, so Idle finds no place to stop and the limit
        // passed to the session has to end it.
        for (;;) m.console().Delay(10);
      },
      2000 * kDotsPerMs);
  s.Idle();
  EXPECT_TRUE(s.Ended());
  EXPECT_EQ(s.Reason(), StopReason::kTimeLimit);
  EXPECT_EQ(s.Now(), 2000 * kDotsPerMs);
}

TEST(HeadlessSessionTest, CtrlBreakEndsTheProgramWith255) {
  HeadlessSession s(EchoProgram);
  s.Idle();
  s.Press("CtrlBreak");
  EXPECT_EQ(s.ExitCode(), 255);
  EXPECT_EQ(s.RowText(1).substr(0, 7), "ready^C");
}

TEST(HeadlessSessionTest, KeyNamesAreTheKeyboardsNamesAndCtrlBreak) {
  const std::optional<KeyInput> brk = KeyInputByName("CtrlBreak");
  ASSERT_TRUE(brk);
  EXPECT_TRUE(brk->IsBreak());
  for (const char* name : {"Enter", "F10", "code 255", "a", "é"}) {
    const std::optional<KeyInput> input = KeyInputByName(name);
    ASSERT_TRUE(input) << name;
    EXPECT_EQ(input->key, KeystrokeByName(name)) << name;
  }
  // Names must match in full and in case: one letter too many or a small c is refused.
  for (const char* bad : {"Enterr", "ctrlbreak", ""}) EXPECT_FALSE(KeyInputByName(bad)) << bad;
}

TEST(HeadlessSessionTest, TheSameStepsGiveTheSameResult) {
  // Each call builds a new session, and the time is compared along with the screen, so a
  // difference of a single dot fails. The 'p' brings the polling loop into the comparison.
  auto run = [] {
    HeadlessSession s(EchoProgram);
    s.Idle();
    s.Type("hello");
    s.Press("p");
    s.Idle();
    s.Press("z");
    return std::pair{s.ScreenText(), s.Now()};
  };
  EXPECT_EQ(run(), run());
}

// The music handed on as it is made (zepa-run's --wav) is the music a
// session keeps, sample for sample, to its last flush.
TEST(HeadlessSessionTest, SoundHandedOnIsTheSoundKept) {
  auto record = [](bool handed_on) {
    std::vector<std::int16_t> handed;  // outlives the session, which hands on to its end
    HeadlessSession s(RunReader);
    // Recording is switched on before the program first runs, so both ways start from the same
    // sample. The steps that follow are shared and differ in nothing but where the sound goes.
    if (handed_on) {
      s.RecordSoundTo([&](const std::int16_t* samples, std::size_t count) {
        handed.insert(handed.end(), samples, samples + count);
      });
    } else {
      s.RecordSound(true);
    }
    s.Idle();
    s.Press("Enter");
    s.Wait(1500);
    s.Press("Esc");
    s.RunToEnd();
    EXPECT_EQ(s.ExitCode(), 0);
    // The result is taken after RunToEnd, while the session still exists.
    return handed_on ? handed : s.Sound();
  };
  const std::vector<std::int16_t> kept = record(false), handed = record(true);
  // Two silent recordings would also be equal, so the comparison means something only if a sample
  // is not zero.
  EXPECT_TRUE(std::any_of(kept.begin(), kept.end(), [](std::int16_t v) { return v != 0; }))
      << "the tune played";
  EXPECT_EQ(handed.size(), kept.size());
  EXPECT_TRUE(handed == kept);
}

// --- the zepa-run command ---

using RunResult = test::ZepaRunResult;

// The directory is named after the running test, so calls within one test share it and must follow
// one another.
RunResult RunScript(const std::string& args, const std::string& script) {
  // Tests run in parallel processes: each gets files of its own.
  return test::RunZepaRunIn(ScratchRoot() + ::testing::UnitTest::GetInstance()->current_test_info()->name(),
                            args, script);
}

TEST(ZepaRunTest, ABadScriptLineIsReportedWithItsNumberBeforeAnythingRuns) {
  for (const char* bad : {"jump\n", "key Nonsense\n", "wait soon\n", "screen\n", "key Enter x0\n"}) {
    const RunResult r = RunScript("zepamag", std::string("# comment\n\nidle\n") + bad);
    EXPECT_EQ(r.code, 125) << bad;
    EXPECT_NE(r.err.find(":4:"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "") << bad;
  }
}

TEST(ZepaRunTest, UnknownProgramsAndBadArgumentsAreRefused) {
  EXPECT_EQ(RunScript("zepagame", "idle\n").code, 125);
  EXPECT_EQ(RunScript("--max-ms soon zepamag", "idle\n").code, 125);
}

}  // namespace
}  // namespace zepa

namespace zepa {
namespace {

using test::ReadFile;

// Runs zepa-run in a directory of its own so the dumps and any files the
// program writes stay apart.
RunResult RunIn(const std::string& dir, const std::string& args, const std::string& script) {
  return test::RunZepaRunIn(dir, args, script);
}

TEST(ZepaRunTest, AScriptEndingWhileTheProgramWaitsStopsIt) {
  const std::string dir = ScratchRoot() + "/zepa_run_waits";
  const RunResult r = RunIn(dir, "zepaapp", "idle\nstate s.json\n");
  EXPECT_EQ(r.code, 125);
  EXPECT_NE(r.out.find("stopped at "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" ms: waiting for a key\n"), std::string::npos) << r.out;
  // The state is dumped while the program still waits, before the end of the script stops it, so
  // there is no exit code to write.
  EXPECT_NE(ReadFile(dir + "/s.json").find("\"exited\": null"), std::string::npos);
}

TEST(ZepaRunTest, TheTimeLimitIsReported) {
  const std::string dir = ScratchRoot() + "/zepa_run_limit";
  const RunResult r = RunIn(dir, "--max-ms 3000 zepaapp", "idle\n");
  EXPECT_EQ(r.code, 125);
  // The whole output is compared: the limit falls during the first idle, at exactly 3000 ms, and
  // nothing else is printed.
  EXPECT_EQ(r.out, "stopped at 3000 ms: time limit\n");
}

TEST(ZepaRunTest, TheSameScriptGivesByteIdenticalDumps) {
  const std::string script =
      "idle\nkey Enter\nidle\nkey Enter\nkey Down x2\nwait 777\n"
      "screen a.txt\nattrs a.hex\nstate a.json\npng a.png\nkey Esc\nidle\nscreen b.txt\n";
  std::string first[5], second[5];
  const char* files[] = {"a.txt", "a.hex", "a.json", "a.png", "b.txt"};
  // Each run has its own directory, so the second cannot pass by reading the files of the first.
  for (std::string* out : {first, second}) {
    const std::string dir = ScratchRoot() + "/zepa_run_same_" + (out == first ? "1" : "2");
    RunIn(dir, "zepaapp", script);
    for (int i = 0; i < 5; ++i) out[i] = ReadFile(dir + "/" + files[i]);
  }
  for (int i = 0; i < 5; ++i) {
    // Two empty strings would be equal, so each dump must first hold something.
    EXPECT_FALSE(first[i].empty()) << files[i];
    EXPECT_EQ(first[i], second[i]) << files[i];
  }
  // The text dump is 25 rows of 80 characters.
  std::istringstream rows(first[0]);
  int count = 0;
  for (std::string row; std::getline(rows, row); ++count) {
    // Counts characters, not bytes: UTF-8 continuation bytes have 10 as their top bits and are
    // left out. A line character stored as E2 94 80 counts once, for its E2.
    EXPECT_EQ(std::count_if(row.begin(), row.end(), [](char c) { return (c & 0xC0) != 0x80; }), 80) << row;
  }
  EXPECT_EQ(count, 25);
}

TEST(ZepaRunTest, DumpsAfterTheProgramEndedShowTheFinalState) {
  const std::string dir = ScratchRoot() + "/zepa_run_final";
  // Quit from the generator's menu: Up from entry 1 stays, Down four times reaches Quit.
  const RunResult r = RunIn(
      dir, "zepaapp", "idle\nkey Enter\nidle\nkey Down x4\nkey Enter\nidle\nkey a\nwait 10\nstate s.json\n");
  // Here the code is the program's own 0. The key and the wait after the end are accepted without
  // turning the run into an error.
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("exit 0 at "), std::string::npos) << r.out;
  EXPECT_NE(ReadFile(dir + "/s.json").find("\"exited\": 0"), std::string::npos);
}

// --- the headless host's idle and keys before the start ---

// Polls once, again 50 ms later, then animates for 5 s before it reads a key.
int PollsOnTheWay(Machine& m) {
  Console& c = m.console();
  // The two polls span 50 ms, short of the 100 ms that count as waiting, and none follows during
  // the 5000 ms delay. Idle must therefore run on to the ReadKey, 5050 ms in.
  c.KeyPressed();
  c.Delay(50);
  c.KeyPressed();
  c.Delay(5000);
  c.WriteText("asking");
  return c.ReadKey();
}

TEST(HeadlessSessionTest, PollsLessThanAHundredMillisecondsApartDoNotStopAnIdle) {
  HeadlessSession s(PollsOnTheWay);
  s.Idle();
  EXPECT_FALSE(s.Ended());
  EXPECT_EQ(s.RowText(1).substr(0, 6), "asking");
  EXPECT_GE(s.Now(), 5050 * kDotsPerMs);
}

// Echoes every key it reads.
int Echo(Machine& m) {
  Console& c = m.console();
  c.WriteText(">");
  for (;;) {
    const char key[2] = {static_cast<char>(c.ReadKey()), 0};
    c.WriteText(key);
  }
}

TEST(HeadlessSessionTest, KeysBeforeTheProgramRunsWaitInTheBufferUpToItsCapacity) {
  HeadlessSession s(Echo);
  // Twenty keys, a to t, are sent before the program has run. The first fifteen, a to o, are kept
  // and the last five are lost; the blank after the o proves it.
  for (int i = 0; i < 20; ++i) s.Key(std::string(1, static_cast<char>('a' + i)));
  s.Idle();
  EXPECT_EQ(s.RowText(1).substr(0, 17), ">abcdefghijklmno ");
}

TEST(HeadlessSessionTest, ACtrlBreakBeforeTheProgramRunsEndsItAtItsFirstWrite) {
  HeadlessSession s(Echo);
  s.Key("a");
  s.Key("CtrlBreak");
  s.Idle();
  EXPECT_EQ(s.ExitCode(), 255);
  EXPECT_EQ(s.RowText(1).substr(0, 3), "^C ") << "the waiting key was dropped, the prompt never written";
  // cursor_y counts from 0, so 1 is the second row.
  EXPECT_EQ(s.machine().console().State().cursor_y, 1) << "a line end follows";
}

}  // namespace
}  // namespace zepa
