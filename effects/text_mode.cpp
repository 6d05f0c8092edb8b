/*
 * Forwards the mode switch and the text colour to the platform.
 */
#include "effects/text_mode.h"

namespace zepa {

void SetTextMode(VideoHardware& v) { v.SetMode3(); }

void Color(Console& c, int colour) { c.TextColor(colour); }

}  // namespace zepa
