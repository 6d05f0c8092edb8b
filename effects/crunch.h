#pragma once
// The CrunchedImage decoder: a byte string of colour codes, row breaks, runs
// and literal characters expanded straight into a TextScreen.
//
//   0-15   foreground      attribute = (attribute & 0xF0) | byte
//   16-23  background      attribute = (attribute & 0x8F) | (byte - 16) << 4
//   24     new row         row start moves down 80 cells; write position to it
//   25 n   blank run       n + 1 cells of character 32
//   26 n c character run   n + 1 cells of character c
//   27     blink toggle    attribute ^= 0x80
//   28-31  skipped
//   32-255 literal         one cell of that character
#include <cstdint>
#include <span>

namespace zepa {

namespace crunch_code {
inline constexpr std::uint8_t kLastForeground = 15;
inline constexpr std::uint8_t kFirstBackground = 16;
inline constexpr std::uint8_t kLastBackground = 23;
inline constexpr std::uint8_t kNewRow = 24;
inline constexpr std::uint8_t kBlankRun = 25;
inline constexpr std::uint8_t kCharacterRun = 26;
inline constexpr std::uint8_t kBlinkToggle = 27;
inline constexpr std::uint8_t kFirstLiteral = 32;
}  // namespace crunch_code

// Decodes the CrunchedImage `source` into destination (cells from the first
// one: character, attribute, ...). Never reads past source, never writes
// outside destination: cells that would land beyond it are clipped. A run
// code whose operands lie beyond the image's end is ignored. Cells the image
// does not cover keep what they held. Callers pass m.video().TextMemory()
// as destination.
void UncrunchScreen(std::span<const std::uint8_t> source, std::span<std::uint8_t> destination);

}  // namespace zepa
