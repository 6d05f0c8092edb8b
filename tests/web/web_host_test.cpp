// The browser host's pacing over a recording page: machine time follows the
// page's clock, a busy program hands the page its turn about once a frame,
// and a program blocked on a key wakes only a few times a second. And the
// music the page is handed.
#include "host/web/web_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "host/web/web_page.h"
#include "platform/music.h"
#include "reader/content/reader_content.h"

namespace zepa {
namespace {

// The page: a clock that moves only when the host waits, and an audio
// output (when its rate is set) that has played up to that clock.
struct RecordingPage {
  double now_ms = 0;
  int waits = 0;
  int presents = 0;
  std::function<void()> on_wait;
  int audio_rate_hz = 0;
  double queued_frames = 0;  // at the output's rate
  // The least queued ahead of the output when a wait ends, in output frames.
  double least_ahead_frames = 1e18;
  std::vector<float> heard_left, heard_right;  // all that was queued
};
RecordingPage page;

}  // namespace

namespace web_page {
double NowMs() { return page.now_ms; }
void Wait(double ms) {
  page.now_ms += ms;
  ++page.waits;
  if (page.audio_rate_hz > 0) {
    const double played = page.now_ms * page.audio_rate_hz / 1000;
    page.least_ahead_frames = std::min(page.least_ahead_frames, page.queued_frames - played);
  }
  if (page.on_wait) page.on_wait();
}
void Present(const std::uint8_t*, int, int) { ++page.presents; }
std::optional<double> AudioFramesPlayed() {
  if (page.audio_rate_hz == 0) return std::nullopt;
  return page.now_ms * 48;  // in frames at 48000 Hz
}
int AudioOutputRateHz() { return page.audio_rate_hz; }
void QueueAudio(const float* left, const float* right, int frames) {
  page.queued_frames += frames;
  page.heard_left.insert(page.heard_left.end(), left, left + frames);
  page.heard_right.insert(page.heard_right.end(), right, right + frames);
}
void ShowText(const ScreenImage&, const FontImage&) {}
void OfferFile(const std::string&, std::span<const std::uint8_t>, const std::string&) {}
}  // namespace web_page

namespace {

class WebHostTest : public ::testing::Test {
 protected:
  void SetUp() override { page = {}; }
};

TEST_F(WebHostTest, ABusyProgramKeepsToTheWallClockAndYieldsEveryFrame) {
  WebHost host(OplCore::kFast);
  const int code = host.Run([](Machine& m) {
    for (int i = 0; i < 10'000; ++i) m.console().Delay(1);  // ten seconds, a millisecond at a time
    return 7;
  });
  EXPECT_EQ(code, 7);
  EXPECT_NEAR(page.now_ms, 10'000, 20);
  // 70.086 frames a second: about a turn for each, never one a millisecond.
  EXPECT_GE(page.waits, 600);
  EXPECT_LE(page.waits, 720);
}

TEST_F(WebHostTest, AProgramWaitingForAKeyWakesOnlyAFewTimesASecond) {
  WebHost host(OplCore::kFast);
  page.on_wait = [&host] {
    if (page.now_ms >= 5'000 && page.now_ms < 6'000) host.PostKey({0x1E, 'a'});
  };
  const int code = host.Run([](Machine& m) { return m.console().ReadKey(); });
  EXPECT_EQ(code, 'a');
  EXPECT_GE(page.now_ms, 5'000);
  EXPECT_LE(page.now_ms, 5'200);
  // The cursor's blink phase changes every 8 frames (114 ms): about 9 turns a second.
  EXPECT_LE(page.waits, 50);
  EXPECT_GE(page.waits, 40);
}

TEST_F(WebHostTest, WithNothingBlinkingAWaitingProgramWakesLessOften) {
  WebHost host(OplCore::kFast);
  page.on_wait = [&host] {
    if (page.now_ms >= 5'000 && page.now_ms < 6'000) host.PostKey({0x1E, 'a'});
  };
  const int code = host.Run([](Machine& m) {
    m.video().Out(0x3D4, 0x0A);  // CRTC cursor start register
    m.video().Out(0x3D5, 0x20);  // bit 5: cursor off
    return m.console().ReadKey();
  });
  EXPECT_EQ(code, 'a');
  // Every 16 frames (228 ms), enough to keep the music fed.
  EXPECT_LE(page.waits, 26);
  EXPECT_GE(page.waits, 20);
}

TEST_F(WebHostTest, AStillScreenIsDrawnOnlyWhenTheCursorBlinks) {
  WebHost host(OplCore::kFast);
  host.Run([](Machine& m) {
    m.console().Delay(3'000);
    return 0;
  });
  // The cursor changes phase every 8 frames (114 ms): 27 pictures in 3 s, not 210.
  EXPECT_GE(page.presents, 26);
  EXPECT_LE(page.presents, 28);
}

// The output plays a tenth of a second at a time, so the queue must still
// hold that much when the program next gets its turn, also where it waits
// longest: at a still screen. And it must follow the output's clock, not
// run away from it.
TEST_F(WebHostTest, TheMusicStaysAheadOfTheAudioOutput) {
  for (const int rate_hz : {44100, 48000}) {
    SCOPED_TRACE(rate_hz);
    page = {};
    page.audio_rate_hz = rate_hz;
    WebHost host(OplCore::kFast);
    page.on_wait = [&host] {
      if (page.now_ms >= 10'000) host.PostKey({0x1E, 'a'});
    };
    host.Run([](Machine& m) {
      m.video().Out(0x3D4, 0x0A);  // CRTC cursor start register
      m.video().Out(0x3D5, 0x20);  // bit 5: cursor off: nothing on the screen changes
      m.console().ReadKey();
      m.console().Delay(2'000);  // and then busy
      return 0;
    });
    EXPECT_GE(page.least_ahead_frames, rate_hz / 10);
    const double played = page.now_ms * rate_hz / 1000;
    EXPECT_LE(page.queued_frames - played, rate_hz * 0.6);
  }
}

// Jumps of more than a quarter of the range from one sample to the next, in
// seconds 5 to 15 of the magazine's tune on `core` as the page is handed it.
int HeardClicks(OplCore core) {
  page = {};
  page.audio_rate_hz = 48000;
  WebHost host(core);
  host.Run([](Machine& m) {
    MusicPlayer player(m.console(), m.sound());
    player.SetModule(content::kMusicModule);
    player.Start();
    m.console().Delay(15'000);
    return 0;
  });
  constexpr std::size_t kFrom = 5 * 48000, kTo = 15 * 48000;
  int clicks = 0;
  for (const std::vector<float>* channel : {&page.heard_left, &page.heard_right}) {
    EXPECT_GE(channel->size(), kTo);
    for (std::size_t i = kFrom + 1; i < std::min(channel->size(), kTo); ++i) {
      clicks += std::abs((*channel)[i] - (*channel)[i - 1]) > 8000.0f / 32768;
    }
  }
  return clicks;
}

// The light chip clicks at the drum hits unless smoothed, as the live hosts
// smooth it.
TEST_F(WebHostTest, TheLightChipIsHeardClickingNoMoreThanTheReference) {
  const int reference = HeardClicks(OplCore::kNuked);
  const int light = HeardClicks(OplCore::kFast);
  EXPECT_LE(light, reference);
}

}  // namespace
}  // namespace zepa
