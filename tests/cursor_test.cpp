// The cursor helpers: they act on the CRT controller's cursor-off bit only.
#include "effects/cursor.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/effect_test_hooks.h"

namespace zepa {
namespace {

using test::kEnter;
using test::TestHooks;

TEST(CursorHelpers, ActOnlyOnTheCursorOffBit) {
  struct Case {
    const char* name;
    // Value of the cursor start register before the helper runs. The cursor-off bit is 0x20, so
    // hiding turns 0x0D into 0x2D.
    std::uint8_t start;
    std::function<void(VideoHardware&)> run;
    std::uint8_t expected;
  };
  const Case cases[] = {
      {"hide a visible cursor", 0x0D, HideCursor, 0x2D},
      {"hide a hidden cursor", 0x2E, HideCursor, 0x2E},
      {"toggle shows", 0x2E, ToggleCursor, 0x0E},
      {"toggle hides", 0x0E, ToggleCursor, 0x2E},
      {"toggle twice", 0x4E, [](VideoHardware& v) { ToggleCursor(v), ToggleCursor(v); }, 0x4E},
      {"hide, toggle shows again", 0x06, [](VideoHardware& v) { HideCursor(v), ToggleCursor(v); }, 0x06},
  };
  for (const Case& c : cases) {
    // A new machine for each case, so no register value carries over from the one before.
    Machine m;
    m.SetUp().crtc.SetRegister(crtc::kCursorStart, c.start);
    c.run(m.video());
    EXPECT_EQ(m.crtc().CursorStart(), c.expected) << c.name;
  }
}

TEST(CursorHelpers, ToggleAfterTheBiosShowedTheCursorHidesIt) {
  Machine m;
  HideCursor(m.video());
  // Setting a shape clears the cursor-off bit without going through the helpers, as the next line
  // confirms. The toggle must therefore go by the register itself; a remembered "hidden" state
  // would show the cursor again instead of hiding it.
  m.video().SetCursorShape(cursor_shape::kUnderline);
  ASSERT_EQ(m.crtc().CursorStart() & crtc::kCursorOffBit, 0);
  ToggleCursor(m.video());
  EXPECT_NE(m.crtc().CursorStart() & crtc::kCursorOffBit, 0);
}

}  // namespace
}  // namespace zepa
