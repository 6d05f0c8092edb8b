#pragma once
// The DAC as a captured frame's lines saw it: the frame's DAC at line 0,
// and each write of the frame taking effect from the line it shows on. The
// one walk over a frame's DAC writes for every picture made from a frame.
#include <cstddef>

#include "platform/frame.h"

namespace zepa {

class DacWalker {
 public:
  explicit DacWalker(const FrameCapture& frame) : frame_(frame), dac_(frame.dac) {}

  // The DAC as line `line` begins, once AdvanceTo(line) has run.
  const Palette& Dac() const { return dac_; }

  // Applies the writes that show from `line` or before, in order, handing
  // each to `each` once it is applied; true when there were any. Lines only
  // go down the frame: a line above the last one asked for applies nothing.
  template <class Each>
  bool AdvanceTo(int line, Each&& each) {
    const std::size_t first = next_;
    for (; next_ < frame_.dac_writes.size() && frame_.dac_writes[next_].line <= line; ++next_) {
      const DacWrite& w = frame_.dac_writes[next_];
      dac_[w.index * 3] = w.r, dac_[w.index * 3 + 1] = w.g, dac_[w.index * 3 + 2] = w.b;
      each(w);
    }
    return next_ != first;
  }
  bool AdvanceTo(int line) {
    return AdvanceTo(line, [](const DacWrite&) {});
  }

 private:
  const FrameCapture& frame_;
  Palette dac_;
  std::size_t next_ = 0;
};

}  // namespace zepa
