#pragma once
// What the Machine captures at every frame boundary: everything a host needs
// to present the frame that was just displayed.
#include <cstdint>
#include <vector>

#include "platform/types.h"

namespace zepa {

struct DacWrite {
  std::uint16_t line;  // first displayed line that shows the new colour
  std::uint8_t index, r, g, b;
};

struct FrameCapture {
  std::uint64_t number = 0;          // 0 for the first frame of the run
  Dots start = 0;                    // machine time at which line 0 began
  ScreenImage text{};                // text memory page 0 at the end of the frame
  FontImage font{};                  // font RAM
  Palette dac{};                     // the DAC as it stood when line 0 began
  std::vector<DacWrite> dac_writes;  // writes during lines 0..399, in order
  std::uint8_t cursor_start = 0;     // CRTC 0Ah: bit 5 hides the cursor, bits 0-4 first scan line
  std::uint8_t cursor_end = 0;       // CRTC 0Bh: bits 0-4 last scan line
  std::uint16_t cursor_offset = 0;   // CRTC 0Eh/0Fh: cell index of the cursor (row * 80 + column)
  // Whether anything but the blink phases may show differently from the
  // frame before: text, DAC, font or CRT controller were written during this
  // frame, or the DAC during the one before (its writes reach this frame's
  // first lines). A frame that only moved the clock on has it clear.
  bool picture_changed = true;
  // Counts the frames with picture_changed: a host that skips frames
  // compares it with the version of the frame on screen.
  std::uint64_t picture_version = 0;
};

}  // namespace zepa
