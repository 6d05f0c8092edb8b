#pragma once
// The generator's main menu: three position toggles, the start entry and
// the quit entry, the selected entry pulsing while no key is waiting.
#include <array>
#include <string_view>

#include "appgen/generator_state.h"
#include "platform/pc.h"

namespace zepa {

inline constexpr std::array<std::string_view, kMenuEntries + 1> kMenuTexts{
    "",  // entries count from 1
    "Apply For Modder Position",
    "Apply For Artist Position",
    "Apply For Coder  Position",
    "Go Start The  Application",
    "Quit ZEPAs AppGen",
};

inline constexpr int kMenuFirstRow = 18, kMenuLastRow = 22;
inline constexpr int kMenuMarkColumnLeft = 25, kMenuMarkColumnRight = 57;
inline constexpr int kMenuPulseMs = 60;

// Runs the menu from entry 1 with every position off. Returns when the
// application is to start (the start entry or Esc); the quit entry ends the
// program with ProgramEnd{0}.
void PositionMenu(Pc m, GeneratorState& s);

}  // namespace zepa
