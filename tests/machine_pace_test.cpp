// Pacing machine time to the wall clock: the conversion at the edges of
// what the clocks count (minutes, hours, days, the largest times), and the
// pace a host loop keeps there.
#include "host/base/machine_pace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace zepa {
namespace {

constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();
// The largest machine time in whole milliseconds (what zepa-run's --max-ms still takes).
constexpr std::int64_t kLargestMachineMs = 325'661'042'188'220;

struct Span {
  const char* name;
  std::int64_t ms;
};

constexpr Span kEdges[] = {{"six minutes", 6 * 60'000},
                           {"one hour", 3'600'000},
                           {"ten days", 10 * 86'400'000LL},
                           {"292 years", 292LL * 365 * 86'400'000}};

TEST(MachinePace, WholeMillisecondsConvertExactlyAtEveryEdge) {
  for (const Span& edge : kEdges) {
    const Dots dots = edge.ms * 28'322;  // the dot clock: 28.322 MHz
    const WallNs ns = edge.ms * 1'000'000;
    EXPECT_EQ(WallSpanOf(dots), ns) << edge.name;
    EXPECT_EQ(MachineSpanOf(ns), dots) << edge.name;
    // One dot more is due a nanosecond later (rounded up); a nanosecond
    // less has not yet reached the dot (rounded down).
    EXPECT_EQ(WallSpanOf(dots + 1), ns + 36) << edge.name << ": 35.3 ns a dot, rounded up";
    EXPECT_EQ(MachineSpanOf(ns - 1), dots - 1) << edge.name;
    EXPECT_EQ(MachineSpanOf(ns + 35), dots) << edge.name;
    EXPECT_EQ(MachineSpanOf(ns + 36), dots + 1) << edge.name;
  }
}

TEST(MachinePace, TheLargestTimesSaturateInsteadOfWrapping) {
  // The machine clock's end lies about ten thousand years out: beyond any
  // wall time in nanoseconds.
  EXPECT_EQ(WallSpanOf(kLargestMachineMs * 28'322), kLargest);
  EXPECT_EQ(WallSpanOf(kLargest), kLargest);
  // The wall clock's end, 292 years, is well inside the machine's.
  EXPECT_EQ(MachineSpanOf(kLargest), 261'224'342'827'800'960);
  EXPECT_EQ(WallSpanOf(-5), 0);
  EXPECT_EQ(MachineSpanOf(-5), 0);

  MachinePace pace(kDotsPerMs);
  pace.Start(kLargest - 1'000'000'000, kLargest - 28'322'000);  // a second before both ends
  EXPECT_EQ(pace.WallTimeOf(kLargest), kLargest);
  EXPECT_EQ(pace.MachineTimeOf(kLargest), kLargest);
  EXPECT_EQ(pace.WallTimeOf(kLargest - 14'161'000), kLargest - 500'000'000) << "half a second before";
  EXPECT_EQ(pace.MachineTimeOf(kLargest - 500'000'000), kLargest - 14'161'000);
  EXPECT_EQ(pace.MachineTimeOf(0), kLargest - 28'322'000) << "a wall time before the start is the start";
}

// What a host loop does with a busy program: a frame of machine time, a
// little work, and a wait whenever the pace says the machine is ahead.
// Returns the frames completed in ten seconds of wall time from (wall, machine).
int FramesInTenSeconds(MachinePace& pace, WallNs wall, Dots machine) {
  const WallNs end = wall + 10'000'000'000;
  int frames = 0;
  while (wall < end) {
    machine += kDotsPerFrame;
    ++frames;
    wall += 200'000;  // 0.2 ms of work a frame
    if (const std::optional<WallNs> until = pace.Check(wall, machine)) {
      EXPECT_GE(*until, wall);
      wall = *until;
    }
  }
  return frames;
}

struct PaceCase {
  std::string name;
  WallNs wall_start;
  Dots machine_start;
  std::int64_t elapsed_ms;  // from the start to where the count begins
};

TEST(MachinePace, ABusyMachineKeepsSeventyFramesAWallSecondAtEveryEdge) {
  std::vector<PaceCase> cases;
  for (const Span& edge : kEdges) cases.push_back({edge.name, 0, 0, edge.ms});
  cases.push_back({"a steady clock far from its origin", 5'000'000'000'000'000'000, 123, 3'600'000});
  // Re-based late: both clocks a minute before their ends.
  cases.push_back({"the clocks' last minute", kLargest - 70'000'000'000, kLargest - 60 * 28'322'000LL, 0});
  for (const PaceCase& c : cases) {
    MachinePace pace(kDotsPerMs);
    pace.Start(c.wall_start, c.machine_start);
    const WallNs wall = c.wall_start + c.elapsed_ms * 1'000'000;
    const Dots machine = c.machine_start + c.elapsed_ms * 28'322;
    const int frames = FramesInTenSeconds(pace, wall, machine);
    // 70.087 frames a second.
    EXPECT_GE(frames, 700) << c.name;
    EXPECT_LE(frames, 702) << c.name;
  }
}

TEST(MachinePace, FarBehindItRebasesAndStoppedTimeIsSkipped) {
  MachinePace pace(kDotsPerFrame);
  pace.Start(1'000, 0);
  // 100 ms behind: caught up, no re-base.
  EXPECT_EQ(pace.Check(1'000 + 100'000'000, 0), std::nullopt);
  EXPECT_FALSE(pace.Rebased());
  // Ten minutes behind: carry on from here.
  const WallNs later = 1'000 + 600'000'000'000;
  EXPECT_EQ(pace.Check(later, 5), std::nullopt);
  EXPECT_TRUE(pace.Rebased());
  EXPECT_EQ(pace.MachineTimeOf(later), 5);
  // Ahead by more than the slack: wait until the machine time is due.
  const Dots ahead = 5 + 2 * kDotsPerFrame;
  EXPECT_EQ(pace.Check(later, ahead), pace.WallTimeOf(ahead));
  EXPECT_FALSE(pace.Rebased());
  EXPECT_EQ(pace.Check(later, 5 + kDotsPerFrame), std::nullopt) << "within the slack";
  // A stop of an hour: machine time due afterwards is what was due before it.
  pace.Skip(3'600'000'000'000);
  EXPECT_EQ(pace.MachineTimeOf(later + 3'600'000'000'000), 5);
}

}  // namespace
}  // namespace zepa
