// The keyboard helper that drops waiting keys.
#include "effects/keys.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/effect_test_hooks.h"

namespace zepa {
namespace {

using test::kEnter;
using test::TestHooks;

TEST(FlushKeys, DropsEveryWaitingKeyIncludingExtendedOnes) {
  struct Case {
    const char* name;
    std::vector<Keystroke> keys;
  };
  const Case cases[] = {
      {"none", {}},
      {"ordinary keys", {{0x1E, 'a'}, {0x1C, 13}, {0x01, 27}}},
      {"extended keys", {{scan::kUp, 0}, {scan::kPgDn, 0}}},
      {"mixed", {{scan::kLeft, 0}, {0x30, 'b'}, {scan::kDel, 0}}},
  };
  for (const Case& c : cases) {
    TestHooks hooks;  // ReadKey on an empty buffer would end the test
    Machine m(&hooks);
    for (const Keystroke& k : c.keys) m.PushKeyToBuffer(k);
    EXPECT_NO_THROW(FlushKeys(m.console())) << c.name;
    EXPECT_FALSE(m.console().KeyPressed()) << c.name;
    EXPECT_LT(m.Now(), kDotsPerMs) << c.name << ": no waiting";
  }
}

}  // namespace
}  // namespace zepa
