#pragma once
// The reader's intro (a red raster band in DAC entry 0 over the intro
// picture), the generator's animated key prompt, and small screen helpers.
#include <array>
#include <cstdint>
#include <span>

#include "effects/palette.h"
#include "platform/machine.h"

namespace zepa {

// BarTable: scan lines from the top of the picture to the band, one sine
// period over 128 frames, 0..270.
using BarTable = std::array<std::uint16_t, 128>;
BarTable BuildBarTable();

// Runs the moving red band in DAC entry 0, one frame per table entry, until
// a keystroke is waiting in the BIOS buffer at the end of a frame; then drops
// every waiting keystroke and leaves entry 0 black. Interrupts are masked
// while each band is drawn.
void RasterBars(Machine& m);

// The reader's whole opening: save the palette, fade out, hide the cursor,
// black palette, clear, decode intro_image (all intro_image.size() bytes) at
// row 1, column 1, RasterBars, a 64-frame pause, clear.
void PlayIntro(Machine& m, PaletteState& p, std::span<const std::uint8_t> intro_image);

// Draws the prompt line on row 24 and sweeps a colour pulse over its letters,
// cycle after cycle, until a keystroke is waiting at the end of a cycle. The
// keystroke stays waiting.
void SmashEnterPrompt(Machine& m);

// Sets (HideCursor) or inverts (ToggleCursor) the cursor-off bit of the CRT
// controller's cursor start register, writing the other bits back unchanged.
void HideCursor(Machine& m);
void ToggleCursor(Machine& m);
// Reads and drops keystrokes while any is waiting (extended keys included).
void FlushKeys(Machine& m);
// BIOS video mode 3, the 80x25 colour text mode.
void SetTextMode(Machine& m);
// The generator's one-argument colour operation: exactly TextColor.
void Color(Machine& m, int colour);

}  // namespace zepa
