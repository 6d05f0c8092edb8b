// The light FM chip's smoothing: tones below 10 kHz pass as they are, the
// band near the top is cut, and the tune on the light chip, smoothed, has
// no more large sample-to-sample jumps (clicks) than on the reference chip.
#include "host/base/smoothing_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "host/live/live_audio.h"
#include "platform/machine.h"
#include "platform/music.h"
#include "reader/content/reader_content.h"

namespace zepa {
namespace {

// The level of a steady tone after the filter, against before, in dB.
double GainDb(double hz) {
  constexpr int kFrames = kSampleRateHz / 2;
  std::vector<std::int16_t> samples(2 * kFrames);
  for (int i = 0; i < kFrames; ++i) {
    const auto s = static_cast<std::int16_t>(10000 * std::sin(2 * std::numbers::pi * hz * i / kSampleRateHz));
    samples[2 * i] = samples[2 * i + 1] = s;
  }
  const auto rms = [](const std::vector<std::int16_t>& v, std::size_t from) {
    double sum = 0;
    for (std::size_t i = from; i < v.size(); ++i) sum += static_cast<double>(v[i]) * v[i];
    return std::sqrt(sum / static_cast<double>(v.size() - from));
  };
  const double before = rms(samples, kSampleRateHz / 10);
  SmoothingFilter filter;
  filter.Apply(samples.data(), kFrames);
  return 20 * std::log10(rms(samples, kSampleRateHz / 10) / before);
}

TEST(SmoothingFilter, TonesBelowTenKilohertzPassAndTheTopIsCut) {
  struct Case {
    double hz, lowest_db, highest_db;
  };
  for (const Case c : {Case{100, -0.1, 0.1}, Case{1000, -0.1, 0.1}, Case{5000, -0.1, 0.1},
                       Case{10000, -0.3, 0.3}, Case{15000, -3.5, -2.5}, Case{20000, -60, -8}}) {
    const double gain = GainDb(c.hz);
    EXPECT_GE(gain, c.lowest_db) << c.hz << " Hz";
    EXPECT_LE(gain, c.highest_db) << c.hz << " Hz";
  }
}

// Seconds 5 to 15 of the tune on `core`, as the live hosts' audio gets it.
std::vector<std::int16_t> Tune(OplCore core, bool smoothed) {
  Machine machine;
  WithOplCore([](Machine&) { return 0; }, core)(machine);
  MusicPlayer player(machine.console(), machine.sound());
  player.SetModule(content::kMusicModule);
  player.Start();
  std::vector<std::int16_t> skipped(2 * 5 * kSampleRateHz);
  machine.RenderSound(skipped.data(), 5 * kSampleRateHz);
  std::vector<std::int16_t> samples(2 * 10 * kSampleRateHz);
  SmoothingFilter filter;
  for (int at = 0; at < 10 * kSampleRateHz; at += 2048) {
    const int frames = std::min(2048, 10 * kSampleRateHz - at);
    machine.RenderSound(&samples[2 * static_cast<std::size_t>(at)], frames);
    if (smoothed) filter.Apply(&samples[2 * static_cast<std::size_t>(at)], frames);
  }
  return samples;
}

// Jumps of more than a quarter of the range from one sample to the next.
int Clicks(const std::vector<std::int16_t>& samples) {
  int clicks = 0;
  for (std::size_t i = 2; i < samples.size(); ++i) clicks += std::abs(samples[i] - samples[i - 2]) > 8000;
  return clicks;
}

TEST(SmoothingFilter, TheLightChipSmoothedClicksNoMoreThanTheReference) {
  const int reference = Clicks(Tune(OplCore::kNuked, false));
  const int raw = Clicks(Tune(OplCore::kFast, false));
  const int smoothed = Clicks(Tune(OplCore::kFast, true));
  EXPECT_GT(raw, 2 * reference) << "the light chip clicks more than the reference by itself";
  EXPECT_LE(smoothed, reference) << "raw " << raw << ", reference " << reference;
}

}  // namespace
}  // namespace zepa
