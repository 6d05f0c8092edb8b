#pragma once
// The CRT controller's registers the text mode uses: the cursor's shape and
// place. Written by programs through ports 3D4h/3D5h and by the BIOS.
#include <cstdint>

namespace zepa {

namespace crtc {
inline constexpr std::uint8_t kCursorStart = 0x0A;  // bit 5: cursor off, bits 0-4: first scan line
inline constexpr std::uint8_t kCursorEnd = 0x0B;    // bits 0-4: last scan line
inline constexpr std::uint8_t kCursorLocationHigh = 0x0E;
inline constexpr std::uint8_t kCursorLocationLow = 0x0F;
inline constexpr std::uint8_t kCursorOffBit = 0x20;
inline constexpr std::uint8_t kScanLineMask = 0x1F;
}  // namespace crtc

}  // namespace zepa
