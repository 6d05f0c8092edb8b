#pragma once
// A program running live: on its own thread, with machine time throttled to
// the wall clock. Busy-waits sleep whenever machine time runs ahead, a
// blocked ReadKey sleeps until input arrives, and every completed frame is
// published for the presenting thread to take.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "host/headless/headless_session.h"
#include "platform/machine.h"

namespace zepa {

class LiveProgram final : public MachineHooks {
 public:
  explicit LiveProgram(ProgramFn program);
  ~LiveProgram() override;  // asks a running program to end, then joins it
  LiveProgram(const LiveProgram&) = delete;
  LiveProgram& operator=(const LiveProgram&) = delete;

  void Start();
  bool Finished() const { return finished_.load(std::memory_order_acquire); }
  std::optional<int> ExitCode() const;  // once Finished()
  // Waits until the program has finished or `timeout` has passed; true when finished.
  bool WaitFinished(std::chrono::milliseconds timeout);

  // Host side, any thread.
  void PostKey(Keystroke key);
  void PostBreak();
  void RequestClose();  // the window closed or the terminal went away
  // Copies the newest completed frame into `out` when it is newer than
  // `*seen`; updates `*seen`. Returns whether it copied.
  bool TakeNewestFrame(FrameCapture& out, std::uint64_t* seen);
  // Called on the program thread after each frame is published (e.g. to wake an event loop).
  void SetFrameListener(std::function<void()> listener) { frame_listener_ = std::move(listener); }
  // Called on the program thread when the program has finished.
  void SetFinishListener(std::function<void()> listener) { finish_listener_ = std::move(listener); }

  Machine& machine() { return machine_; }

  // MachineHooks, program thread.
  void TimeAdvanced(Machine& m) override;
  void FrameCompleted(Machine& m, const FrameCapture& frame) override;
  void WaitForKey(Machine& m) override;
  Dots WakeTime() override;

 private:
  using Clock = std::chrono::steady_clock;
  Clock::time_point WallTimeOf(Dots t) const;
  Dots MachineTimeOf(Clock::time_point wall) const;
  void Wake();
  void ProgramThread();

  ProgramFn program_;
  Machine machine_{this};
  Clock::time_point wall_start_;
  Dots machine_start_ = 0;

  std::thread thread_;
  std::atomic<bool> finished_{false};
  std::optional<int> exit_code_;

  std::mutex input_mutex_;
  std::condition_variable input_arrived_;
  bool input_flag_ = false;

  std::mutex frame_mutex_;
  FrameCapture newest_;
  std::uint64_t newest_sequence_ = 0;

  std::mutex finish_mutex_;
  std::condition_variable finish_changed_;

  std::function<void()> frame_listener_;
  std::function<void()> finish_listener_;
};

}  // namespace zepa
