// What the generator's effect tests share: a machine in text mode whose host
// never supplies keys but lets a test look at every moment, and readers of
// its cells and of the machine time a call takes.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "effects/palette.h"
#include "platform/machine.h"
#include "tests/machine_time_limit.h"

namespace zepa::test {

// A host that never supplies keys but lets a test look at every moment; an
// effect that never ends fails the test at the machine time limit.
struct Watcher : MachineHooks {
  std::function<void(Machine&)> on_time;
  void TimeAdvanced(Machine& m) override {
    test::CheckMachineTimeLimit(m);
    if (on_time) on_time(m);
  }
  void WaitForKey(Machine&) override { throw std::logic_error("no key will come"); }
};

class GeneratorEffectTest : public ::testing::Test {
 protected:
  Watcher hooks;
  Machine m{&hooks};
  PaletteState p;

  void SetUp() override { m.video().SetMode3(); }
  std::uint8_t Char(int x, int y) const {
    return m.text().Image()[static_cast<std::size_t>(((y - 1) * 80 + x - 1) * 2)];
  }
  std::uint8_t Fg(int x, int y) const {
    return m.text().Image()[static_cast<std::size_t>(((y - 1) * 80 + x - 1) * 2 + 1)] & 0x0F;
  }
  std::string Cells(int x, int y, int n) const {
    std::string out;
    for (int i = 0; i < n; ++i) out.push_back(static_cast<char>(Char(x + i, y)));
    return out;
  }
  // Machine time a call takes, less than a millisecond of call overhead allowed.
  template <typename Fn>
  void ExpectTakesMs(double ms, Fn&& fn) {
    const Dots start = m.Now();
    fn();
    const Dots took = m.Now() - start;
    EXPECT_GE(took, static_cast<Dots>(ms * kDotsPerMs));
    EXPECT_LT(took, static_cast<Dots>((ms + 1) * kDotsPerMs));
  }
};

}  // namespace zepa::test
