#include "host/live/live_program.h"

#include "platform/frame_view.h"

namespace zepa {

namespace {
// How far machine time may run ahead of the wall clock before the program sleeps.
constexpr Dots kAheadSlack = kDotsPerMs;
// The longest a waiting program sleeps with nothing due, in frames (under a
// second): it bounds the frames to catch up on when it wakes.
constexpr std::uint64_t kLongestSleepFrames = 64;

Dots NextFrameBoundary(Dots t) { return (t / kDotsPerFrame + 1) * kDotsPerFrame; }

WallNs NsOf(WallClock::TimePoint t) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

}  // namespace

LiveProgram::LiveProgram(ProgramFn program, LiveListeners listeners, WallClock* clock)
    : program_(std::move(program)),
      listeners_(std::move(listeners)),
      clock_(clock ? *clock : steady_clock_),
      pace_(kAheadSlack) {}

LiveProgram::~LiveProgram() {
  if (thread_.joinable()) {
    if (!Finished()) RequestClose();
    thread_.join();
  }
}

void LiveProgram::Start() {
  pace_.Start(NsOf(clock_.Now()), machine_.Now());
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
  keys_.BreakInto(machine_);
  Wake();
}

void LiveProgram::RequestClose() {
  machine_.PostClose();
  Resume();  // a paused program must get on to its end
  Wake();
}

void LiveProgram::Pause() {
  std::lock_guard lock(input_mutex_);
  if (paused_) return;
  paused_at_ = clock_.Now();
  paused_ = true;
}

void LiveProgram::Resume() {
  {
    std::lock_guard lock(input_mutex_);
    if (!paused_) return;
    paused_for_ += clock_.Now() - paused_at_;
    paused_ = false;
  }
  resumed_.notify_all();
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
  return WallClock::TimePoint(std::chrono::nanoseconds(pace_.WallTimeOf(t)));
}

Dots LiveProgram::MachineTimeOf(WallClock::TimePoint wall) const { return pace_.MachineTimeOf(NsOf(wall)); }

void LiveProgram::SleepUntil(WallClock::TimePoint until) {
  std::unique_lock lock(input_mutex_);
  clock_.WaitUntil(lock, input_arrived_, until, [this] { return input_flag_ || paused_; });
  input_flag_ = false;
  HoldWhilePaused(lock);
}

// Waits in real time: a stopped process's clock is the one it stops on.
void LiveProgram::HoldWhilePaused(std::unique_lock<std::mutex>& lock) {
  resumed_.wait(lock, [this] { return !paused_; });
  pace_.Skip(std::chrono::duration_cast<std::chrono::nanoseconds>(paused_for_).count());
  paused_for_ = {};
}

// Pacing is checked at every frame boundary: a busy program sleeps once a
// frame, and input wakes it at once.
Dots LiveProgram::WakeTime() { return NextFrameBoundary(machine_.Now()); }

void LiveProgram::TimeAdvanced(Machine& m) {
  keys_.FeedInto(m);
  if (catching_up_) return;  // behind the wall clock on purpose, and not for long
  if (paused_.load(std::memory_order_relaxed)) {
    std::unique_lock lock(input_mutex_);
    HoldWhilePaused(lock);
  }
  if (const std::optional<WallNs> until = pace_.Check(NsOf(clock_.Now()), m.Now())) {
    SleepUntil(WallClock::TimePoint(std::chrono::nanoseconds(*until)));
  }
}

void LiveProgram::FrameCompleted(Machine&, const FrameCapture& frame) {
  frames_completed_.fetch_add(1, std::memory_order_relaxed);
  if (!catching_up_) Publish(frame);
}

void LiveProgram::Publish(const FrameCapture& frame) {
  bool changed = false;
  {
    std::lock_guard lock(frame_mutex_);
    changed = newest_sequence_ == 0 || !SamePicture(newest_, frame);
    newest_ = frame;
    ++newest_sequence_;
  }
  if (listeners_.frame) listeners_.frame();
  if (changed && listeners_.picture) listeners_.picture();
}

void LiveProgram::KeyboardPolledEmpty(Machine& m) { keys_.FeedInto(m); }

// The end of the next frame that may look different from the one on
// screen: the frame under way when the screen changed since the last
// capture, else the frame of the next blink, else a long while.
Dots LiveProgram::NextVisibleChange(const Machine& m) const {
  const Dots frame_end = NextFrameBoundary(m.Now());
  const FrameCapture& shown = m.LastFrame();
  if (m.FramesCompleted() == 0 || !SamePicture(shown, m.Snapshot())) return frame_end;
  const std::uint64_t ahead = FramesUntilBlink(shown, kLongestSleepFrames).value_or(kLongestSleepFrames);
  return std::max(frame_end, shown.start + static_cast<Dots>(ahead + 1) * kDotsPerFrame);
}

void LiveProgram::WaitForKey(Machine& m) {
  keys_.FeedInto(m);
  if (m.InputPending()) return;
  SleepUntil(WallTimeOf(NextVisibleChange(m)));
  keys_.FeedInto(m);
  // Machine time catches up with the wall clock, so the music's and the
  // program's timing stay exact; of the frames passed, the newest is shown.
  const Dots target = MachineTimeOf(clock_.Now());
  if (target <= m.Now()) return;
  const std::uint64_t frames_before = m.FramesCompleted();
  catching_up_ = true;
  m.AdvanceTo(target);
  catching_up_ = false;
  if (m.FramesCompleted() != frames_before) Publish(m.LastFrame());
}

}  // namespace zepa
