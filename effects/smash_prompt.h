#pragma once
// The animated key prompt: ".xX SMasH tHe eNteR Xx." on row 24 with a colour
// pulse sweeping over its letters.
#include "platform/console.h"

namespace zepa {

// Draws the prompt line and sweeps the pulse, cycle after cycle, until a
// keystroke is waiting at the end of a cycle. The keystroke stays waiting.
void SmashEnterPrompt(Console& c);

}  // namespace zepa
