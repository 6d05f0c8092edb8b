#pragma once
// The generator's small blocking text effects: flashed texts, the pulsing
// start prompt, section headers sliding out of a bracket, the texture row
// that wipes a line of the question area, and the font set-up.
#include <cstdint>
#include <span>
#include <string_view>

#include "appgen/content/forms.h"
#include "effects/palette.h"
#include "platform/pc.h"

namespace zepa {

// Text written in dark grey, light grey and white, ms after each shade.
void FlashText(Pc m, int x, int y, std::string_view text, int ms);

// "Press Your Enter Key NOW!" in red on the bottom row, pulsed through
// colours 0..4 until a key is waiting; the key is not taken.
void PressEnterPrompt(Pc m, PaletteState& p);

inline constexpr int kRevealStepMs = 80;

// The header's brackets in dark grey, then its text sliding out of one of
// them, a character each kRevealStepMs.
void RevealHeader(Pc m, const Header& h);

// The dark "$" texture over columns 4 to 77 of row y.
void WipeRow(Pc m, int y);

// Display page 0, text mode 3, then the generator's own font.
void InitScreenFont(Pc m, std::span<const std::uint8_t> font);

}  // namespace zepa
