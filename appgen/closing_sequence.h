#pragma once
// The end of an application: the mailing instructions with their key
// prompt, then the farewell screen, left on display with the cursor shown.
#include <cstdint>
#include <span>
#include <string_view>

#include "appgen/generator_state.h"
#include "platform/pc.h"

namespace zepa {

struct ClosingScreens {
  std::span<const std::uint8_t> mail, farewell;  // crunched screens
  // Two lines shown in the mail screen's box when the file's name differs
  // from the typed abbreviation; "{name}" in the first stands for the name.
  std::span<const std::string_view> renamed_notice;
};

// Expects the palette faded out (the file writer fades before writing).
void ClosingSequence(Pc m, GeneratorState& s, const ClosingScreens& screens);

}  // namespace zepa
