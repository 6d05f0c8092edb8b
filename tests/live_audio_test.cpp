// The live hosts' sound: which FM chip ZEPA_OPL names, that the machine's
// music really plays on it (and on the reference chip unless told), and the
// full-buffer beep as it comes out of a sound device.
#include "host/live/live_audio.h"

#include <adplug/hsc.h>
#include <adplug/nemuopl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/machine.h"
#include "platform/module_provider.h"
#include "platform/music.h"
#include "reader/content/reader_content.h"
#include "tests/test_support.h"

namespace zepa {
namespace {

TEST(OplCoreTest, NamesOfTheChips) {
  struct Case {
    const char* name;
    std::optional<OplCore> core;
  } const cases[] = {
      {"", OplCore::kFast},    {"fast", OplCore::kFast}, {"nuked", OplCore::kNuked},
      {"Nuked", std::nullopt}, {"opl3", std::nullopt},   {"fast ", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(OplCoreByName(c.name), c.core) << "'" << c.name << "'";
}

// The line a run without sound gives says why in plain words, whatever the
// audio library's own message was: a driver that is not there, a device
// that cannot be opened.
TEST(LiveAudioTest, NoSoundIsSaidInPlainWords) {
  struct Case {
    const char* driver;
    const char* device;  // AUDIODEV: ALSA's device name
    const char* cause;
  } const cases[] = {
      {"no-such-driver", "", "the audio driver SDL_AUDIODRIVER names is not available here"},
      {"alsa", "hw:97,0", "no sound device was found"},
  };
  for (const Case& c : cases) {
    setenv("SDL_AUDIODRIVER", c.driver, 1);
    setenv("AUDIODEV", c.device, 1);
    LiveProgram live([](Machine&) { return 0; });
    LiveAudio audio(live, true);
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("AUDIODEV");
    EXPECT_FALSE(audio.playing()) << c.driver;
    EXPECT_EQ(audio.error(), c.cause) << c.driver;
    EXPECT_EQ(audio.error().find("ALSA"), std::string::npos) << "the library's own words";
  }
}

// The first `seconds` of the tune as the machine plays it on `core`; the
// machine's own choice when none is given.
std::vector<std::int16_t> TuneOn(std::optional<OplCore> core, int seconds) {
  Machine machine;
  if (core) {
    WithOplCore([](Machine&) { return 0; }, *core)(machine);
  }
  MusicPlayer player(machine.console(), machine.sound());
  player.SetModule(content::kMusicModule);
  player.Start();
  std::vector<std::int16_t> samples(static_cast<std::size_t>(2 * kSampleRateHz * seconds));
  machine.RenderSound(samples.data(), kSampleRateHz * seconds);
  return samples;
}

double RmsDb(const std::vector<std::int16_t>& samples) {
  double sum = 0;
  for (const std::int16_t s : samples) sum += static_cast<double>(s) * s;
  return 10 * std::log10(sum / static_cast<double>(samples.size()) / (32768.0 * 32768.0));
}

TEST(OplCoreTest, TheMusicPlaysOnTheChosenChipAndOnTheReferenceByDefault) {
  const std::vector<std::int16_t> reference = TuneOn(std::nullopt, 3);
  const std::vector<std::int16_t> nuked = TuneOn(OplCore::kNuked, 3);
  const std::vector<std::int16_t> fast = TuneOn(OplCore::kFast, 3);
  EXPECT_EQ(nuked, reference) << "a machine plays on Nuked OPL3 unless told otherwise";
  EXPECT_NE(fast, reference) << "ZEPA_OPL=fast still played on the reference chip";
  // The same music: the loudness of the two within a decibel.
  EXPECT_GT(RmsDb(reference), -40.0) << "the tune is not playing";
  EXPECT_NEAR(RmsDb(fast), RmsDb(reference), 1.0);
}

// Before the player's second tick (65536 timer counts, 2636 samples in) the
// music is the chip's answer to the first row alone: the reference chip's,
// played here straight through AdPlug, for the machine's own choice.
TEST(OplCoreTest, AMachinePlaysOnNukedOpl3UnlessToldOtherwise) {
  constexpr int kFrames = 2600;
  CNemuopl chip(kSampleRateHz);
  ChscPlayer player(&chip);
  ASSERT_TRUE(player.load("module.hsc", ModuleProvider(content::kMusicModule)));
  player.rewind(0);
  player.update();
  std::vector<std::int16_t> expected(2 * kFrames);
  chip.update(expected.data(), kFrames);
  ASSERT_GT(*std::max_element(expected.begin(), expected.end()), 1000) << "the tune starts silent";

  std::vector<std::int16_t> machine = TuneOn(std::nullopt, 1);
  machine.resize(expected.size());
  EXPECT_EQ(machine, expected);
}

// The first three seconds of the tune as a sound device gets them from a
// live run on the light chip, with the audio told `told` is playing.
std::vector<std::int16_t> DeviceTake(OplCore told) {
  const std::filesystem::path dir = test::MakeTempDir("zepa-device-");
  const std::filesystem::path raw = dir / "sound.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  constexpr std::uintmax_t kBytes = 4 * 3 * kSampleRateHz;
  {
    LiveProgram live(WithOplCore(
        [](Machine& m) {
          MusicPlayer player(m.console(), m.sound());
          player.SetModule(content::kMusicModule);
          player.Start();
          for (;;) m.console().Delay(100);  // until closed
          return 0;
        },
        OplCore::kFast));
    LiveAudio audio(live, true, told);
    unsetenv("SDL_AUDIODRIVER");
    if (!audio.playing()) return {};
    live.Start();
    for (int i = 0; i < 300 && std::filesystem::file_size(raw) < kBytes; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    audio.Close();
  }
  std::ifstream in(raw, std::ios::binary);
  std::vector<std::int16_t> samples(kBytes / 2);
  in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(kBytes));
  samples.resize(static_cast<std::size_t>(in.gcount() / 2));
  std::filesystem::remove_all(dir);
  return samples;
}

TEST(LiveAudioTest, TheLightChipReachesTheDeviceSmoothed) {
  const std::vector<std::int16_t> smoothed = DeviceTake(OplCore::kFast);
  if (smoothed.empty()) GTEST_SKIP() << "SDL's disk audio driver is not there";
  // Told the reference is playing, the audio passes the light chip's clicks on.
  const std::vector<std::int16_t> raw = DeviceTake(OplCore::kNuked);
  const auto clicks = [](const std::vector<std::int16_t>& v) {
    int n = 0;
    for (std::size_t i = 2; i < v.size(); ++i) n += std::abs(v[i] - v[i - 2]) > 8000;
    return n;
  };
  EXPECT_GE(clicks(raw), 3) << "the take holds no drum hit";
  EXPECT_LE(clicks(smoothed), 1);
  EXPECT_GT(*std::max_element(smoothed.begin(), smoothed.end()), 3000) << "the tune is not playing";
}

TEST(LiveAudioTest, TheBeepIsASquareToneOfAboutEightHundredAndEightyHertz) {
  const std::filesystem::path dir = test::MakeTempDir("zepa-beep-");
  ASSERT_FALSE(dir.empty());
  const std::filesystem::path raw = dir / "sound.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  {
    LiveProgram live([](Machine&) { return 0; });  // never started: the machine stays silent
    LiveAudio audio(live, true);
    if (!audio.playing()) GTEST_SKIP() << "SDL's disk audio driver is not there: " << audio.error();
    audio.Beep();
    for (int i = 0; i < 100 && std::filesystem::file_size(raw) < 4 * kSampleRateHz / 2; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    audio.Close();
  }
  std::ifstream in(raw, std::ios::binary);
  std::vector<std::int16_t> samples(static_cast<std::size_t>(kSampleRateHz));  // half a second, stereo
  in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
  samples.resize(static_cast<std::size_t>(in.gcount() / 2));
  std::filesystem::remove_all(dir);

  int sounding = 0, crossings = 0, peak = 0;
  for (std::size_t i = 0; i + 2 < samples.size(); i += 2) {
    sounding += samples[i] != 0 ? 1 : 0;
    peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    if ((samples[i] > 0) != (samples[i + 2] > 0) && samples[i + 2] != 0) ++crossings;
  }
  // A tenth of a second of it, then silence.
  EXPECT_NEAR(sounding, kSampleRateHz / 10, kSampleRateHz / 100);
  EXPECT_GT(peak, 3000);
  // Two crossings a period: about 176 in a tenth of a second at 880 Hz.
  EXPECT_NEAR(crossings, 176, 12);
}

}  // namespace
}  // namespace zepa
