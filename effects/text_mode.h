#pragma once
// The text mode and its colours as the generator's screens set them.
#include "platform/console.h"
#include "platform/video.h"

namespace zepa {

// BIOS video mode 3, the 80x25 colour text mode.
void SetTextMode(VideoHardware& v);
// The generator's one-argument colour operation: exactly TextColor.
void Color(Console& c, int colour);

}  // namespace zepa
