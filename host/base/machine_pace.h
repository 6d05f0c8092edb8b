#pragma once
// Machine time kept in step with a wall clock, for every host that paces
// it: the one conversion between the two clocks (exact, rounded, never
// overflowing for any time either can count) and the one rule for when the
// machine has run ahead (wait) or fallen far behind (carry on from now).
// Wall time is counted in nanoseconds of a monotonic clock, from an origin at or before its first reading
// (never negative).
#include <cstdint>
#include <optional>

#include "platform/types.h"

namespace zepa {

using WallNs = std::int64_t;

class MachinePace {
 public:
  // How far machine time falls behind the wall clock (a stalled machine, a
  // busy tab) before the clocks are re-based rather than caught up.
  static constexpr Dots kBehindLimit = 250 * kDotsPerMs;

  // `ahead_slack`: how far machine time may run ahead before the host waits;
  // a host for which a wait is costly waits less often, for longer.
  explicit MachinePace(Dots ahead_slack) : ahead_slack_(ahead_slack) {}

  // The moment both clocks are counted from.
  void Start(WallNs wall, Dots machine);
  // The wall time at which machine time `t` is due, rounded up (a wait until
  // it ends with `t` due); past what the wall clock counts, its largest time.
  WallNs WallTimeOf(Dots t) const;
  // The machine time due at wall time `wall`, rounded down; past what the
  // machine clock counts, its largest time. Times before the start map to it.
  Dots MachineTimeOf(WallNs wall) const;

  // The verdict for machine time `machine` at wall time `wall`: the wall
  // time to wait for when the machine is too far ahead; nothing when it may
  // run on. Too far behind, the clocks are re-based to (wall, machine) and
  // `Rebased()` tells so until the next check.
  std::optional<WallNs> Check(WallNs wall, Dots machine);
  bool Rebased() const { return rebased_; }

  // Wall time that does not count for the machine (the process was stopped):
  // the start moves on by `span`, so machine time does not jump over it.
  void Skip(WallNs span);

 private:
  Dots ahead_slack_;
  WallNs wall_start_ = 0;
  Dots machine_start_ = 0;
  bool rebased_ = false;
};

// The pure conversions, from the common start (exposed for their tests).
WallNs WallSpanOf(Dots span);     // rounded up; saturates; 0 for a negative span
Dots MachineSpanOf(WallNs span);  // rounded down; 0 for a negative span

}  // namespace zepa
