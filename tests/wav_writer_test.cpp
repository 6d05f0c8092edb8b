#include "host/headless/wav_writer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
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
  // Goes from the last byte down, since the lowest comes first: 34 12 gives 0x12, then 0x1234.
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

// The peak memory of a zepa-run recording the music, in KiB, from the
// kernel's accounting of the child.
long PeakKibRecording(const std::string& dir, int ms) {
  const pid_t pid = test::StartZepaRunIn(dir, {"--max-ms", "900000", "--wav", "m.wav", "zepamag"},
                                         "wait " + std::to_string(ms) + "\n");
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 125) << status;
  // The run goes on a little past the wait, until the program is seen waiting for a key.
  EXPECT_GE(ReadFile(dir + "/m.wav").size(), 44u + 48000u * 4 * static_cast<std::size_t>(ms) / 1000) << ms;
  return usage.ru_maxrss;
}

// The music goes to the file as it is made: five minutes of it need no more
// memory than two seconds (it was 56 MiB more when kept until the end).
TEST(WavWriterTest, ALongRecordingKeepsLittleInMemory) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers keep freed memory for a while";
#endif
  const std::string dir = test::ScratchRoot() + "wav_long";
  const long short_run = PeakKibRecording(dir, 2000);
  const long long_run = PeakKibRecording(dir, 300000);
  EXPECT_LT(long_run - short_run, 16 * 1024) << short_run << " KiB for 2 s, " << long_run << " KiB for 300 s";
}

}  // namespace
}  // namespace zepa
