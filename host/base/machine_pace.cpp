#include "host/base/machine_pace.h"

#include <limits>
#include <numeric>

namespace zepa {

namespace {

constexpr std::int64_t kNsPerSecond = 1'000'000'000;
// The two rates as a reduced fraction: a span of kSpanDots dots lasts
// exactly kSpanNs nanoseconds. Splitting a span into whole such steps and a
// remainder keeps every product far inside 64 bits.
constexpr std::int64_t kCommon = std::gcd(kNsPerSecond, kDotsPerSecond);
constexpr std::int64_t kSpanNs = kNsPerSecond / kCommon;
constexpr std::int64_t kSpanDots = kDotsPerSecond / kCommon;
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
static_assert(kSpanNs < kMax / kSpanDots && kSpanDots < kMax / kSpanNs, "the remainders' products fit");

// a + b for b >= 0, saturating at the largest value.
std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) { return a > kMax - b ? kMax : a + b; }

}  // namespace

WallNs WallSpanOf(Dots span) {
  if (span <= 0) return 0;
  const std::int64_t steps = span / kSpanDots;
  const std::int64_t rest = span % kSpanDots;
  if (steps > (kMax - kSpanNs) / kSpanNs) return kMax;
  return steps * kSpanNs + (rest * kSpanNs + kSpanDots - 1) / kSpanDots;
}

Dots MachineSpanOf(WallNs span) {
  if (span <= 0) return 0;
  // kMax / kSpanNs steps of kSpanDots each stay below kMax: no saturation needed.
  return span / kSpanNs * kSpanDots + span % kSpanNs * kSpanDots / kSpanNs;
}

void MachinePace::Start(WallNs wall, Dots machine) {
  wall_start_ = wall;
  machine_start_ = machine;
}

WallNs MachinePace::WallTimeOf(Dots t) const {
  // t - machine_start_ cannot overflow: both are machine times, never negative.
  return SaturatingAdd(wall_start_, WallSpanOf(t - machine_start_));
}

Dots MachinePace::MachineTimeOf(WallNs wall) const {
  const WallNs span =
      wall > wall_start_ ? wall - wall_start_ : 0;  // a wall time before the start is the start
  return SaturatingAdd(machine_start_, MachineSpanOf(span));
}

std::optional<WallNs> MachinePace::Check(WallNs wall, Dots machine) {
  rebased_ = false;
  const Dots due = MachineTimeOf(wall);
  if (machine - due > ahead_slack_) return WallTimeOf(machine);
  if (due - machine > kBehindLimit) {
    Start(wall, machine);
    rebased_ = true;
  }
  return std::nullopt;
}

void MachinePace::Skip(WallNs span) {
  if (span > 0) wall_start_ = SaturatingAdd(wall_start_, span);
}

}  // namespace zepa
