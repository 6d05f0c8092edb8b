#pragma once
// The animated key prompt: ".xX SMasH tHe eNteR Xx." on row 24 with a colour
// pulse sweeping over its letters.
#include <span>
#include <string_view>

#include "platform/console.h"

namespace zepa {

struct PromptPiece {
  std::string_view text;
  int colour;
};

// The prompt as its content source gives it: the line's place, its pieces
// at rest, the pulse's colours and the columns the sweep visits in order.
struct SweepPrompt {
  int column, row;
  std::span<const PromptPiece> pieces;
  std::span<const int> pulse;
  std::span<const int> sweep;
};

// Draws the prompt line and sweeps the pulse, cycle after cycle, until a
// keystroke is waiting at the end of a cycle. The keystroke stays waiting.
void SmashEnterPrompt(Console& c, const SweepPrompt& prompt);

}  // namespace zepa
