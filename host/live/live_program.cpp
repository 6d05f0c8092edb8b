#include "host/live/live_program.h"

namespace zepa {

namespace {
// How far machine time may run ahead of the wall clock before the program sleeps.
constexpr Dots kAheadSlack = kDotsPerMs;
// How far it may fall behind (a stalled machine) before the clocks are re-based.
constexpr Dots kBehindLimit = 250 * kDotsPerMs;
// The BIOS ring keeps one word free to tell full from empty.
constexpr std::size_t kBiosBufferKeys = BiosKeyboard{}.words.size() - 1;
}  // namespace

LiveProgram::LiveProgram(ProgramFn program, LiveListeners listeners, WallClock* clock)
    : program_(std::move(program)),
      listeners_(std::move(listeners)),
      clock_(clock ? *clock : steady_clock_) {}

LiveProgram::~LiveProgram() {
  if (thread_.joinable()) {
    if (!Finished()) RequestClose();
    thread_.join();
  }
}

void LiveProgram::Start() {
  wall_start_ = clock_.Now();
  machine_start_ = machine_.Now();
  thread_ = std::thread([this] { ProgramThread(); });
}

void LiveProgram::ProgramThread() {
  exit_code_ = RunProgramThread(program_, machine_);
  {
    std::lock_guard lock(finish_mutex_);
    finished_.store(true, std::memory_order_release);
  }
  finish_changed_.notify_all();
  // After the flag, so that a host woken here sees the end; the destructor
  // joins this thread, so the listener's target outlives the call.
  if (listeners_.finished) listeners_.finished();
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

bool LiveProgram::PostKey(Keystroke key) {
  if (!keys_.Push(key)) return false;
  Wake();
  return true;
}

void LiveProgram::PostBreak() {
  {
    std::lock_guard lock(feed_mutex_);
    keys_.Clear();
    machine_.PostBreak();
  }
  Wake();
}

void LiveProgram::RequestClose() {
  machine_.PostClose();
  Wake();
}

bool LiveProgram::InputPending() const { return !keys_.Empty() || machine_.InputPending(); }

std::uint64_t LiveProgram::KeysDropped() const { return keys_.Dropped(); }

void LiveProgram::RenderSound(std::int16_t* out, int frames) { machine_.RenderSound(out, frames); }

bool LiveProgram::TakeNewestFrame(FrameCapture& out, std::uint64_t* seen) {
  std::lock_guard lock(frame_mutex_);
  if (newest_sequence_ == *seen) return false;
  out = newest_;  // keeps the vectors' storage: no allocation once warmed up
  *seen = newest_sequence_;
  return true;
}

FrameCapture LiveProgram::FinalFrame() const { return machine_.Snapshot(); }

WallClock::TimePoint LiveProgram::WallTimeOf(Dots t) const {
  const auto ns = (t - machine_start_) * 1'000'000'000 / kDotsPerSecond;
  return wall_start_ + std::chrono::nanoseconds(ns);
}

Dots LiveProgram::MachineTimeOf(WallClock::TimePoint wall) const {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wall - wall_start_).count();
  return machine_start_ + ns * kDotsPerSecond / 1'000'000'000;
}

void LiveProgram::SleepUntil(WallClock::TimePoint until) {
  std::unique_lock lock(input_mutex_);
  clock_.WaitUntil(lock, input_arrived_, until, [this] { return input_flag_; });
  input_flag_ = false;
}

// Tops the BIOS buffer up from the host's queue, leaving keys the machine
// has not taken in yet (interrupts masked) where they are.
void LiveProgram::MoveQueuedKeys(Machine& m) {
  std::lock_guard lock(feed_mutex_);
  if (m.InputPending()) return;
  for (std::size_t waiting = m.KeysWaiting(); waiting < kBiosBufferKeys; ++waiting) {
    const std::optional<Keystroke> key = keys_.Pop();
    if (!key) return;
    m.PostKey(*key);
  }
}

// Pacing is checked every millisecond of machine time.
Dots LiveProgram::WakeTime() { return machine_.Now() + kDotsPerMs; }

void LiveProgram::TimeAdvanced(Machine& m) {
  MoveQueuedKeys(m);
  const WallClock::TimePoint now = clock_.Now();
  const Dots wall_machine_time = MachineTimeOf(now);
  if (m.Now() > wall_machine_time + kAheadSlack) {
    SleepUntil(WallTimeOf(m.Now()));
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
  frames_completed_.fetch_add(1, std::memory_order_relaxed);
  if (listeners_.frame) listeners_.frame();
}

void LiveProgram::KeyboardPolledEmpty(Machine& m) { MoveQueuedKeys(m); }

void LiveProgram::WaitForKey(Machine& m) {
  MoveQueuedKeys(m);
  if (m.InputPending()) return;
  // Sleep until input arrives or the next frame is due, then let machine
  // time catch up with the wall clock so frames keep coming.
  const Dots next_frame = (m.Now() / kDotsPerFrame + 1) * kDotsPerFrame;
  SleepUntil(WallTimeOf(next_frame));
  MoveQueuedKeys(m);
  const Dots target = MachineTimeOf(clock_.Now());
  if (target > m.Now()) m.AdvanceTo(target);
}

}  // namespace zepa
