#pragma once
// A program running live: on its own thread, with machine time throttled to
// the wall clock. Busy-waits sleep whenever machine time runs ahead, a
// blocked ReadKey sleeps until input arrives, and every completed frame is
// published for the presenting thread to take. Host threads reach the
// machine only through the operations below, each safe from any thread.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "host/base/key_queue.h"
#include "host/base/machine_pace.h"
#include "host/base/program.h"
#include "host/live/wall_clock.h"
#include "platform/machine.h"

namespace zepa {

// Called on the program thread; they must not block for long.
struct LiveListeners {
  std::function<void()> frame = {};    // after each frame is published (to wake an event loop)
  std::function<void()> picture = {};  // after a frame is published whose picture differs from the one before
  std::function<void()> finished = {};  // once Finished() holds; the LiveProgram joins it before it goes
};

class LiveProgram final : MachineHooks {
 public:
  // `clock` (the steady clock when null) must outlive the LiveProgram.
  explicit LiveProgram(ProgramFn program, LiveListeners listeners = {}, WallClock* clock = nullptr);
  ~LiveProgram() override;  // asks a running program to end, then joins it
  LiveProgram(const LiveProgram&) = delete;
  LiveProgram& operator=(const LiveProgram&) = delete;

  void Start();
  bool Finished() const { return finished_.load(std::memory_order_acquire); }
  std::optional<int> ExitCode() const;  // once Finished()
  // Waits until the program has finished or `timeout` has passed; true when finished.
  bool WaitFinished(std::chrono::milliseconds timeout);

  // Host side, any thread.
  // Queues a keystroke for the program; false when the queue is full and the
  // key was dropped (the host sounds the full buffer's beep).
  bool PostKey(Keystroke key);
  void PostBreak();     // Ctrl-Break; keys still queued before it are dropped
  void RequestClose();  // the window closed or the terminal went away
  // The process is about to stop (job control): the program holds still
  // until Resume, and the wall time between does not count for the machine,
  // so the music and every timing carry on from where they stopped.
  void Pause();
  void Resume();
  bool InputPending() const;                        // keys or a break not yet taken by the program
  std::uint64_t KeysDropped() const;                // keys PostKey refused
  void RenderSound(std::int16_t* out, int frames);  // the music, 48000 Hz stereo
  std::uint64_t FramesCompleted() const { return frames_completed_.load(std::memory_order_relaxed); }
  // Copies the newest completed frame into `out` when it is newer than
  // `*seen`; updates `*seen`. Returns whether it copied.
  bool TakeNewestFrame(FrameCapture& out, std::uint64_t* seen);
  // Once Finished(): the screen as the program left it, written after the
  // last frame boundary included (the "^C" of a Ctrl-Break).
  FrameCapture FinalFrame() const;

 private:
  // MachineHooks, program thread.
  void TimeAdvanced(Machine& m) override;
  void FrameCompleted(Machine& m, const FrameCapture& frame) override;
  void KeyboardPolledEmpty(Machine& m) override;
  void WaitForKey(Machine& m) override;
  Dots WakeTime() override;

  WallClock::TimePoint WallTimeOf(Dots t) const;
  Dots MachineTimeOf(WallClock::TimePoint wall) const;
  void Wake();
  // Sleeps until the wall clock reaches `until` or input arrives; then,
  // while paused, until resumed.
  void SleepUntil(WallClock::TimePoint until);
  void HoldWhilePaused(std::unique_lock<std::mutex>& lock);
  void Publish(const FrameCapture& frame);
  Dots NextVisibleChange(const Machine& m) const;
  void ProgramThread();

  ProgramFn program_;
  LiveListeners listeners_;
  SteadyWallClock steady_clock_;
  WallClock& clock_;
  Machine machine_{this};
  MachinePace pace_;  // program thread, once started

  std::thread thread_;
  std::atomic<bool> finished_{false};
  std::optional<int> exit_code_;
  std::atomic<std::uint64_t> frames_completed_{0};
  bool catching_up_ = false;  // program thread: frames passed while asleep are not published one by one

  KeyQueue keys_;

  std::mutex input_mutex_;
  std::condition_variable input_arrived_;
  bool input_flag_ = false;
  std::atomic<bool> paused_{false};
  WallClock::TimePoint paused_at_;               // under input_mutex_
  WallClock::TimePoint::duration paused_for_{};  // under input_mutex_: stopped time not yet skipped
  std::condition_variable resumed_;

  std::mutex frame_mutex_;
  FrameCapture newest_;
  std::uint64_t newest_sequence_ = 0;

  std::mutex finish_mutex_;
  std::condition_variable finish_changed_;
};

}  // namespace zepa
