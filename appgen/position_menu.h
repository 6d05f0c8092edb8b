#pragma once
// The generator's main menu: three position toggles, the start entry and
// the quit entry, the selected entry pulsing while no key is waiting.
#include <array>
#include <string_view>

#include "appgen/generator_state.h"
#include "platform/pc.h"

namespace zepa {

// An entry of the menu: the cell where its text starts, and the text.
struct MenuEntry {
  int column, row;
  std::string_view text;
};

// The entries from the first (entry 1) down; the quit entry's text starts
// four columns further right, centred under the others.
inline constexpr std::array<MenuEntry, kMenuEntries> kMenu{{
    {29, 18, "Apply For Modder Position"},
    {29, 19, "Apply For Artist Position"},
    {29, 20, "Apply For Coder  Position"},
    {29, 21, "Go Start The  Application"},
    {33, 22, "Quit ZEPAs AppGen"},
}};

inline constexpr int kMenuMarkColumnLeft = 25, kMenuMarkColumnRight = 57;
inline constexpr int kMenuPulseMs = 60;

// Runs the menu from entry 1 with every position off. Returns when the
// application is to start (the start entry or Esc); the quit entry ends the
// program with ProgramEnd{0}.
void PositionMenu(Pc m, GeneratorState& s);

}  // namespace zepa
