#pragma once
// Whether two frame captures make the same picture, so that a still screen
// is not drawn and sent to the display 70 times a second.
#include "platform/frame.h"

namespace zepa {

// True when RenderFrame would give identical pixels for both: same text,
// font, DAC and DAC writes, cursor, and the same blink phases where anything
// blinks (a visible cursor, or an attribute with the blink bit).
bool SamePicture(const FrameCapture& a, const FrameCapture& b);

}  // namespace zepa
