#pragma once
// Basic types and units of the emulated PC.
#include <array>
#include <cstdint>

#include "platform/text_mode_geometry.h"

namespace zepa {

// Machine time is counted in dots of the VGA's 28.322 MHz dot clock.
using Dots = std::int64_t;
inline constexpr Dots kDotsPerSecond = 28'322'000;
inline constexpr Dots kDotsPerMs = 28'322;

// The 80x25 text mode frame: 900 dots x 449 lines, 70.087 frames a second;
// the first kDisplayedDots of a line and the first kDisplayedLines are shown.
inline constexpr int kDotsPerLine = 900;
inline constexpr int kLinesPerFrame = 449;
inline constexpr Dots kDotsPerFrame = Dots{kDotsPerLine} * kLinesPerFrame;

// 80x25 cells, character then attribute, row by row.
using ScreenImage = std::array<std::uint8_t, kPageBytes>;
// 256 glyphs x 16 scan-line bytes, most significant bit leftmost.
using FontImage = std::array<std::uint8_t, kFontBytes>;
// 256 DAC entries of red, green, blue, 0..63 each.
inline constexpr int kDacEntries = 256;
using Palette = std::array<std::uint8_t, kDacEntries * 3>;

// Thrown to end a program early (quit entry, Ctrl-Break, file error);
// the host catches it at the top of the program thread.
struct ProgramEnd {
  int code;
};

}  // namespace zepa
