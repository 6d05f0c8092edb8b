#pragma once
// ZEPA_STATS=1 in a live host, the same figures in every one: a line for
// every second of the run (idle ones included) with the time, the frames
// presented and captured, the keys taken and the process's CPU over that
// second; at the end, how long keys took to show on screen (every key of a
// burst counted) and one summary line.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace zepa {

class LiveStats {
 public:
  using Clock = std::chrono::steady_clock;

  // `every_second`: the per-second lines (a host that draws on standard
  // error's terminal leaves them out). Tests bring their own CPU figure and output.
  LiveStats(std::string name, bool on, bool every_second, Clock::time_point start = Clock::now(),
            std::function<double()> cpu_seconds = {}, std::FILE* out = stderr);

  bool on() const { return on_; }
  // A key the program's queue took, at the moment it arrived.
  void KeyTaken(Clock::time_point at);
  // A picture reached the screen: every key taken before it shows now.
  void Presented(Clock::time_point at);
  // Prints the line of each whole second passed since the last one
  // (`captured`: frames the machine completed so far).
  void Tick(Clock::time_point now, std::uint64_t captured);
  // When the next per-second line is due, for a host loop that sleeps.
  Clock::time_point NextLineDue() const { return next_line_; }
  // The end, once: the key figures and the summary, `extra` appended to it.
  void Finish(Clock::time_point now, std::uint64_t captured, const std::string& extra = "");

 private:
  double CpuSeconds() const;
  static double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

  std::string name_;
  bool on_, every_second_;
  std::function<double()> cpu_seconds_;
  std::FILE* out_;
  Clock::time_point start_, next_line_, line_start_;
  double start_cpu_, line_start_cpu_;
  std::uint64_t presented_ = 0;
  std::uint64_t keys_ = 0;
  std::vector<Clock::time_point> keys_waiting_;  // taken, not yet on screen
  std::vector<double> key_latencies_ms_;
  bool finished_ = false;
};

}  // namespace zepa
