/*
 * Animates a prompt whose text, place and colours come from the caller. Each cycle redraws the
 * line at rest, then writes each swept letter once per pulse colour; a waiting key cuts the delays
 * short, not the cycle.
 */
#include "effects/smash_prompt.h"

#include <string>
#include <string_view>

namespace zepa {

namespace {

constexpr int kPromptDelayMs = 30;

void DrawPromptAtRest(Console& c, const SweepPrompt& prompt) {
  c.GotoXY(prompt.column, prompt.row);
  for (const PromptPiece& piece : prompt.pieces) {
    c.TextColor(piece.colour);
    c.WriteText(piece.text);
  }
}

void DelayUnlessKey(Console& c) {
  if (!c.KeyPressed()) c.Delay(kPromptDelayMs);
}

// One whole cycle; true when a keystroke is waiting at its end.
bool PromptCycle(Console& c, const SweepPrompt& prompt, std::string_view line) {
  DrawPromptAtRest(c, prompt);
  DelayUnlessKey(c);
  for (std::size_t s = 0; s < prompt.sweep.size(); ++s) {
    const int column = prompt.sweep[s];
    for (std::size_t k = 0; k < prompt.pulse.size(); ++k) {
      c.GotoXY(column, prompt.row);
      c.TextColor(prompt.pulse[k]);
      // Each sweep column must lie within the line: one left of prompt.column wraps to a huge
      // index and substr throws.
      c.WriteText(line.substr(static_cast<std::size_t>(column - prompt.column), 1));
      const bool last_step = s + 1 == prompt.sweep.size() && k + 1 == prompt.pulse.size();
      if (!last_step) DelayUnlessKey(c);
    }
  }
  return c.KeyPressed();
}

}  // namespace

void SmashEnterPrompt(Console& c, const SweepPrompt& prompt) {
  std::string line;
  for (const PromptPiece& piece : prompt.pieces) line += piece.text;
  while (!PromptCycle(c, prompt, line)) {
  }
}

}  // namespace zepa
