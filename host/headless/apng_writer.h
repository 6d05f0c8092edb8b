#pragma once
// Animated PNG: a run of frames from the headless host as one file that
// browsers play, for pictures of the programs in motion.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/frame.h"

namespace zepa {

struct RecordedFrame {
  FrameCapture frame;
  int shown_ms = 0;  // how long it stays on screen
};

// Writes the frames as an endlessly looping APNG of 720x400 pictures. Runs
// of identical pictures become one frame shown for their total time, and
// each frame after the first holds only the rectangle that changed. When
// all frames together use at most 256 colours the file is palette-based,
// else 24-bit. Returns an error message naming the file, or nullopt.
std::optional<std::string> WriteApng(const std::string& path, const std::vector<RecordedFrame>& frames);

}  // namespace zepa
