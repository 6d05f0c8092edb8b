// Long runs in the headless host: an hour of machine time at each program's
// menu, with memory staying flat and machine time exact to the frame.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "host/headless/headless_session.h"
#include "host/programs.h"
#include "tests/test_support.h"

namespace zepa {
namespace {

// Scratch space of this process alone: builds may run the same tests at once.
using test::ScratchRoot;

constexpr int kHourMs = 3'600'000;
constexpr long kAllowedGrowthKb = 4 * 1024;

long PeakRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void ExpectFramesMatchTime(const Machine& m, std::uint64_t frames_before, Dots time_before) {
  const double elapsed_s = static_cast<double>(m.Now() - time_before) / kDotsPerSecond;
  const double expected = elapsed_s * 70.087;
  EXPECT_NEAR(static_cast<double>(m.FramesCompleted() - frames_before), expected, 1.5);
}

class LongRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::path(ScratchRoot()) / "long_run";
    std::filesystem::create_directories(dir_);
    in_dir_.emplace(dir_);
  }
  void TearDown() override { in_dir_.reset(); }
  std::filesystem::path dir_;
  std::optional<test::CurrentDirectory> in_dir_;
};

TEST_F(LongRun, TheReaderPlaysAtItsMenuForAnHour) {
  std::optional<ProgramFn> reader = ProgramByName("zepamag");
  ASSERT_TRUE(reader);
  HeadlessSession s(*reader, 2LL * kHourMs * kDotsPerMs);
  s.Idle();
  s.Press("Enter");  // past the intro
  s.Wait(60'000);
  ASSERT_FALSE(s.Ended());
  EXPECT_EQ(s.machine().sound().Status(), MusicStatus::kPlaying);
  const long rss_start = PeakRssKb();
  const Dots t0 = s.Now();
  const std::uint64_t f0 = s.machine().FramesCompleted();
  s.Wait(kHourMs);
  EXPECT_EQ(s.Now() - t0, static_cast<Dots>(kHourMs) * kDotsPerMs);
  ExpectFramesMatchTime(s.machine(), f0, t0);
  EXPECT_EQ(s.machine().sound().Status(), MusicStatus::kPlaying);
  EXPECT_LT(PeakRssKb() - rss_start, kAllowedGrowthKb);
  RecordProperty("peak_rss_kb", static_cast<int>(PeakRssKb()));
  s.Press("Esc");
  s.RunToEnd();
  EXPECT_EQ(s.ExitCode(), 0);
}

TEST_F(LongRun, TheGeneratorPulsesItsMenuForAnHour) {
  std::optional<ProgramFn> generator = ProgramByName("zepaapp");
  ASSERT_TRUE(generator);
  HeadlessSession s(*generator, 2LL * kHourMs * kDotsPerMs);
  s.Idle();
  s.Press("Enter");  // past the prompt, into the menu
  s.Wait(60'000);
  ASSERT_FALSE(s.Ended());
  const long rss_start = PeakRssKb();
  const Dots t0 = s.Now();
  const std::uint64_t f0 = s.machine().FramesCompleted();
  s.Wait(kHourMs);
  ExpectFramesMatchTime(s.machine(), f0, t0);
  EXPECT_LT(PeakRssKb() - rss_start, kAllowedGrowthKb);
  RecordProperty("peak_rss_kb", static_cast<int>(PeakRssKb()));
  // Still answering: the mark of the first entry turns red.
  s.Press("Enter");
  s.Wait(500);
  EXPECT_EQ(s.CharAt(25, 18), 'X');
  EXPECT_EQ(s.AttrAt(25, 18) & 0x0F, 4);
}

}  // namespace
}  // namespace zepa
