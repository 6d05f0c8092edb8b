#pragma once
// An opening over a picture: a red raster band moving in DAC entry 0, drawn
// line by line in the horizontal blanks, until a key is pressed.
#include <array>
#include <cstdint>
#include <span>

#include "effects/palette.h"
#include "platform/pc.h"

namespace zepa {

// BarTable: scan lines from the top of the picture to the band, one sine
// period over 128 frames, 0..270.
using BarTable = std::array<std::uint16_t, 128>;
BarTable BuildBarTable();

// Runs the moving red band in DAC entry 0, one frame per table entry, until
// a keystroke is waiting in the BIOS buffer at the end of a frame; then drops
// every waiting keystroke and leaves entry 0 black. Interrupts are masked
// while each band is drawn.
void RasterBars(Pc m);

// The whole opening: save the palette, fade out, hide the cursor, black
// palette, clear, decode intro_image (all intro_image.size() bytes) at row 1,
// column 1, RasterBars, a 64-frame pause, clear.
void PlayIntro(Pc m, PaletteState& p, std::span<const std::uint8_t> intro_image);

}  // namespace zepa
