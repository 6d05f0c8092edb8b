// The music's samples at the audio output's rate: exact where the rates
// agree, interpolated between neighbours where they do not, the same
// however the input is split into chunks, and without drift over time.
#include "host/web/audio_resampler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace zepa {
namespace {

struct Output {
  std::vector<float> left, right;
};

// Feeds `stereo` in chunks of `chunk_frames` frames.
Output Resample(int in_hz, int out_hz, const std::vector<std::int16_t>& stereo, int chunk_frames) {
  AudioResampler resampler(in_hz, out_hz);
  Output out;
  const int frames = static_cast<int>(stereo.size() / 2);
  for (int at = 0; at < frames; at += chunk_frames) {
    const int count = std::min(chunk_frames, frames - at);
    resampler.Push(stereo.data() + std::size_t(at) * 2, count, out.left, out.right);
  }
  return out;
}

// Left rises by 1024 a frame from 0, right falls from 0 by 2048.
std::vector<std::int16_t> Ramp(int frames) {
  std::vector<std::int16_t> stereo;
  for (int i = 0; i < frames; ++i) {
    stereo.push_back(static_cast<std::int16_t>(i * 1024));
    stereo.push_back(static_cast<std::int16_t>(-i * 2048));
  }
  return stereo;
}

struct Case {
  const char* what;
  int in_hz, out_hz;
  std::vector<float> left;  // the first output frames for Ramp(8), as fractions of full scale
};

const Case kCases[] = {
    {"equal rates: the samples themselves",
     48000,
     48000,
     {0, 1 / 32.f, 2 / 32.f, 3 / 32.f, 4 / 32.f, 5 / 32.f, 6 / 32.f}},
    {"half the rate: every other sample", 48000, 24000, {0, 2 / 32.f, 4 / 32.f, 6 / 32.f}},
    {"twice the rate: the midpoints between",
     48000,
     96000,
     {0, 0.5f / 32, 1 / 32.f, 1.5f / 32, 2 / 32.f, 2.5f / 32, 3 / 32.f}},
    {"three quarters: a quarter, a half, three quarters of the way",
     48000,
     36000,
     {0, 4 / 3.f / 32, 8 / 3.f / 32, 4 / 32.f, 16 / 3.f / 32}},
};

TEST(AudioResamplerTest, InterpolatesBetweenNeighbouringFrames) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    for (const int chunk : {8, 3, 1}) {
      SCOPED_TRACE(chunk);
      const Output out = Resample(c.in_hz, c.out_hz, Ramp(8), chunk);
      ASSERT_GE(out.left.size(), c.left.size());
      for (std::size_t i = 0; i < c.left.size(); ++i) {
        EXPECT_FLOAT_EQ(out.left[i], c.left[i]) << "frame " << i;
        EXPECT_FLOAT_EQ(out.right[i], -2 * c.left[i]) << "frame " << i;
      }
    }
  }
}

TEST(AudioResamplerTest, FullScaleIsOne) {
  const Output out = Resample(48000, 48000, {-32768, 32767, 0, 0}, 2);
  ASSERT_EQ(out.left.size(), 1u);
  EXPECT_EQ(out.left[0], -1.0f);
  EXPECT_FLOAT_EQ(out.right[0], 32767 / 32768.f);
}

// A minute of music in chunks that hold no whole number of output frames:
// exactly the output rate's count of frames, less the input frame held back.
TEST(AudioResamplerTest, NeverDriftsFromTheInputClock) {
  for (const int out_hz : {44100, 22050, 96000, 32000}) {
    AudioResampler resampler(48000, out_hz);
    const std::vector<std::int16_t> chunk(1000 * 2, 100);
    std::vector<float> left, right;
    for (int i = 0; i < 48 * 60; ++i) resampler.Push(chunk.data(), 1000, left, right);
    const std::int64_t held_back = (out_hz + 47999) / 48000;
    EXPECT_GE(static_cast<std::int64_t>(left.size()), std::int64_t{60} * out_hz - held_back) << out_hz;
    EXPECT_LE(static_cast<std::int64_t>(left.size()), std::int64_t{60} * out_hz) << out_hz;
    EXPECT_EQ(left.size(), right.size());
  }
}

}  // namespace
}  // namespace zepa
