#include "host/live/live_program.h"

#include <cstdio>

namespace zepa {

namespace {
// How far machine time may run ahead of the wall clock before the program sleeps.
constexpr Dots kAheadSlack = kDotsPerMs;
// How far it may fall behind (a stalled machine) before the clocks are re-based.
constexpr Dots kBehindLimit = 250 * kDotsPerMs;
}  // namespace

LiveProgram::LiveProgram(ProgramFn program) : program_(std::move(program)) {}

LiveProgram::~LiveProgram() {
  if (thread_.joinable()) {
    if (!Finished()) RequestClose();
    thread_.join();
  }
}

void LiveProgram::Start() {
  wall_start_ = Clock::now();
  machine_start_ = machine_.Now();
  thread_ = std::thread([this] { ProgramThread(); });
}

void LiveProgram::ProgramThread() {
  try {
    exit_code_ = program_(machine_);
  } catch (const ProgramEnd& end) {
    exit_code_ = end.code;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "program failed: %s\n", error.what());
    exit_code_ = 70;
  }
  {
    std::lock_guard lock(finish_mutex_);
    finished_.store(true, std::memory_order_release);
  }
  finish_changed_.notify_all();
  if (finish_listener_) finish_listener_();
}

std::optional<int> LiveProgram::ExitCode() const {
  if (!Finished()) return std::nullopt;
  return exit_code_;
}

bool LiveProgram::WaitFinished(std::chrono::milliseconds timeout) {
  std::unique_lock lock(finish_mutex_);
  return finish_changed_.wait_for(lock, timeout, [this] { return Finished(); });
}

void LiveProgram::Wake() {
  {
    std::lock_guard lock(input_mutex_);
    input_flag_ = true;
  }
  input_arrived_.notify_all();
}

void LiveProgram::PostKey(Keystroke key) {
  machine_.PostKey(key);
  Wake();
}

void LiveProgram::PostBreak() {
  machine_.PostBreak();
  Wake();
}

void LiveProgram::RequestClose() {
  machine_.PostClose();
  Wake();
}

bool LiveProgram::TakeNewestFrame(FrameCapture& out, std::uint64_t* seen) {
  std::lock_guard lock(frame_mutex_);
  if (newest_sequence_ == *seen) return false;
  out = newest_;  // keeps the vectors' storage: no allocation once warmed up
  *seen = newest_sequence_;
  return true;
}

LiveProgram::Clock::time_point LiveProgram::WallTimeOf(Dots t) const {
  const auto ns = (t - machine_start_) * 1'000'000'000 / kDotsPerSecond;
  return wall_start_ + std::chrono::nanoseconds(ns);
}

Dots LiveProgram::MachineTimeOf(Clock::time_point wall) const {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wall - wall_start_).count();
  return machine_start_ + ns * kDotsPerSecond / 1'000'000'000;
}

// Pacing is checked every millisecond of machine time.
Dots LiveProgram::WakeTime() { return machine_.Now() + kDotsPerMs; }

void LiveProgram::TimeAdvanced(Machine& m) {
  const Clock::time_point now = Clock::now();
  const Dots wall_machine_time = MachineTimeOf(now);
  if (m.Now() > wall_machine_time + kAheadSlack) {
    std::this_thread::sleep_until(WallTimeOf(m.Now()));
  } else if (m.Now() < wall_machine_time - kBehindLimit) {
    // Too far behind to catch up smoothly: carry on from here.
    wall_start_ = now;
    machine_start_ = m.Now();
  }
}

void LiveProgram::FrameCompleted(Machine&, const FrameCapture& frame) {
  {
    std::lock_guard lock(frame_mutex_);
    newest_ = frame;
    ++newest_sequence_;
  }
  if (frame_listener_) frame_listener_();
}

void LiveProgram::WaitForKey(Machine& m) {
  // Sleep until input arrives or the next frame is due, then let machine
  // time catch up with the wall clock so frames keep coming.
  const Dots next_frame = (m.Now() / kDotsPerFrame + 1) * kDotsPerFrame;
  {
    std::unique_lock lock(input_mutex_);
    input_arrived_.wait_until(lock, WallTimeOf(next_frame),
                              [this, &m] { return input_flag_ || m.InputPending(); });
    input_flag_ = false;
  }
  const Dots target = MachineTimeOf(Clock::now());
  if (target > m.Now()) m.AdvanceTo(target);
}

}  // namespace zepa
