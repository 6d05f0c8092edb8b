/*
 * Counts paints and measures the process's CPU use for a status line on standard error. Tick
 * closes a measuring span once at least a second has passed and Print reports the latest closed
 * one; both do nothing when statistics are off.
 */
#include "host/terminal/terminal_stats.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

namespace zepa {

namespace {

// CPU time of the whole process, every thread.
std::chrono::steady_clock::duration ProcessCpuTime() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

TerminalStats::TerminalStats(const std::string& name, bool on)
    : name_(name),
      on_(on),
      every_second_(on && !isatty(STDERR_FILENO)),
      second_start_cpu_(ProcessCpuTime()) {}

void TerminalStats::Tick(const LiveProgram& live) {
  if (!on_) return;
  const Clock::time_point now = Clock::now();
  if (now < second_start_ + std::chrono::seconds(1)) return;
  const Clock::duration cpu = ProcessCpuTime();
  // Divided by the time really passed, as a span may run over a second. Several busy threads can
  // exceed 100: 1.5 s of CPU in 1 s gives 150. Until the first span closes the figure stays 0.
  last_second_cpu_percent_ = 100.0 * Seconds(cpu - second_start_cpu_) / Seconds(now - second_start_);
  second_start_ = now;
  second_start_cpu_ = cpu;
  if (every_second_) Print(live);
}

void TerminalStats::Print(const LiveProgram& live) const {
  if (!on_) return;
  std::fprintf(stderr, "%s stats: %.3f s, %llu captured, %llu presented, %.2f%% CPU over the last second\n",
               name_.c_str(), Seconds(Clock::now() - start_),
               static_cast<unsigned long long>(live.FramesCompleted()),
               static_cast<unsigned long long>(presented_), last_second_cpu_percent_);
}

}  // namespace zepa
