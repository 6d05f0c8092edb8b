/*
 * Fades the VGA palette by stepping DAC components one unit at a time, paced by the vertical
 * retrace. The whole-palette fades keep no working copy: each step reads the DAC back and writes
 * it changed, and FadeIn climbs toward what SavePalette stored. The range fades instead compute in
 * work_colors and write through color_map, taking their targets from saved_colors. BlankRange
 * fills that map and those targets, so it has to run before the range fades and RestoreColors;
 * SavePalette fills neither.
 */
#include "effects/palette.h"

#include <algorithm>

#include "platform/video.h"

namespace zepa {

namespace {

constexpr std::uint8_t kMaxIntensity = 63;

bool InRetrace(VideoHardware& v) { return (v.In(port::kInputStatus) & status::kVerticalRetrace) != 0; }

// A clamped range; first > last means no colours.
struct Range {
  int first, last;
};

Range ClampRange(int first, int last) { return {std::max(first, 0), std::min(last, 255)}; }

// Moves a component one unit toward target, in one direction only.
std::uint8_t StepUpToward(std::uint8_t value, std::uint8_t target) {
  return value < target ? value + 1 : value;
}
std::uint8_t StepDown(std::uint8_t value) { return value > 0 ? value - 1 : value; }

using ComponentRule = std::int16_t (*)(std::int16_t work, std::uint8_t saved);

// One step of a range fade: every component of colours first..last changed
// by the rule and written to the colour's DAC entry, then one retrace wait.
void RangeStep(VideoHardware& v, PaletteState& p, Range r, ComponentRule rule) {
  auto& w = p.work_colors;
  const auto& s = p.saved_colors;
  for (int i = r.first; i <= r.last; ++i) {
    w.red[i] = rule(w.red[i], s.red[i]);
    w.green[i] = rule(w.green[i], s.green[i]);
    w.blue[i] = rule(w.blue[i], s.blue[i]);
    SetColor(v, static_cast<std::uint8_t>(p.color_map[i]), static_cast<std::uint8_t>(w.red[i]),
             static_cast<std::uint8_t>(w.green[i]), static_cast<std::uint8_t>(w.blue[i]));
  }
  // The wait comes after the writes and happens for an empty range too, so a fade lasts the same
  // number of frames whatever its range.
  WaitRetrace(v);
}

void RangeFade(VideoHardware& v, PaletteState& p, Range r, ComponentRule rule) {
  for (int step = 0; step < kRangeFadeSteps; ++step) RangeStep(v, p, r, rule);
}

void LoadWorkFromSaved(PaletteState& p, Range r) {
  for (int i = r.first; i <= r.last; ++i) {
    p.work_colors.red[i] = p.saved_colors.red[i];
    p.work_colors.green[i] = p.saved_colors.green[i];
    p.work_colors.blue[i] = p.saved_colors.blue[i];
  }
}

void LoadWorkWhite(PaletteState& p, Range r) {
  for (int i = r.first; i <= r.last; ++i) {
    p.work_colors.red[i] = p.work_colors.green[i] = p.work_colors.blue[i] = kMaxIntensity;
  }
}

// Each rule holds once it meets its limit, so components arrive at different steps: from 0, a
// saved 20 is reached after 20 steps and then stays.
std::int16_t RiseTowardSaved(std::int16_t w, std::uint8_t saved) { return saved > w ? w + 1 : w; }
std::int16_t FallTowardBlack(std::int16_t w, std::uint8_t) { return w > 0 ? w - 1 : w; }
std::int16_t RiseTowardWhite(std::int16_t w, std::uint8_t) { return w < kMaxIntensity ? w + 1 : w; }
std::int16_t FallTowardSaved(std::int16_t w, std::uint8_t saved) { return saved < w ? w - 1 : w; }

}  // namespace

void WaitRetrace(VideoHardware& v) {
  // Letting a retrace already in progress end first makes the return fall at the start of a new
  // one. Without this, several calls within one retrace would return at once and a fade would lose
  // its pacing.
  while (InRetrace(v)) {
  }
  while (!InRetrace(v)) {
  }
}

void GetColor(VideoHardware& v, std::uint8_t index, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) {
  v.Out(port::kDacReadIndex, index);
  r = v.In(port::kDacData);
  g = v.In(port::kDacData);
  b = v.In(port::kDacData);
}

void SetColor(VideoHardware& v, std::uint8_t index, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  // The index is written once; the DAC then takes red, green and blue in that order.
  v.Out(port::kDacWriteIndex, index);
  v.Out(port::kDacData, r);
  v.Out(port::kDacData, g);
  v.Out(port::kDacData, b);
}

void SavePalette(VideoHardware& v, PaletteState& p) {
  for (int e = 0; e < kDacEntries; ++e) {
    auto* entry = &p.saved_palette[3 * e];
    GetColor(v, static_cast<std::uint8_t>(e), entry[0], entry[1], entry[2]);
  }
}

void BlackPalette(VideoHardware& v) {
  WaitRetrace(v);
  for (int e = 0; e < kDacEntries; ++e) SetColor(v, static_cast<std::uint8_t>(e), 0, 0, 0);
}

void FadeOut(VideoHardware& v) {
  for (int step = 0; step < kFadeSteps; ++step) {
    WaitRetrace(v);
    for (int e = 1; e < kDacEntries; ++e) {  // entry 0 is not stepped
      std::uint8_t r, g, b;
      GetColor(v, static_cast<std::uint8_t>(e), r, g, b);
      SetColor(v, static_cast<std::uint8_t>(e), StepDown(r), StepDown(g), StepDown(b));
    }
  }
}

void FadeIn(VideoHardware& v, const PaletteState& p) {
  for (int step = 0; step < kFadeSteps; ++step) {
    WaitRetrace(v);
    for (int e = 0; e < kDacEntries; ++e) {
      std::uint8_t r, g, b;
      GetColor(v, static_cast<std::uint8_t>(e), r, g, b);
      const auto* target = &p.saved_palette[3 * e];
      // Components only rise, so one already above its target stays there; starting from black
      // avoids that.
      SetColor(v, static_cast<std::uint8_t>(e), StepUpToward(r, target[0]), StepUpToward(g, target[1]),
               StepUpToward(b, target[2]));
    }
  }
}

void BlankRange(VideoHardware& v, PaletteState& p, int first, int last) {
  for (int i = 0; i < kDacEntries; ++i) p.color_map[i] = static_cast<std::uint16_t>(i);
  // All entries are saved before any is blanked, even for a narrow range, because RestoreColors
  // writes every one back.
  for (int i = 0; i < kDacEntries; ++i) {
    GetColor(v, static_cast<std::uint8_t>(p.color_map[i]), p.saved_colors.red[i], p.saved_colors.green[i],
             p.saved_colors.blue[i]);
  }
  const Range r = ClampRange(first, last);
  for (int i = r.first; i <= r.last; ++i) {
    SetColor(v, static_cast<std::uint8_t>(p.color_map[i]), 0, 0, 0);
    p.work_colors.red[i] = p.work_colors.green[i] = p.work_colors.blue[i] = 0;
  }
}

void RestoreColors(VideoHardware& v, const PaletteState& p) {
  for (int i = 0; i < kDacEntries; ++i) {
    SetColor(v, static_cast<std::uint8_t>(p.color_map[i]), p.saved_colors.red[i], p.saved_colors.green[i],
             p.saved_colors.blue[i]);
  }
}

void FadeRangeIn(VideoHardware& v, PaletteState& p, int first, int last) {
  // Work values are not loaded here: the fade continues from what BlankRange or an earlier range
  // fade left.
  RangeFade(v, p, ClampRange(first, last), RiseTowardSaved);
}

void FadeRangeOut(VideoHardware& v, PaletteState& p, int first, int last) {
  const Range r = ClampRange(first, last);
  LoadWorkFromSaved(p, r);
  RangeFade(v, p, r, FallTowardBlack);
}

void FadeRangeToWhite(VideoHardware& v, PaletteState& p, int first, int last) {
  const Range r = ClampRange(first, last);
  LoadWorkFromSaved(p, r);
  RangeFade(v, p, r, RiseTowardWhite);
}

void FadeRangeFromWhite(VideoHardware& v, PaletteState& p, int first, int last) {
  const Range r = ClampRange(first, last);
  // White is set only in the work values, so the first colours written are already one step down,
  // 62 where the saved component is below 63.
  LoadWorkWhite(p, r);
  RangeFade(v, p, r, FallTowardSaved);
}

}  // namespace zepa
