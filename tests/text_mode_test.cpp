// The screen helpers: the mode set and the text colour.
#include "effects/text_mode.h"

#include <gtest/gtest.h>

#include "tests/effect_test_hooks.h"

namespace zepa {
namespace {

using test::kEnter;
using test::TestHooks;

TEST(ScreenHelpers, SetTextModeSetsMode3) {
  Machine m;
  // Changes a character and a colour first, so that both the cleared screen and the restored
  // palette can be seen to come from the mode set.
  m.SetUp().text.Cells()[0] = 'Q';
  Palette changed = m.dac().Entries();
  changed[5] = 1;
  m.SetUp().dac.SetEntries(changed);
  const int mode_sets = m.video().ModeSets();
  SetTextMode(m.video());
  EXPECT_EQ(m.video().ModeSets(), mode_sets + 1);
  EXPECT_EQ(m.text().Image()[0], 32);
  EXPECT_EQ(m.dac().Entries(), Machine().dac().Entries());
}

TEST(ScreenHelpers, ColorIsTextColor) {
  // Goes past 15 because the two calls must agree there too. The background is set beforehand, so
  // a Color that disturbed those bits would give a different attribute.
  for (int colour : {0, 7, 8, 15, 16, 20, 31, 255}) {
    Machine a, b;
    a.console().TextBackground(3);
    b.console().TextBackground(3);
    Color(a.console(), colour);
    b.console().TextColor(colour);
    EXPECT_EQ(a.console().State().attr, b.console().State().attr) << colour;
  }
}

}  // namespace
}  // namespace zepa
