#pragma once
// The generator's main menu: three position toggles, the start entry and
// the quit entry, the selected entry pulsing while no key is waiting.
#include <array>
#include <string_view>

#include "appgen/generator_state.h"
#include "platform/pc.h"

namespace zepa {

// Entry n stands on row kMenuFirstRow + n - 1, centred over the
// kMenuWidth columns from kMenuColumn (the quit entry, shorter, four
// columns further right).
inline constexpr int kMenuFirstRow = 18, kMenuColumn = 29, kMenuWidth = 25;

// Where the text of the entry starts.
int MenuEntryColumn(std::string_view text);

inline constexpr int kMenuMarkColumnLeft = 25, kMenuMarkColumnRight = 57;
inline constexpr int kMenuPulseMs = 60;

// Runs the menu from entry 1 with every position off. Returns when the
// application is to start (the start entry or Esc); the quit entry ends the
// program with ProgramEnd{0}.
void PositionMenu(Pc m, GeneratorState& s);

}  // namespace zepa
