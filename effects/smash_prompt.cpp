#include "effects/smash_prompt.h"

#include <iterator>
#include <string_view>

namespace zepa {

namespace {

// The prompt line, columns 31..53 of row 24, and its colours at rest.
constexpr int kPromptRow = 24;
constexpr int kPromptColumn = 31;
constexpr std::string_view kPromptLine = ".xX SMasH tHe eNteR Xx.";
struct PromptPiece {
  std::string_view text;
  int colour;
};
constexpr PromptPiece kPromptPieces[] = {
    {".", 8}, {"x", 3}, {"X", 11}, {" SMasH tHe eNteR ", 8}, {"X", 11}, {"x", 3}, {".", 8},
};
constexpr int kPulseColours[] = {3, 11, 15, 15, 11, 3, 8};
constexpr int kSweepColumns[] = {35, 36, 37, 38, 39, 41, 42, 43, 45, 46, 47, 48, 49,
                                 49, 48, 47, 46, 45, 43, 42, 41, 39, 38, 37, 36, 35};
constexpr int kPromptDelayMs = 30;

void DrawPromptAtRest(Console& c) {
  c.GotoXY(kPromptColumn, kPromptRow);
  for (const PromptPiece& piece : kPromptPieces) {
    c.TextColor(piece.colour);
    c.WriteText(piece.text);
  }
}

void DelayUnlessKey(Console& c) {
  if (!c.KeyPressed()) c.Delay(kPromptDelayMs);
}

// One whole cycle; true when a keystroke is waiting at its end.
bool PromptCycle(Console& c) {
  DrawPromptAtRest(c);
  DelayUnlessKey(c);
  const int last_column = std::size(kSweepColumns) - 1;
  for (int s = 0; s <= last_column; ++s) {
    const int column = kSweepColumns[s];
    for (std::size_t k = 0; k < std::size(kPulseColours); ++k) {
      c.GotoXY(column, kPromptRow);
      c.TextColor(kPulseColours[k]);
      c.WriteText(kPromptLine.substr(column - kPromptColumn, 1));
      const bool last_step = s == last_column && k + 1 == std::size(kPulseColours);
      if (!last_step) DelayUnlessKey(c);
    }
  }
  return c.KeyPressed();
}

}  // namespace

void SmashEnterPrompt(Console& c) {
  while (!PromptCycle(c)) {
  }
}

}  // namespace zepa
