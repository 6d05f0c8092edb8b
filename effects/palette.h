#pragma once
// Palette control over the VGA DAC: whole-palette fades toward black and back
// to a saved palette, and colour-range fades over separate work arrays.
// Every step is paced by the vertical retrace (bit 3 of port 3DAh), one step
// per displayed frame. Every DAC access selects its entry first; nothing
// relies on the DAC's automatic index advance.
//
// Ranges (first, last) are clamped to 0..255: first below 0 counts as 0,
// last above 255 as 255; a range that is empty after that (first > last)
// changes nothing, though the range fades still wait their 62 frames.
#include <array>
#include <cstdint>

#include "platform/types.h"
#include "platform/video.h"

namespace zepa {

struct ColorComponents8 {
  std::array<std::uint8_t, kDacEntries> red{}, green{}, blue{};
};

struct ColorComponents16 {
  std::array<std::int16_t, kDacEntries> red{}, green{}, blue{};
};

// The library's palette state, one per program, all zero at start.
struct PaletteState {
  Palette saved_palette{};                             // SavedPalette: the target of FadeIn
  std::array<std::uint16_t, kDacEntries> color_map{};  // ColorMap: colour number -> DAC entry
  ColorComponents8 saved_colors;                       // SavedColors: captured by BlankRange
  ColorComponents16 work_colors;                       // WorkColors: what the range fades step
};

inline constexpr int kFadeSteps = 64;       // FadeIn, FadeOut
inline constexpr int kRangeFadeSteps = 62;  // the four range fades

// Returns at the start of the next vertical retrace; a call made during a
// retrace waits for the following one, so each call consumes one frame.
void WaitRetrace(VideoHardware& v);
void GetColor(VideoHardware& v, std::uint8_t index, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b);
void SetColor(VideoHardware& v, std::uint8_t index, std::uint8_t r, std::uint8_t g, std::uint8_t b);

// Reads DAC entries 0..255 into saved_palette; no retrace wait.
void SavePalette(VideoHardware& v, PaletteState& p);
// One WaitRetrace, then every entry 0..255 black.
void BlackPalette(VideoHardware& v);
// 64 steps toward black over entries 1..255; entry 0 is left alone.
void FadeOut(VideoHardware& v);
// 64 steps toward saved_palette over entries 0..255; never darkens a component.
void FadeIn(VideoHardware& v, const PaletteState& p);

// Rebuilds color_map as the identity, captures all 256 entries into
// saved_colors, then blacks out colours first..last (DAC and work_colors).
void BlankRange(VideoHardware& v, PaletteState& p, int first, int last);
// Writes saved_colors back into all 256 entries; no retrace wait.
void RestoreColors(VideoHardware& v, const PaletteState& p);
// 62 steps raising colours first..last from work_colors toward saved_colors.
void FadeRangeIn(VideoHardware& v, PaletteState& p, int first, int last);
// From saved_colors, 62 steps lowering colours first..last toward black.
void FadeRangeOut(VideoHardware& v, PaletteState& p, int first, int last);
// From saved_colors, 62 steps raising colours first..last toward 63.
void FadeRangeToWhite(VideoHardware& v, PaletteState& p, int first, int last);
// From 63, 62 steps lowering colours first..last toward saved_colors.
void FadeRangeFromWhite(VideoHardware& v, PaletteState& p, int first, int last);

}  // namespace zepa
