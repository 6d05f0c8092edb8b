#pragma once
// A host for the effects' tests: it never waits for keys (a ReadKey on an
// empty buffer ends the test) and runs optional actions on time and frames.
#include <functional>
#include <vector>

#include "platform/machine.h"
#include "tests/machine_time_limit.h"

namespace zepa::test {

// An effect that never ends fails the test at the machine time limit.
class TestHooks : public MachineHooks {
 public:
  void TimeAdvanced(Machine& m) override {
    test::CheckMachineTimeLimit(m);
    if (on_time) on_time(m);
  }
  void FrameCompleted(Machine& m, const FrameCapture& frame) override {
    frames.push_back(frame);
    if (on_frame) on_frame(m, frame);
  }
  void WaitForKey(Machine&) override { throw ProgramEnd{-1}; }

  std::function<void(Machine&)> on_time;
  std::function<void(Machine&, const FrameCapture&)> on_frame;
  std::vector<FrameCapture> frames;
};

inline constexpr Keystroke kEnter{0x1C, 13};

}  // namespace zepa::test
