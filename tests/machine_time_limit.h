// A bound on machine time for tests that run effects and programs on hooks of
// their own. An effect that waits for something a fault keeps from happening
// (a band that never writes the entry a test watches for, a key never posted)
// would otherwise run on, capturing frames, until memory runs out; past the
// bound the run ends with an exception that fails the test at once.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/machine.h"

namespace zepa::test {

// About a minute of machine time: far beyond what any effect under test
// takes, a few seconds of real time for the machine to run through.
inline constexpr Dots kTestMachineTimeLimit = 4000 * kDotsPerFrame;

class MachineTimeLimitPassed : public std::runtime_error {
 public:
  explicit MachineTimeLimitPassed(Dots now)
      : std::runtime_error("machine time passed the test's limit at " + std::to_string(now / kDotsPerMs) +
                           " ms: what the test waits for never happened") {}
};

// Called from a test's hooks as machine time moves on.
inline void CheckMachineTimeLimit(const Machine& m, Dots limit = kTestMachineTimeLimit) {
  if (m.Now() > limit) throw MachineTimeLimitPassed(m.Now());
}

}  // namespace zepa::test
