#pragma once
// The end of an application: the mailing instructions with their key
// prompt, then the farewell screen, left on display with the cursor shown.
#include <cstdint>
#include <span>

#include "appgen/generator_state.h"
#include "platform/pc.h"

namespace zepa {

// Expects the palette faded out (the file writer fades before writing).
void ClosingSequence(Pc m, GeneratorState& s, std::span<const std::uint8_t> mail_screen,
                     std::span<const std::uint8_t> farewell_screen);

}  // namespace zepa
