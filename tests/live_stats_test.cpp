// ZEPA_STATS's figures, on a clock and a CPU figure the test sets: every
// key of a burst counted and timed, a line for every second (idle ones
// included), and the summary printed once.
#include "host/live/live_stats.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace zepa {
namespace {

using namespace std::chrono_literals;
using Clock = LiveStats::Clock;

// Collects what the stats print.
class Output {
 public:
  Output() : file_(tmpfile()) {}
  ~Output() { std::fclose(file_); }
  std::FILE* file() { return file_; }
  std::vector<std::string> Lines() {
    std::fflush(file_);
    std::rewind(file_);
    std::vector<std::string> lines;
    char line[512];
    while (std::fgets(line, sizeof line, file_)) lines.emplace_back(line);
    return lines;
  }

 private:
  std::FILE* file_;
};

struct Fixture {
  Clock::time_point t0{};
  double cpu = 0;
  Output out;
  LiveStats stats{"zepamag", true, true, t0, [this] { return cpu; }, out.file()};
};

TEST(LiveStats, EveryKeyOfABurstIsCountedAndTimed) {
  Fixture f;
  for (int i = 0; i < 22; ++i) f.stats.KeyTaken(f.t0 + 100ms);  // a paste: all in one frame
  f.stats.Presented(f.t0 + 130ms);
  f.stats.KeyTaken(f.t0 + 500ms);
  f.stats.Presented(f.t0 + 590ms);
  f.stats.Presented(f.t0 + 600ms);  // no key waits: no figure
  f.stats.Finish(f.t0 + 2s, 140);
  const std::vector<std::string> lines = f.out.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "zepamag: key to picture for 23 keys: median 30 ms, worst 90 ms\n");
  EXPECT_NE(lines[1].find("140 frames captured, 3 presented in 2.0 s"), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("23 keys"), std::string::npos) << lines[1];
}

TEST(LiveStats, EverySecondHasItsLineIdleOnesIncluded) {
  Fixture f;
  f.stats.Tick(f.t0 + 500ms, 35);  // not a second yet
  EXPECT_TRUE(f.out.Lines().empty());
  f.cpu = 0.5;
  f.stats.Tick(f.t0 + 1010ms, 71);
  f.cpu = 0.5 + 0.3;                 // 10% of a core over the three idle seconds that follow
  f.stats.Tick(f.t0 + 4010ms, 281);  // the loop slept through them
  const std::vector<std::string> lines = f.out.Lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "zepamag stats: 1.000 s, 0 presented, 71 captured, 0 keys, 49.5% CPU\n");
  EXPECT_EQ(lines[1], "zepamag stats: 2.000 s, 0 presented, 281 captured, 0 keys, 10.0% CPU\n");
  EXPECT_EQ(lines[3], "zepamag stats: 4.000 s, 0 presented, 281 captured, 0 keys, 10.0% CPU\n");
  EXPECT_EQ(f.stats.NextLineDue(), f.t0 + 5s);
}

TEST(LiveStats, TheSummaryComesOnceAndNoLineTwice) {
  Fixture f;
  f.stats.Tick(f.t0 + 1s, 70);
  f.stats.Finish(f.t0 + 1s, 70, "; drawn through the software renderer");
  f.stats.Finish(f.t0 + 1s, 70);
  const std::vector<std::string> lines = f.out.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0], lines[1]);
  EXPECT_NE(lines[1].find("over the run; drawn through the software renderer\n"), std::string::npos)
      << lines[1];
}

TEST(LiveStats, OffPrintsNothingAndWithoutLinesOnlyTheEnd) {
  struct Case {
    bool on, every_second;
    std::size_t lines;
  };
  for (const Case c : {Case{false, true, 0}, Case{true, false, 1}}) {
    Output out;
    LiveStats stats(
        "zepaapp", c.on, c.every_second, Clock::time_point{}, [] { return 0.0; }, out.file());
    stats.Tick(Clock::time_point{} + 3s, 210);
    stats.Finish(Clock::time_point{} + 3s, 210);
    EXPECT_EQ(out.Lines().size(), c.lines) << c.on << c.every_second;
  }
}

}  // namespace
}  // namespace zepa
