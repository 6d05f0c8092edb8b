#pragma once
// Turns a frame capture into the picture the monitor showed: 720x400 RGBA.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/frame.h"
#include "platform/frame_view.h"

namespace zepa {

// The picture is the displayed part of the frame, a pixel per dot.
inline constexpr int kPictureWidth = kDisplayedDots, kPictureHeight = kDisplayedLines;

// A 6-bit DAC value scaled to 8 bits: (v * 255 + 31) / 63. Bits above the
// sixth are dropped, as the DAC does.
std::uint8_t DacTo8Bit(std::uint8_t v6);

// Fills kPictureWidth * kPictureHeight * 4 bytes, R, G, B, A (A = 255) per pixel.
//  - 9x16 cells; the ninth column repeats the eighth pixel for characters
//    C0h-DFh (the line-drawing range) and is background otherwise.
//  - Attribute bit 7 blinks the foreground, hidden in the blink's off phase.
//  - The visible cursor covers all nine columns of its scan lines in the
//    cell's foreground colour.
//  - Every line uses the DAC as it stood at its start: frame.dac with the
//    writes of frame.dac_writes whose line is not after it.
void RenderFrame(const FrameCapture& frame, std::uint8_t* rgba);
std::vector<std::uint8_t> RenderFrame(const FrameCapture& frame);
// Draws only the lines in `lines`, leaving the others of `rgba` as they were.
void RenderLines(const FrameCapture& frame, const LineSet& lines, std::uint8_t* rgba);

// A stretch of one line in one colour: the pixel as RenderFrame stores it
// (R, G, B, A bytes in memory order) and one past its last column.
struct PixelRun {
  std::uint16_t end = 0;
  std::uint32_t rgba = 0;
  bool operator==(const PixelRun&) const = default;
};
// Each line in `lines`, top to bottom, as the runs that make its pixels, left
// to right; neighbouring runs differ, so two lines' runs are equal exactly
// when their pixels are. A text line is mostly blank cells: a few dozen runs
// say what 720 pixels would.
using LineRunsFn = std::function<void(int line, std::span<const PixelRun> runs)>;
void RenderLineRuns(const FrameCapture& frame, const LineSet& lines, const LineRunsFn& each);

}  // namespace zepa
