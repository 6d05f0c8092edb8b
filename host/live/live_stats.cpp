/*
 * Collects the figures of a live run and prints them. The constructor takes the time and CPU
 * baselines; a key's arrival time waits until the next Presented call turns it into a latency.
 * Tick prints the running totals, while Finish reports on the whole run. The captured count is the
 * caller's, handed in with each of those two calls. Nothing here locks, so the calls belong on one
 * thread.
 */
#include "host/live/live_stats.h"

#include <time.h>

#include <algorithm>
#include <utility>

namespace zepa {

namespace {

// CPU time of the whole process, every thread.
double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace

// Members initialise in their declared order, so cpu_seconds_ has to stay declared before
// start_cpu_, which calls it here.
LiveStats::LiveStats(std::string name, bool on, bool every_second, Clock::time_point start,
                     std::function<double()> cpu_seconds, std::FILE* out)
    : name_(std::move(name)),
      on_(on),
      every_second_(on && every_second),
      cpu_seconds_(cpu_seconds ? std::move(cpu_seconds) : ProcessCpuSeconds),
      out_(out),
      start_(start),
      next_line_(start + std::chrono::seconds(1)),
      line_start_(start),
      start_cpu_(on ? cpu_seconds_() : 0),
      line_start_cpu_(start_cpu_) {}

double LiveStats::CpuSeconds() const { return cpu_seconds_(); }

void LiveStats::KeyTaken(Clock::time_point at) {
  if (!on_) return;
  ++keys_;
  keys_waiting_.push_back(at);
}

void LiveStats::Presented(Clock::time_point at) {
  if (!on_) return;
  ++presented_;
  for (const Clock::time_point key : keys_waiting_) {
    key_latencies_ms_.push_back(std::chrono::duration<double, std::milli>(at - key).count());
  }
  // Emptied so that a later picture doesn't count the same keys again.
  keys_waiting_.clear();
}

void LiveStats::Tick(Clock::time_point now, std::uint64_t captured) {
  if (!on_ || now < next_line_) return;
  // A loop that slept through several seconds still gives each its line,
  // the CPU spread evenly over them.
  const auto seconds = static_cast<int>((now - next_line_) / std::chrono::seconds(1)) + 1;
  const double cpu = CpuSeconds();
  // Never divides by zero: next_line_ lies after line_start_, and now has reached it. A first Tick
  // at 3.2 s with 0.8 s of CPU used prints three lines of 25% each.
  const double share = (cpu - line_start_cpu_) / Seconds(now - line_start_);
  for (int i = 0; i < seconds; ++i) {
    if (every_second_) {
      std::fprintf(out_, "%s stats: %.3f s, %llu presented, %llu captured, %llu keys, %.1f%% CPU\n",
                   name_.c_str(), Seconds(next_line_ - start_), static_cast<unsigned long long>(presented_),
                   static_cast<unsigned long long>(captured), static_cast<unsigned long long>(keys_),
                   100 * share);
    }
    // Steps from the due time, not from now, so a late Tick doesn't shift later lines. It moves
    // even when no lines are printed, which keeps NextLineDue ahead of now.
    next_line_ += std::chrono::seconds(1);
  }
  std::fflush(out_);
  line_start_ = now;
  line_start_cpu_ = cpu;
}

void LiveStats::Finish(Clock::time_point now, std::uint64_t captured, const std::string& extra) {
  if (!on_ || finished_) return;
  finished_ = true;
  if (!key_latencies_ms_.empty()) {
    // Sorts a copy, leaving the latencies in arrival order. With an even count the median is the
    // upper middle value: the third of four.
    std::vector<double> ms = key_latencies_ms_;
    std::sort(ms.begin(), ms.end());
    std::fprintf(out_, "%s: key to picture for %zu keys: median %.0f ms, worst %.0f ms\n", name_.c_str(),
                 ms.size(), ms[ms.size() / 2], ms.back());
  }
  const double seconds = Seconds(now - start_);
  std::fprintf(out_,
               "%s: %llu frames captured, %llu presented in %.1f s (%.1f per second), %llu keys, %.1f%% CPU "
               "over the run%s\n",
               name_.c_str(), static_cast<unsigned long long>(captured),
               static_cast<unsigned long long>(presented_), seconds,
               seconds > 0 ? static_cast<double>(presented_) / seconds : 0.0,
               static_cast<unsigned long long>(keys_),
               seconds > 0 ? 100 * (CpuSeconds() - start_cpu_) / seconds : 0.0, extra.c_str());
  std::fflush(out_);
}

}  // namespace zepa
