// The music player: playback from Start, looping through the end marker,
// the fade, stopping, and the exact timer rate, on a small module built here.
#include "platform/music.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/machine.h"
#include "reader/content/reader_content.h"

namespace zepa {
namespace {

constexpr std::size_t kInstrumentBytes = 128 * 12;
constexpr std::size_t kOrderBytes = 51;
constexpr std::size_t kPatternBytes = 64 * 9 * 2;
constexpr int kStoredPatterns = 2;

// Two stored patterns played as 0, 1, 0, then the end marker; the entries
// after the marker name patterns 5 and 6, which are not stored.
std::vector<std::uint8_t> FixtureModule() {
  std::vector<std::uint8_t> module(kInstrumentBytes + kOrderBytes + kStoredPatterns * kPatternBytes, 0);
  // Instrument 0: a plain sustained tone, both operators loud.
  const std::uint8_t organ[12] = {0x01, 0x01, 0x00, 0x10, 0xF2, 0xF2, 0x24, 0x24, 0x01, 0, 0, 0};
  std::copy(std::begin(organ), std::end(organ), module.begin());
  const std::uint8_t orders[] = {0, 1, 0, 0xFF, 5, 6};
  std::copy(std::begin(orders), std::end(orders), module.begin() + kInstrumentBytes);
  for (std::size_t i = sizeof orders; i < kOrderBytes; ++i) module[kInstrumentBytes + i] = 0xFF;
  for (int pattern = 0; pattern < kStoredPatterns; ++pattern) {
    for (int row = 0; row < 64; row += 4) {
      // A note on channel 0 every fourth row, walking up a little each pattern.
      const std::size_t cell = kInstrumentBytes + kOrderBytes + pattern * kPatternBytes + row * 9 * 2;
      module[cell] = static_cast<std::uint8_t>(49 + pattern * 5 + row / 8);
    }
  }
  return module;
}

// The figures of the PC: its timer counts at 1193182 Hz and interrupts
// every 65536 counts; the player fades over 63 of those ticks. Sound goes
// out at 48000 frames a second.
constexpr std::int64_t kPcTimerHz = 1'193'182;
constexpr std::int64_t kPcTimerCounts = 65'536;
constexpr int kPcFadeTicks = 63;
constexpr int kFramesPerSecond = 48'000;
// Frames that hold n timer ticks, the first tick coming with the first frame.
constexpr int FramesForTicks(int n) {
  return static_cast<int>(((n - 1) * kPcTimerCounts * kFramesPerSecond + kPcTimerHz - 1) / kPcTimerHz) + 1;
}

int Peak(const std::vector<std::int16_t>& samples) {
  int peak = 0;
  for (std::int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak;
}

std::vector<std::int16_t> RenderFrames(Machine& m, int frames) {
  std::vector<std::int16_t> out(2 * static_cast<std::size_t>(frames), 0x5A5A);
  m.RenderSound(out.data(), frames);
  return out;
}

class MusicTest : public ::testing::Test {
 protected:
  void StartFixture() {
    player.Init(0);
    player.SetModule(module);
    player.Start();
  }

  std::vector<std::uint8_t> module = FixtureModule();
  Machine m;
  MusicPlayer player{m.console(), m.sound()};
};

TEST_F(MusicTest, InitTakesThirtyMillisecondsAndLeavesItStopped) {
  const Dots before = m.Now();
  player.Init(0);
  EXPECT_GE(m.Now() - before, 30 * kDotsPerMs);
  EXPECT_FALSE(player.Position());
  EXPECT_EQ(m.sound().Status(), MusicStatus::kNone);
  EXPECT_EQ(Peak(RenderFrames(m, 4800)), 0);
}

TEST_F(MusicTest, PlaysFromStart) {
  StartFixture();
  EXPECT_EQ(m.sound().Status(), MusicStatus::kPlaying);
  // The first note sounds within the first tenth of a second.
  EXPECT_GT(Peak(RenderFrames(m, kFramesPerSecond / 10)), 500);
}

TEST_F(MusicTest, StartWithoutModuleOrWithABrokenOneDoesNothing) {
  player.Init(0);
  player.Start();
  EXPECT_EQ(m.sound().Status(), MusicStatus::kNone);
  const std::vector<std::uint8_t> too_short(100, 0);
  player.SetModule(too_short);
  player.Start();
  EXPECT_EQ(m.sound().Status(), MusicStatus::kNone);
  EXPECT_EQ(Peak(RenderFrames(m, 4800)), 0);
}

// The first order position that does not name a stored pattern: where
// playback has to turn back.
int EndMarkerOrder(std::span<const std::uint8_t> module, int stored_patterns) {
  for (int i = 0; i < static_cast<int>(kOrderBytes); ++i) {
    if (module[kInstrumentBytes + i] >= stored_patterns) return i;
  }
  return static_cast<int>(kOrderBytes);
}

TEST(MusicLooping, LoopsThroughTheEndMarkerWithoutReachingUnstoredPatterns) {
  const std::vector<std::uint8_t> fixture = FixtureModule();
  struct Case {
    const char* name;
    std::span<const std::uint8_t> module;
  };
  const Case cases[] = {{"fixture", fixture}, {"the reader's tune", content::kMusicModule}};
  for (const Case& c : cases) {
    const int stored = static_cast<int>((c.module.size() - kInstrumentBytes - kOrderBytes) / kPatternBytes);
    const int marker = EndMarkerOrder(c.module, stored);
    ASSERT_LT(marker, static_cast<int>(kOrderBytes)) << c.name;
    Machine m;
    MusicPlayer player(m.console(), m.sound());
    player.SetModule(c.module);
    player.Start();
    int highest_order = 0;
    int returns_to_start = 0;
    int last_order = 0;
    const int tick_frames = FramesForTicks(2) - 1;
    for (int frames = 0; frames < 180 * kFramesPerSecond; frames += tick_frames) {
      m.RenderSound(nullptr, tick_frames);
      const std::optional<MusicPosition> at = player.Position();
      ASSERT_TRUE(at);
      // Between two ticks the player may stand on the marker it is about to
      // follow; it must never get past it to the entries behind.
      ASSERT_LE(at->order, marker) << c.name << " after " << at->ticks << " ticks";
      if (at->order < marker) {
        ASSERT_LT(at->pattern, stored) << c.name << " order " << at->order;
      }
      highest_order = std::max(highest_order, at->order);
      if (at->order < last_order) ++returns_to_start;
      last_order = at->order;
    }
    EXPECT_GE(highest_order, marker - 1) << c.name;
    EXPECT_GE(returns_to_start, 1) << c.name;
    EXPECT_GT(Peak(RenderFrames(m, kFramesPerSecond)), 500)
        << c.name << ": still playing after three minutes";
  }
}

TEST_F(MusicTest, TicksAtTheTimerRateHoweverTheFramesAreSplit) {
  struct Case {
    int chunk_frames;
    int total_frames;
  };
  const Case cases[] = {{1, 20'000},
                        {479, 480'000},
                        {2637, 480'000},
                        {48'000, 10 * kFramesPerSecond},
                        {7, 2636},
                        {7, 2637},
                        // An hour: a divisor off by one count drifts a whole tick in it.
                        {48'000, 3600 * kFramesPerSecond}};
  for (const Case& c : cases) {
    Machine machine;
    MusicPlayer music(machine.console(), machine.sound());
    music.SetModule(module);
    music.Start();
    for (int done = 0; done < c.total_frames;) {
      const int chunk = std::min(c.chunk_frames, c.total_frames - done);
      machine.RenderSound(nullptr, chunk);
      done += chunk;
    }
    // The first tick comes with frame 0, the next whenever 65536 timer counts have passed.
    const std::int64_t expected =
        (static_cast<std::int64_t>(c.total_frames - 1) * kPcTimerHz) / (kPcTimerCounts * kFramesPerSecond) +
        1;
    EXPECT_EQ(music.Position()->ticks, expected) << c.chunk_frames << " x " << c.total_frames;
  }
}

TEST_F(MusicTest, FadeReachesSilenceWithinSixtyThreeTicks) {
  StartFixture();
  RenderFrames(m, kFramesPerSecond);
  player.Fade();
  EXPECT_EQ(m.sound().Status(), MusicStatus::kFading);
  // Fade comes between two ticks: 63 more ticks fit in the frames of 64.
  const std::vector<std::int16_t> fade = RenderFrames(m, FramesForTicks(kPcFadeTicks + 1));
  const std::size_t quarter = fade.size() / 4;
  const int early = Peak({fade.begin(), fade.begin() + quarter});
  const int late = Peak({fade.end() - quarter, fade.end()});
  EXPECT_GT(early, 500);
  EXPECT_LT(late, early / 2) << "the volume ramps down";
  EXPECT_EQ(Peak(RenderFrames(m, 2 * kFramesPerSecond)), 0);
  // Fade again while fading changes nothing; Done ends it.
  player.Fade();
  EXPECT_EQ(m.sound().Status(), MusicStatus::kFading);
  player.Done();
  EXPECT_EQ(m.sound().Status(), MusicStatus::kStopped);
}

TEST_F(MusicTest, EachTickOfTheFadeTakesOneSixtyThirdOffTheVolume) {
  // A twin that does not fade gives the full-volume samples to compare with.
  Machine loud_machine;
  MusicPlayer loud(loud_machine.console(), loud_machine.sound());
  loud.SetModule(module);
  loud.Start();
  StartFixture();
  RenderFrames(loud_machine, kFramesPerSecond);
  RenderFrames(m, kFramesPerSecond);
  player.Fade();
  const std::int64_t fade_start = player.Position()->ticks;
  int wrong = 0, heard_late = 0;
  std::int64_t last_tick = 0;
  for (int frame = 0; frame < FramesForTicks(kPcFadeTicks + 8); ++frame) {
    std::int16_t full[2], faded[2];
    loud_machine.RenderSound(full, 1);
    m.RenderSound(faded, 1);
    last_tick = player.Position()->ticks - fade_start;
    const int volume = std::max<int>(0, kPcFadeTicks - static_cast<int>(last_tick));
    for (int i = 0; i < 2; ++i) {
      if (faded[i] != full[i] * volume / kPcFadeTicks) ++wrong;
      if (last_tick >= kPcFadeTicks - 3 && faded[i] != 0) ++heard_late;
    }
  }
  EXPECT_EQ(wrong, 0) << "samples off the volume of their tick";
  EXPECT_EQ(last_tick, kPcFadeTicks) << "the player stops ticking where the fade ends";
  EXPECT_GT(heard_late, 0) << "the last ticks of the fade are still heard";
}

TEST_F(MusicTest, DoneStopsAndDetaches) {
  StartFixture();
  RenderFrames(m, 4800);
  player.Done();
  EXPECT_EQ(m.sound().Status(), MusicStatus::kStopped);
  EXPECT_FALSE(player.Position());
  EXPECT_EQ(Peak(RenderFrames(m, 4800)), 0);
  // Starting again after Done plays the module from the top.
  player.Start();
  EXPECT_EQ(m.sound().Status(), MusicStatus::kPlaying);
  EXPECT_EQ(player.Position()->order, 0);
}

TEST_F(MusicTest, SetModuleStopsPlaybackFirst) {
  StartFixture();
  player.SetModule(module);
  EXPECT_EQ(m.sound().Status(), MusicStatus::kStopped);
  EXPECT_EQ(Peak(RenderFrames(m, 4800)), 0);
}

TEST(MusicLifetime, DestroyingAPlayingPlayerDetachesIt) {
  const std::vector<std::uint8_t> module = FixtureModule();
  Machine m;
  {
    MusicPlayer player(m.console(), m.sound());
    player.SetModule(module);
    player.Start();
    player.Fade();
  }
  EXPECT_EQ(m.sound().Status(), MusicStatus::kStopped);
  EXPECT_EQ(Peak(RenderFrames(m, 4800)), 0);  // would touch a dead player if still attached
}

// A host's audio thread pulls samples while the program starts, fades and
// stops the music; neither side may deadlock or see a half-built player.
TEST(MusicLifetime, RenderRacesWithTheProgramThread) {
  const std::vector<std::uint8_t> module = FixtureModule();
  Machine m;
  MusicPlayer player(m.console(), m.sound());
  player.SetModule(module);
  std::atomic<bool> running{true};
  std::thread audio([&] {
    std::vector<std::int16_t> out(2 * 256);
    while (running.load()) {
      m.RenderSound(out.data(), 256);
      // An audio callback comes back every few milliseconds, not at once.
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  });
  for (int i = 0; i < 100; ++i) {
    player.Start();
    if (i % 2) player.Fade();
    player.Done();
  }
  running.store(false);
  audio.join();
  EXPECT_EQ(m.sound().Status(), MusicStatus::kStopped);
}

}  // namespace
}  // namespace zepa
