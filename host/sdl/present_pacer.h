#pragma once
// When the window's event loop presents: no more often than the display
// refreshes, on its beat, and then always the newest captured frame. Frames captured in
// between are ones no one could see; the last one of a burst is never left
// behind. Pure logic over the times it is given, so it can be driven by a
// made-up clock and display.
#include <chrono>

namespace zepa {

class PresentPacer {
 public:
  using Clock = std::chrono::steady_clock;

  // refresh_hz 0: the display does not say, and nothing holds presents back.
  explicit PresentPacer(int refresh_hz);

  // A newer frame may be waiting to be taken.
  void FrameWaiting() { waiting_ = true; }
  bool frame_waiting() const { return waiting_; }
  // True when a waiting frame may be taken and presented now.
  bool Due(Clock::time_point now) const { return waiting_ && now >= next_present_; }
  // The newest frame was taken at `now`; `presented` when it went to the
  // display (a frame that showed nothing new costs no refresh).
  void Taken(Clock::time_point now, bool presented);
  // How long the loop may sleep: until the next present is allowed while a
  // frame waits, else until something happens (at most `idle`).
  std::chrono::milliseconds Wait(Clock::time_point now, std::chrono::milliseconds idle) const;
  Clock::duration interval() const { return interval_; }

 private:
  Clock::duration interval_{};
  Clock::time_point next_present_{};
  bool waiting_ = false;
};

}  // namespace zepa
