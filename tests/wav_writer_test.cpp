#include "host/headless/wav_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/sound.h"
#include "tests/test_support.h"

namespace zepa {
namespace {

using test::ReadFile;

// --- the WAV file of --wav ---

std::uint32_t Le(const std::string& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

TEST(WavWriterTest, HeaderDescribes48000HzSixteenBitStereoAndTheDataFollows) {
  const std::string path = ::testing::TempDir() + "zepa-wav-" + std::to_string(getpid()) + ".wav";
  const std::vector<std::int16_t> samples = {1, -1, 0x1234, -32768, 32767, 0};
  ASSERT_EQ(WriteWav(path, samples, kSampleRateHz), std::nullopt);
  const std::string wav = ReadFile(path);
  ASSERT_EQ(wav.size(), 44u + 12u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(Le(wav, 4, 4), wav.size() - 8);
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(Le(wav, 20, 2), 1u) << "PCM";
  EXPECT_EQ(Le(wav, 22, 2), 2u) << "channels";
  EXPECT_EQ(Le(wav, 24, 4), 48000u);
  EXPECT_EQ(Le(wav, 28, 4), 48000u * 4) << "bytes a second";
  EXPECT_EQ(Le(wav, 32, 2), 4u) << "bytes a frame";
  EXPECT_EQ(Le(wav, 34, 2), 16u);
  EXPECT_EQ(wav.substr(36, 4), "data");
  EXPECT_EQ(Le(wav, 40, 4), 12u);
  EXPECT_EQ(static_cast<std::int16_t>(Le(wav, 44 + 2 * 3, 2)), -32768);
  EXPECT_NE(WriteWav(::testing::TempDir() + "no-such-dir/x.wav", samples, kSampleRateHz), std::nullopt);
}

}  // namespace
}  // namespace zepa
