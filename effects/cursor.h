#pragma once
// The hardware cursor through the CRT controller's ports.
#include "platform/video.h"

namespace zepa {

// Sets (HideCursor) or inverts (ToggleCursor) the cursor-off bit of the CRT
// controller's cursor start register, writing the other bits back unchanged.
void HideCursor(VideoHardware& v);
void ToggleCursor(VideoHardware& v);

}  // namespace zepa
