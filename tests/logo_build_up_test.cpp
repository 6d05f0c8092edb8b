// The generator's logo build-up on a bare machine: its steps, settles and
// name, the keys pressed meanwhile, and how long it takes in machine time.
#include "appgen/logo_build_up.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "appgen/content/logo_script.h"
#include "tests/generator_effect_fixture.h"

namespace zepa {
namespace {

constexpr content::SettleWrite kPartSettle[] = {{21, 6, 7, "c"}};
constexpr content::SettleWrite kCoverSettle[] = {{18, 9, 8, "XY"}};
constexpr content::LogoStep kFixtureScript[] = {
    {17, 9, "ab", 40, {}},             // no settle: stays white
    {20, 6, "bcd", 40, kPartSettle},   // only the middle cell settles
    {18, 9, "XY", 160, kCoverSettle},  // covers a cell of the first step
};

// The white flash (two 62-frame range fades), three flashes per step, seven name passes.
Dots ExpectedLogoDots(std::span<const content::LogoStep> script) {
  Dots ms = 7 * kNamePassMs;
  for (const content::LogoStep& step : script) ms += 3 * step.flash_ms;
  return ms * kDotsPerMs + 124 * kDotsPerFrame;
}

using LogoBuildUpTest = test::GeneratorEffectTest;

// A name with a double blank and a one-letter word: only the letters are
// written, the blanks keep what stood there.
constexpr content::LogoName kFixtureName{10, 20, "ab  cde f"};

TEST_F(LogoBuildUpTest, StepsSettlesAndTheName) {
  for (int x : {12, 13, 17})
    m.SetUp().text.Cells()[static_cast<std::size_t>(((kFixtureName.row - 1) * 80 + x - 1) * 2)] = '#';
  const Dots start = m.Now();
  LogoBuildUp(m, p, kFixtureScript, kFixtureName);
  const Dots took = m.Now() - start;
  EXPECT_GE(took, ExpectedLogoDots(kFixtureScript) - kDotsPerFrame);
  EXPECT_LE(took, ExpectedLogoDots(kFixtureScript) + 2 * kDotsPerMs);

  EXPECT_EQ(Cells(17, 9, 3), "aXY");
  EXPECT_EQ(Fg(17, 9), 15);
  EXPECT_EQ(Fg(18, 9), 8);
  EXPECT_EQ(Fg(19, 9), 8);
  EXPECT_EQ(Cells(20, 6, 3), "bcd");
  EXPECT_EQ(Fg(20, 6), 15);
  EXPECT_EQ(Fg(21, 6), 7);
  EXPECT_EQ(Fg(22, 6), 15);

  EXPECT_EQ(Cells(10, 20, 9), "ab##cde#f") << "the blanks between words are never written";
  for (int x : {10, 14, 18}) EXPECT_EQ(Fg(x, 20), 15) << "initial at " << x;
  for (int x : {11, 15, 16}) EXPECT_EQ(Fg(x, 20), 7) << "rest at " << x;

  EXPECT_NE(m.crtc().CursorStart() & crtc::kCursorOffBit, 0) << "cursor hidden";
  EXPECT_EQ(m.console().State().attr & 0x0F, 7);
  // The flash leaves a saved 0 at 1: the black background is 1, 1, 1.
  EXPECT_EQ(m.dac().Entries()[0], 1);
  EXPECT_EQ(m.dac().Entries()[1], 1);
  EXPECT_EQ(m.dac().Entries()[2], 1);
}

TEST_F(LogoBuildUpTest, KeysPressedMeanwhileChangeNothingAndStayWaiting) {
  LogoBuildUp(m, p, kFixtureScript, kFixtureName);
  const ScreenImage undisturbed = m.text().Image();
  m.video().SetMode3();
  for (std::uint8_t ch : {std::uint8_t{'q'}, std::uint8_t{13}, std::uint8_t{27}})
    m.PushKeyToBuffer({0x10, ch});
  hooks.on_time = [&, posted = false](Machine& mm) mutable {
    if (!posted && mm.Now() > 3 * kDotsPerFrame * 62) {
      mm.PostKey({0x39, 32});
      posted = true;
    }
  };
  LogoBuildUp(m, p, kFixtureScript, kFixtureName);
  EXPECT_EQ(m.text().Image(), undisturbed);
  EXPECT_EQ(m.keyboard().KeysWaiting(), 4u);
}

TEST_F(LogoBuildUpTest, TheBuiltInLogoTakesAboutTwentySeconds) {
  const Dots start = m.Now();
  LogoBuildUp(m, p, content::kLogoScript, content::kLogoName);
  const Dots took = m.Now() - start;
  EXPECT_GE(took, ExpectedLogoDots(content::kLogoScript) - kDotsPerFrame);
  EXPECT_LE(took, ExpectedLogoDots(content::kLogoScript) + 5 * kDotsPerMs);
  EXPECT_GE(took, 18 * kDotsPerSecond);
  EXPECT_LE(took, 22 * kDotsPerSecond);
}

}  // namespace
}  // namespace zepa
