#pragma once
// The one clock of the machine: time in dots of the VGA's dot clock, and
// where the beam stands in the frame it is drawing.
#include <cstdint>

#include "platform/types.h"

namespace zepa {

class MachineClock {
 public:
  Dots Now() const { return now_; }
  // Machine time at which the current frame's line 0 began, and at which
  // the next frame begins.
  Dots FrameStart() const { return next_frame_ - kDotsPerFrame; }
  Dots NextFrame() const { return next_frame_; }
  std::uint64_t FramesCompleted() const { return frames_completed_; }
  int BeamLine() const { return static_cast<int>((now_ - FrameStart()) / kDotsPerLine); }  // 0..448
  int BeamDot() const { return static_cast<int>((now_ - FrameStart()) % kDotsPerLine); }   // 0..899

  // Time moves to `time`, not past the next frame's start.
  void MoveTo(Dots time) { now_ = time; }
  // At NextFrame(): the frame is complete and the next one begins.
  void EndFrame() {
    ++frames_completed_;
    next_frame_ += kDotsPerFrame;
  }
  void Reset() { *this = {}; }

 private:
  Dots now_ = 0;
  Dots next_frame_ = kDotsPerFrame;
  std::uint64_t frames_completed_ = 0;
};

}  // namespace zepa
