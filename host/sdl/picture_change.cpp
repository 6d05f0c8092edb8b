/*
 * Compares what shapes the pixels first, then the frame numbers, which matter only through blink
 * phases. A hidden cursor's offset and end are ignored, so moving it leaves the picture the same.
 */
#include "host/sdl/picture_change.h"

#include <algorithm>

namespace zepa {

namespace {

constexpr std::uint8_t kCursorOffBit = 0x20;
constexpr std::uint8_t kBlinkBit = 0x80;
// The renderer's blink periods in frames.
constexpr std::uint64_t kCursorPhaseFrames = 8, kBlinkPhaseFrames = 16;

bool CursorShown(const FrameCapture& f) { return (f.cursor_start & kCursorOffBit) == 0; }

bool AnythingBlinks(const FrameCapture& f) {
  // Attributes sit at the odd offsets, each after its character.
  for (std::size_t i = 1; i < f.text.size(); i += 2) {
    if (f.text[i] & kBlinkBit) return true;
  }
  return false;
}

// With a period of 8, frames 0-7 and 16-23 share a phase, while 8-15 are in the other.
bool SamePhase(const FrameCapture& a, const FrameCapture& b, std::uint64_t period) {
  return (a.number / period) % 2 == (b.number / period) % 2;
}

bool SameWrites(const FrameCapture& a, const FrameCapture& b) {
  return std::equal(a.dac_writes.begin(), a.dac_writes.end(), b.dac_writes.begin(), b.dac_writes.end(),
                    [](const DacWrite& x, const DacWrite& y) {
                      return x.line == y.line && x.index == y.index && x.r == y.r && x.g == y.g && x.b == y.b;
                    });
}

}  // namespace

bool SamePicture(const FrameCapture& a, const FrameCapture& b) {
  if (a.text != b.text || a.dac != b.dac || a.font != b.font || !SameWrites(a, b)) return false;
  if (a.cursor_start != b.cursor_start) return false;
  if (CursorShown(a)) {
    if (a.cursor_end != b.cursor_end || a.cursor_offset != b.cursor_offset) return false;
    if (!SamePhase(a, b, kCursorPhaseFrames)) return false;
  }
  // Looking at one capture is enough here, since the texts have already compared equal.
  return !AnythingBlinks(a) || SamePhase(a, b, kBlinkPhaseFrames);
}

}  // namespace zepa
