// The frames of a program's opening, for tests and benchmarks of what draws
// them: taken as the machine completes them, keys never pressed.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "host/programs.h"
#include "platform/machine.h"

namespace zepa::test {

namespace program_opening_detail {

// Keeps each completed frame and ends the program at the count; a wait for a
// key lets a frame's time pass.
class FrameRecorder : public MachineHooks {
 public:
  explicit FrameRecorder(std::size_t count) : count_(count) {}
  void FrameCompleted(Machine&, const FrameCapture& frame) override {
    frames.push_back(frame);
    if (frames.size() >= count_) throw ProgramEnd{0};
  }
  void WaitForKey(Machine& m) override { m.Advance(kDotsPerFrame); }
  std::vector<FrameCapture> frames;

 private:
  std::size_t count_;
};

}  // namespace program_opening_detail

// The program's first `count` frames (fewer if it ends before).
inline std::vector<FrameCapture> ProgramOpening(std::string_view program, std::size_t count) {
  program_opening_detail::FrameRecorder recorder(count);
  Machine machine(&recorder);
  try {
    (*ProgramByName(program))(machine);
  } catch (const ProgramEnd&) {
  }
  return std::move(recorder.frames);
}

}  // namespace zepa::test
