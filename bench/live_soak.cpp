// An hour (or more) of a live run in minutes: zepamag on a LiveProgram
// whose wall clock runs SPEED times faster than the real one, past the
// intro to the contents screen with its music (synthesised on the default
// live chip and pulled as a sound card pulls it), the program waiting for a key as a reader does. Prints, for
// every minute of machine time, the frames completed per second of the
// sped-up wall clock (70.09 when the pace holds) and the CPU the process
// used, as a share of a core and per minute of machine time.
//
//   live_soak [SPEED [MINUTES]]   (defaults: 60 and 60: an hour in a minute)
//   ZEPA_OPL=nuked live_soak ...  (the reference chip)
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "host/live/live_audio.h"
#include "host/live/live_program.h"
#include "host/programs.h"
#include "platform/sound.h"

namespace zepa {
namespace {

using Steady = std::chrono::steady_clock;

constexpr std::int64_t kMusicBlock = 2048;  // frames a sound card pulls at once

// The steady clock, sped up: `speed` wall seconds pass for each real one.
class FastClock final : public WallClock {
 public:
  explicit FastClock(std::int64_t speed) : speed_(speed) {}
  TimePoint Now() override { return TimePoint(Fast(Steady::now() - origin_)); }
  void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, TimePoint until,
                 const std::function<bool()>& ready) override {
    wake.wait_until(lock, origin_ + Real(until.time_since_epoch()), ready);
  }

 private:
  Steady::duration Fast(Steady::duration real) const { return real * speed_; }
  Steady::duration Real(Steady::duration fast) const { return fast / speed_; }
  std::int64_t speed_;
  Steady::time_point origin_ = Steady::now();
};

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double SecondsOf(Steady::duration d) { return std::chrono::duration<double>(d).count(); }

int Soak(std::int64_t speed, int minutes) {
  FastClock clock(speed);
  const char* opl = std::getenv("ZEPA_OPL");
  LiveProgram live(WithOplCore(*ProgramByName("zepamag"), *OplCoreByName(opl ? opl : "")), {}, &clock);
  live.Start();
  // The intro runs on until a key; one after its first seconds brings the
  // contents screen and the tune.
  std::this_thread::sleep_for(std::chrono::milliseconds(3000 / speed + 1));
  live.PostKey(key::kEnter);
  std::printf("zepamag, live, wall clock at %lldx, the contents screen waiting with music\n",
              static_cast<long long>(speed));
  std::printf("%6s %10s %14s %10s %14s\n", "minute", "frames", "frames/wall s", "CPU", "CPU s/minute");
  const Steady::duration minute_real = Steady::duration(std::chrono::minutes(1)) / speed;
  const Steady::duration music_step = Steady::duration(std::chrono::milliseconds(20)) / speed;
  Steady::time_point minute_start = Steady::now();
  std::int64_t music_done = 0;
  std::vector<std::int16_t> music(2 * kMusicBlock);
  for (int minute = 1; minute <= minutes && !live.Finished(); ++minute) {
    const std::uint64_t frames_before = live.FramesCompleted();
    const double cpu_before = CpuSeconds();
    const Steady::time_point minute_end = minute_start + minute_real;
    // The music as a silent run keeps its time: what the wall clock has made due.
    for (Steady::time_point now = Steady::now(); now < minute_end; now = Steady::now()) {
      const std::int64_t due = static_cast<std::int64_t>(
          SecondsOf(now - minute_start + (minute - 1) * minute_real) * speed * kSampleRateHz);
      while (music_done < due) {
        const int frames = static_cast<int>(std::min<std::int64_t>(due - music_done, kMusicBlock));
        live.RenderSound(music.data(), frames);
        music_done += frames;
      }
      std::this_thread::sleep_for(music_step);
    }
    const double real_s = SecondsOf(Steady::now() - minute_start);
    const double cpu_s = CpuSeconds() - cpu_before;
    const auto frames = live.FramesCompleted() - frames_before;
    std::printf("%6d %10llu %14.2f %9.1f%% %14.3f\n", minute, static_cast<unsigned long long>(frames),
                static_cast<double>(frames) / (real_s * static_cast<double>(speed)), 100 * cpu_s / real_s,
                cpu_s);
    std::fflush(stdout);
    minute_start = minute_end;
  }
  live.RequestClose();
  live.WaitFinished(std::chrono::seconds(5));
  return 0;
}

}  // namespace
}  // namespace zepa

int main(int argc, char** argv) {
  const std::int64_t speed = argc > 1 ? std::atoll(argv[1]) : 60;
  const int minutes = argc > 2 ? std::atoi(argv[2]) : 60;
  if (speed < 1 || minutes < 1) {
    std::fprintf(stderr, "usage: live_soak [SPEED [MINUTES]]\n");
    return 2;
  }
  return zepa::Soak(speed, minutes);
}
