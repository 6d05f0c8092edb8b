/*
 * Reads the cursor start register, applies the caller's change and writes it back, so hiding and
 * toggling share one port sequence.
 */
#include "effects/cursor.h"

namespace zepa {

namespace {

void ModifyCursorOffBit(VideoHardware& v, std::uint8_t (*change)(std::uint8_t)) {
  v.Out(port::kCrtcIndex, crtc::kCursorStart);
  const std::uint8_t value = v.In(port::kCrtcData);
  v.Out(port::kCrtcIndex, crtc::kCursorStart);
  v.Out(port::kCrtcData, change(value));
}

}  // namespace

// Calling it twice still hides; a second ToggleCursor undoes the first.
void HideCursor(VideoHardware& v) {
  ModifyCursorOffBit(v, [](std::uint8_t value) -> std::uint8_t { return value | crtc::kCursorOffBit; });
}

void ToggleCursor(VideoHardware& v) {
  ModifyCursorOffBit(v, [](std::uint8_t value) -> std::uint8_t { return value ^ crtc::kCursorOffBit; });
}

}  // namespace zepa
