// The window's present pacing against a made-up clock: the event loop as the
// window host runs it, woken by every captured frame, sleeping as long as
// the pacer says, presenting when it says a frame is due.
#include "host/sdl/present_pacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace zepa {
namespace {

using Clock = PresentPacer::Clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

constexpr double kCaptureHz = 70.087;  // the VGA text mode's frame rate

struct Present {
  Clock::time_point at;
  std::int64_t frame;  // the newest captured when it was taken
};

struct Timeline {
  std::vector<Present> presents;
  std::vector<Clock::time_point> captured;  // when each frame was captured
};

// Frames captured at kCaptureHz for `capturing`, then none for a second.
Timeline Simulate(int refresh_hz, std::chrono::duration<double> capturing) {
  PresentPacer pacer(refresh_hz);
  Timeline run;
  const Clock::time_point start{};
  const auto capture_at = [&](std::int64_t k) {
    return start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(k / kCaptureHz));
  };
  const Clock::time_point end_of_captures = start + std::chrono::duration_cast<Clock::duration>(capturing);
  const Clock::time_point end = end_of_captures + std::chrono::seconds(1);
  std::int64_t next_capture = 0, newest = -1, taken = -1;
  Clock::time_point now = start;
  while (now < end) {
    const Clock::time_point capture = capture_at(next_capture);
    const Clock::time_point timeout = now + pacer.Wait(now, milliseconds(100));
    if (capture <= timeout && capture < end_of_captures) {
      now = std::max(now, capture);
      newest = next_capture++;
      run.captured.push_back(now);
      pacer.FrameWaiting();
    } else {
      now = timeout;
    }
    if (!pacer.Due(now)) continue;
    const bool fresh = newest > taken;
    taken = newest;
    pacer.Taken(now, fresh);
    if (fresh) run.presents.push_back({now, newest});
  }
  return run;
}

// The most presents in any one second.
int MostInASecond(const std::vector<Present>& presents) {
  int most = 0;
  for (std::size_t i = 0, j = 0; j < presents.size(); ++j) {
    while (presents[j].at - presents[i].at >= std::chrono::seconds(1)) ++i;
    most = std::max(most, static_cast<int>(j - i + 1));
  }
  return most;
}

TEST(PresentPacerTest, PresentsNoMoreOftenThanTheDisplayAndNeverLeavesTheNewestBehind) {
  struct Case {
    const char* what;
    int refresh_hz;
    int most_in_a_second;  // in any one second: the rate, and the one a second's edge may catch
    int least, most;       // of the 211 frames of three seconds
    double worst_wait_ms;  // from a frame's capture to a present that shows it or a newer one
  } const cases[] = {
      {"a 60 Hz display, slower than the capture: one a refresh", 60, 61, 178, 181, 1000.0 / 60 + 1},
      {"a 50 Hz display", 50, 51, 148, 151, 1000.0 / 50 + 1},
      {"a 144 Hz display, faster than the capture: every frame", 144, 71, 211, 211, 1},
      {"a display that does not say: every frame", 0, 71, 211, 211, 1},
  };
  for (const Case& c : cases) {
    const Timeline run = Simulate(c.refresh_hz, std::chrono::seconds(3));
    ASSERT_EQ(run.captured.size(), 211u) << c.what;
    ASSERT_FALSE(run.presents.empty()) << c.what;
    for (std::size_t i = 1; i < run.presents.size(); ++i) {
      ASSERT_GT(run.presents[i].frame, run.presents[i - 1].frame) << c.what << ": a frame presented twice";
    }
    EXPECT_LE(MostInASecond(run.presents), c.most_in_a_second) << c.what;
    EXPECT_GE(static_cast<int>(run.presents.size()), c.least) << c.what;
    EXPECT_LE(static_cast<int>(run.presents.size()), c.most) << c.what;
    EXPECT_EQ(run.presents.back().frame, 210) << c.what << ": the last frame captured never shown";
    // Every captured frame is on screen, or overtaken by a newer one, soon.
    std::size_t p = 0;
    for (std::size_t k = 0; k < run.captured.size(); ++k) {
      while (p < run.presents.size() && run.presents[p].frame < static_cast<std::int64_t>(k)) ++p;
      ASSERT_LT(p, run.presents.size()) << c.what;
      const double waited =
          std::chrono::duration<double, std::milli>(run.presents[p].at - run.captured[k]).count();
      EXPECT_LE(waited, c.worst_wait_ms) << c.what << ": frame " << k;
    }
  }
}

TEST(PresentPacerTest, SleepsUntilSomethingHappensWhenNoFrameWaits) {
  PresentPacer pacer(60);
  const Clock::time_point now{};
  EXPECT_EQ(pacer.Wait(now, milliseconds(100)), milliseconds(100));
  pacer.FrameWaiting();
  EXPECT_TRUE(pacer.Due(now)) << "nothing presented yet";
  EXPECT_EQ(pacer.Wait(now, milliseconds(100)), milliseconds(0));
  pacer.Taken(now, true);
  pacer.FrameWaiting();
  EXPECT_FALSE(pacer.Due(now + milliseconds(16)));
  EXPECT_TRUE(pacer.Due(now + microseconds(16667)));
  EXPECT_EQ(pacer.Wait(now + milliseconds(10), milliseconds(100)), milliseconds(7));
  // A frame that showed nothing new costs no refresh.
  pacer.Taken(now + microseconds(16667), false);
  pacer.FrameWaiting();
  EXPECT_TRUE(pacer.Due(now + microseconds(16700)));
  // A present a millisecond late for its refresh keeps the beat: the next is due at the one after.
  pacer.Taken(now + microseconds(17700), true);
  pacer.FrameWaiting();
  EXPECT_TRUE(pacer.Due(now + microseconds(33334)));
  // One far behind starts the beat anew, a whole refresh later.
  pacer.Taken(now + milliseconds(80), true);
  pacer.FrameWaiting();
  EXPECT_FALSE(pacer.Due(now + milliseconds(96)));
  EXPECT_TRUE(pacer.Due(now + microseconds(96667)));
}

}  // namespace
}  // namespace zepa
