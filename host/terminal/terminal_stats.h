#pragma once
// ZEPA_STATS=1 in the terminal: frames captured and presented, and the CPU
// the whole process used over the last second. A line every second when
// standard error is not the terminal the picture is drawn on, and a last
// one once the run is over.
#include <chrono>
#include <cstdint>
#include <string>

#include "host/live/live_program.h"

namespace zepa {

class TerminalStats {
 public:
  TerminalStats(const std::string& name, bool on);

  // A frame that changed what the terminal shows.
  void Presented() { ++presented_; }
  // Often: takes the CPU figure once a second (and prints it when it may).
  void Tick(const LiveProgram& live);
  void Print(const LiveProgram& live) const;

 private:
  using Clock = std::chrono::steady_clock;

  const std::string& name_;
  bool on_, every_second_;
  Clock::time_point start_ = Clock::now(), second_start_ = start_;
  Clock::duration second_start_cpu_;
  std::uint64_t presented_ = 0;
  double last_second_cpu_percent_ = 0;
};

}  // namespace zepa
