// The live host's program thread without a display: keys through the
// host-side queue, the finish listener's lifetime, and the pacing against a
// clock the test moves itself.
#include "host/live/live_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

#include "host/base/key_queue.h"
#include "platform/video.h"

namespace zepa {
namespace {

using namespace std::chrono_literals;

// A wall clock that moves only as far as the test lets it: a wait for a
// time within the limit jumps there at once, a wait past it blocks (in real
// time) until the test raises the limit or the waiter is woken.
class TestClock final : public WallClock {
 public:
  TimePoint Now() override { return TimePoint(std::chrono::nanoseconds(now_ns_.load())); }
  void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, TimePoint until,
                 const std::function<bool()>& ready) override {
    const std::int64_t until_ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(until.time_since_epoch()).count();
    ++waits_;
    while (!ready()) {
      const std::int64_t limit = limit_ns_.load();
      if (until_ns <= limit) {
        if (until_ns > now_ns_.load()) now_ns_.store(until_ns);
        return;
      }
      if (limit > now_ns_.load()) now_ns_.store(limit);
      wake.wait_for(lock, 1ms);
    }
  }
  void LetRunTo(std::chrono::milliseconds limit) { limit_ns_.store(std::chrono::nanoseconds(limit).count()); }
  // Time passes with the program unable to run (a stopped process).
  void Jump(std::chrono::milliseconds by) {
    const std::int64_t ns = std::chrono::nanoseconds(by).count();
    now_ns_ += ns;
    limit_ns_ += ns;
  }
  bool Reached(std::chrono::milliseconds t) { return now_ns_.load() >= std::chrono::nanoseconds(t).count(); }
  int Waits() const { return waits_.load(); }  // how often the program thread went to sleep

 private:
  std::atomic<int> waits_{0};
  std::atomic<std::int64_t> now_ns_{0};
  std::atomic<std::int64_t> limit_ns_{0};
};

// Waits in real time for `done`, at most a few seconds (or `bound`).
template <typename Done>
bool Eventually(Done done, std::chrono::milliseconds bound = 5s) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (!done() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
  return done();
}

Dots MachineMs(int ms) { return static_cast<Dots>(ms) * kDotsPerMs; }

// --- the key queue ---

TEST(KeyQueueTest, DropsPastItsBound) {
  KeyQueue queue(3);
  for (std::uint8_t ch : {'a', 'b', 'c'}) EXPECT_TRUE(queue.Push({0x1E, ch}));
  EXPECT_FALSE(queue.Push({0x1E, 'd'})) << "full";
  EXPECT_EQ(queue.Dropped(), 1u);
}

// Reads every key the program would find now, without waiting.
std::string ReadWaiting(Machine& m) {
  std::string read;
  while (m.console().KeyPressed()) read += static_cast<char>(m.console().ReadKey());
  return read;
}

TEST(KeyQueueTest, FeedsTheBiosBufferOnlyAsFarAsItHasRoomAndInOrder) {
  Machine m;
  KeyQueue queue;
  const std::string sent = "abcdefghijklmnopqrstuvwxyz";
  for (char ch : sent) queue.Push({0x1E, static_cast<std::uint8_t>(ch)});
  queue.FeedInto(m);
  queue.FeedInto(m);  // again before the machine has taken the first ones in
  const std::string first = ReadWaiting(m);
  EXPECT_EQ(first, sent.substr(0, 15)) << "the BIOS keeps 15 keys";
  queue.FeedInto(m);
  EXPECT_EQ(first + ReadWaiting(m), sent);
  EXPECT_TRUE(queue.Empty());
  EXPECT_EQ(m.keyboard().KeysWaiting(), 0u);
}

TEST(KeyQueueTest, TopsUpABufferThatStillHoldsKeys) {
  Machine m;
  KeyQueue queue;
  for (char ch : std::string("0123456789ABCDEFGHIJ")) queue.Push({0x1E, static_cast<std::uint8_t>(ch)});
  queue.FeedInto(m);
  m.console().KeyPressed();  // the waiting keys reach the buffer
  EXPECT_EQ(m.console().ReadKey(), '0');
  EXPECT_EQ(m.console().ReadKey(), '1');
  queue.FeedInto(m);  // two places free
  EXPECT_EQ(ReadWaiting(m), "23456789ABCDEFG");
  EXPECT_FALSE(queue.Empty()) << "H to J wait for room";
}

TEST(KeyQueueTest, ABreakTakesTheWaitingKeysWithIt) {
  Machine m;
  KeyQueue queue;
  for (char ch : std::string("xyz")) queue.Push({0x2D, static_cast<std::uint8_t>(ch)});
  queue.BreakInto(m);
  queue.FeedInto(m);
  EXPECT_THROW(m.console().ReadKey(), ProgramEnd);
  EXPECT_TRUE(queue.Empty());
}

// --- keys that arrive together ---

std::string Burst(int count) {
  std::string keys;
  for (int i = 0; i < count; ++i) keys += static_cast<char>('!' + i % 90);
  return keys;
}

void PostText(LiveProgram& live, const std::string& text) {
  for (char ch : text) live.PostKey(Keystroke{0x1E, static_cast<std::uint8_t>(ch)});
}

TEST(LiveProgramTest, AThousandKeysPostedAtOnceReachTheProgramWholeAndInOrder) {
  for (const int count : {150, 1000}) {
    const std::string sent = Burst(count);
    std::string read;
    LiveProgram live([&](Machine& m) {
      while (read.size() < sent.size()) read += static_cast<char>(m.console().ReadKey());
      return 0;
    });
    PostText(live, sent);  // before the program runs: all of them wait at once
    live.Start();
    ASSERT_TRUE(live.WaitFinished(10s)) << count << " keys: the program still waits after " << read.size();
    EXPECT_EQ(read, sent);
    EXPECT_EQ(live.KeysDropped(), 0u);
  }
}

TEST(LiveProgramTest, KeysStillQueuedAreReadWithoutSleeping) {
  // A hundred keys wait at the start, far more than the BIOS buffer takes:
  // each time the program has read the buffer empty, the next keys are
  // there to be fed in. The wall clock stands still, so a program thread
  // that slept although keys were pending would stay asleep.
  TestClock clock;
  const std::string sent = Burst(100);
  std::string read;
  std::atomic<Dots> read_at{0};
  LiveProgram live(
      [&](Machine& m) {
        while (read.size() < sent.size()) read += static_cast<char>(m.console().ReadKey());
        read_at = m.Now();
        return 0;
      },
      {}, &clock);
  PostText(live, sent);
  live.Start();
  const bool finished = live.WaitFinished(3s);
  if (!finished) clock.LetRunTo(1'000'000ms);  // let it go to its end all the same
  ASSERT_TRUE(live.WaitFinished(5s));
  EXPECT_TRUE(finished) << "the program slept with keys pending";
  EXPECT_EQ(read, sent);
  EXPECT_EQ(clock.Waits(), 0) << "no sleep was due";
  EXPECT_LT(read_at.load(), kDotsPerFrame) << "machine time moved on while keys waited";
}

TEST(LiveProgramTest, KeysBeyondTheQueuesBoundAreRefusedAndCounted) {
  std::atomic<bool> go{false};
  LiveProgram live([&](Machine& m) {
    while (!go) m.console().Delay(1);
    return 0;
  });
  int accepted = 0;
  for (int i = 0; i < 20'000; ++i) accepted += live.PostKey(Keystroke{0x1E, 'x'});
  EXPECT_GE(accepted, 1000) << "a paste of thousands of keys fits";
  EXPECT_LT(accepted, 20'000);
  EXPECT_EQ(live.KeysDropped(), static_cast<std::uint64_t>(20'000 - accepted));
  EXPECT_TRUE(live.InputPending());
  go = true;
  live.Start();
  EXPECT_TRUE(live.WaitFinished(5s));
}

TEST(LiveProgramTest, CtrlBreakDropsTheKeysStillQueued) {
  std::string read;
  LiveProgram live([&](Machine& m) -> int {
    for (;;) read += static_cast<char>(m.console().ReadKey());
  });
  PostText(live, Burst(100));
  live.PostBreak();
  live.Start();
  ASSERT_TRUE(live.WaitFinished(5s));
  EXPECT_EQ(live.ExitCode(), 255);
  EXPECT_EQ(read, "") << "the keys typed before the break went with it";
}

// --- the end of the program ---

TEST(LiveProgramTest, TheFinishListenerSeesTheEndAndIsDoneBeforeTheProgramGoes) {
  std::atomic<bool> saw_finished{false};
  std::atomic<bool> listener_done{false};
  {
    LiveProgram* self = nullptr;
    LiveProgram live([](Machine&) { return 4; }, {.finished = [&] {
                       saw_finished = self->Finished();
                       std::this_thread::sleep_for(50ms);  // a slow wake-up of the host loop
                       listener_done = true;
                     }});
    self = &live;
    live.Start();
    ASSERT_TRUE(live.WaitFinished(5s));
    EXPECT_EQ(live.ExitCode(), 4);
  }  // the host's loop has returned: whatever the listener wakes is about to go
  EXPECT_TRUE(saw_finished) << "a host woken by the listener must find the program finished";
  EXPECT_TRUE(listener_done) << "the listener still ran after the LiveProgram was gone";
}

TEST(LiveProgramTest, AProgramThatFailsEndsWithSeventy) {
  LiveProgram live([](Machine&) -> int { throw std::runtime_error("broken"); });
  live.Start();
  ASSERT_TRUE(live.WaitFinished(5s));
  EXPECT_EQ(live.ExitCode(), 70);
}

TEST(LiveProgramTest, TheFinalFrameHoldsWhatWasWrittenAfterTheLastFrameBoundary) {
  LiveProgram live([](Machine& m) {
    m.console().Delay(30);
    m.console().WriteText("Z");
    return 0;
  });
  live.Start();
  ASSERT_TRUE(live.WaitFinished(5s));
  FrameCapture newest;
  std::uint64_t seen = 0;
  ASSERT_TRUE(live.TakeNewestFrame(newest, &seen));
  EXPECT_EQ(newest.text[0], ' ');
  const FrameCapture final_frame = live.FinalFrame();
  EXPECT_EQ(final_frame.text[0], 'Z');
  EXPECT_GT(final_frame.number, newest.number);
}

// --- pacing against the wall clock ---

TEST(LiveProgramTest, ABusyProgramIsHeldToTheWallClock) {
  TestClock clock;
  std::atomic<bool> stop{false};
  LiveProgram live(
      [&](Machine& m) {
        while (!stop) m.console().KeyPressed();  // polls as fast as the host lets it
        return 0;
      },
      {}, &clock);
  clock.LetRunTo(500ms);
  live.Start();
  ASSERT_TRUE(Eventually([&] { return clock.Reached(500ms); }));
  std::this_thread::sleep_for(50ms);  // room to run ahead, were it not held
  // 500 ms at 70.086 frames a second.
  EXPECT_GE(live.FramesCompleted(), 34u);
  EXPECT_LE(live.FramesCompleted(), 36u) << "machine time ran ahead of the wall clock";
  clock.LetRunTo(1000ms);
  ASSERT_TRUE(Eventually([&] { return live.FramesCompleted() >= 70; }));
  EXPECT_LE(live.FramesCompleted(), 71u);
  stop = true;
  clock.LetRunTo(100'000ms);
  EXPECT_TRUE(live.WaitFinished(5s));
}

TEST(LiveProgramTest, MachineTimePassesWhileReadKeyWaitsAndTheNewestFrameIsPublished) {
  TestClock clock;
  std::atomic<Dots> read_at{0};
  LiveProgram live(
      [&](Machine& m) {
        m.console().ReadKey();
        read_at = m.Now();
        return 0;
      },
      {}, &clock);
  clock.LetRunTo(2000ms);
  live.Start();
  ASSERT_TRUE(Eventually([&] { return clock.Reached(2000ms); }));
  live.PostKey(Keystroke{0x1E, 'a'});
  ASSERT_TRUE(live.WaitFinished(5s));
  EXPECT_GE(read_at.load(), MachineMs(2000) - kDotsPerFrame)
      << "machine time stood still while the program waited";
  EXPECT_LE(read_at.load(), MachineMs(2000) + kDotsPerFrame);
  FrameCapture newest;
  std::uint64_t seen = 0;
  ASSERT_TRUE(live.TakeNewestFrame(newest, &seen));
  EXPECT_GE(newest.number, 138u) << "two seconds of frames";
  EXPECT_EQ(newest.number + 1, live.FramesCompleted()) << "the frame taken is the newest";
}

// Hours of wall time in seconds of test: a program that waits in Delay
// keeps pace, one frame of machine time per frame of wall time, however
// long it has been running.
TEST(LiveProgramTest, TheMachineKeepsPaceAfterSixMinutesAndAnHour) {
  for (const std::chrono::milliseconds at :
       {std::chrono::milliseconds(6min), std::chrono::milliseconds(1h)}) {
    TestClock clock;
    std::atomic<bool> stop{false};
    LiveProgram live(
        [&](Machine& m) {
          while (!stop) m.console().Delay(5);
          return 0;
        },
        {}, &clock);
    clock.LetRunTo(at);
    live.Start();
    // An hour of frames takes a moment, longer under the sanitizers.
    ASSERT_TRUE(Eventually([&] { return clock.Reached(at); }, 30s)) << at.count() << " ms";
    std::this_thread::sleep_for(50ms);  // room to run ahead, were it not held
    const std::uint64_t frames_then = live.FramesCompleted();
    // 70.087 frames a wall second.
    const double expected = 70.087 * static_cast<double>(at.count()) / 1000;
    EXPECT_NEAR(static_cast<double>(frames_then), expected, 2) << at.count() << " ms: machine time ran away";
    clock.LetRunTo(at + 1s);
    ASSERT_TRUE(Eventually([&] { return clock.Reached(at + 1s); }));
    std::this_thread::sleep_for(50ms);
    EXPECT_NEAR(static_cast<double>(live.FramesCompleted() - frames_then), 70, 2) << at.count() << " ms";
    stop = true;
    clock.LetRunTo(at + 1000s);
    EXPECT_TRUE(live.WaitFinished(5s));
  }
}

// A stopped process: the time it was stopped does not count, so a program
// waiting for a key (and its music) carries on from where it stood.
TEST(LiveProgramTest, TimeWhilePausedDoesNotCountForTheMachine) {
  for (const bool busy : {false, true}) {
    TestClock clock;
    std::atomic<Dots> read_at{0};
    std::atomic<bool> stop{false};
    LiveProgram live(
        [&](Machine& m) {
          if (busy) {
            while (!stop) m.console().Delay(5);
          } else {
            m.console().ReadKey();
          }
          read_at = m.Now();
          return 0;
        },
        {}, &clock);
    clock.LetRunTo(1000ms);
    live.Start();
    ASSERT_TRUE(Eventually([&] { return clock.Reached(1000ms); }));
    std::this_thread::sleep_for(20ms);
    live.Pause();
    clock.Jump(10min);
    live.Resume();
    clock.LetRunTo(10min + 2000ms);
    ASSERT_TRUE(Eventually([&] { return clock.Reached(10min + 2000ms); }));
    std::this_thread::sleep_for(20ms);
    stop = true;
    live.PostKey(Keystroke{0x1E, 'a'});
    ASSERT_TRUE(live.WaitFinished(5s));
    EXPECT_GE(read_at.load(), MachineMs(2000) - 2 * kDotsPerFrame) << (busy ? "busy" : "waiting");
    EXPECT_LE(read_at.load(), MachineMs(2000) + 2 * kDotsPerFrame)
        << (busy ? "busy" : "waiting") << ": machine time jumped over the pause";
    EXPECT_LE(live.FramesCompleted(), 142u) << "two seconds of frames, not ten minutes";
  }
}

// --- sleeping while the program waits ---

struct StillScreenRun {
  int sleeps = 0;            // times the program thread slept
  int pictures = 0;          // frames published with a picture of their own
  int frames_published = 0;  // frames published at all
  Dots read_at = 0;          // machine time when the key was read
};

// Ten seconds of a program waiting in ReadKey on a screen it leaves alone.
StillScreenRun WaitTenSeconds(bool cursor_on) {
  TestClock clock;
  std::atomic<int> pictures{0}, frames{0};
  std::atomic<Dots> read_at{0};
  LiveProgram live(
      [&](Machine& m) {
        if (!cursor_on) m.video().SetCursorShape(cursor_shape::kNone);
        m.console().WriteText("waiting");
        m.console().ReadKey();
        read_at = m.Now();
        return 0;
      },
      {.frame = [&] { ++frames; }, .picture = [&] { ++pictures; }}, &clock);
  clock.LetRunTo(10'000ms);
  live.Start();
  const bool reached = Eventually([&] { return clock.Reached(10'000ms); });
  EXPECT_TRUE(reached) << "machine time was held back while the program waited";
  if (!reached) clock.LetRunTo(1'000'000ms);  // let the program go to its end all the same
  StillScreenRun run;
  run.sleeps = clock.Waits();
  live.PostKey(Keystroke{0x1E, 'a'});
  EXPECT_TRUE(live.WaitFinished(5s));
  run.pictures = pictures;
  run.frames_published = frames;
  run.read_at = read_at;
  return run;
}

TEST(LiveProgramTest, AProgramWaitingOnAStillScreenSleepsUntilTheKey) {
  const StillScreenRun run = WaitTenSeconds(false);
  // 701 frames passed; one wake-up a frame is what this saves.
  EXPECT_LE(run.sleeps, 20);
  EXPECT_LE(run.frames_published, 20) << "each wake-up publishes only the newest frame";
  EXPECT_LE(run.pictures, 3) << "the text, then nothing moves";
  EXPECT_GE(run.read_at, MachineMs(10'000) - kDotsPerFrame) << "machine time caught up on waking";
}

TEST(LiveProgramTest, AProgramWaitingUnderABlinkingCursorWakesForEachBlink) {
  const StillScreenRun run = WaitTenSeconds(true);
  // The cursor shows for 8 frames and hides for 8: 701 frames hold 87 changes.
  EXPECT_GE(run.pictures, 86) << "a blink of the cursor was slept through";
  EXPECT_LE(run.pictures, 90);
  EXPECT_LE(run.sleeps, 2 * 90) << "woke more often than the picture changes";
  EXPECT_GE(run.read_at, MachineMs(10'000) - kDotsPerFrame);
}

}  // namespace
}  // namespace zepa
