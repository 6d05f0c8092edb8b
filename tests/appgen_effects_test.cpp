// The generator's text effects and logo build-up on a bare machine: what
// they draw, in which colours, and how long they take in machine time.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "appgen/content/logo_script.h"
#include "appgen/logo_build_up.h"
#include "appgen/text_effects.h"
#include "tests/machine_time_limit.h"

namespace zepa {
namespace {

// A host that never supplies keys but lets a test look at every moment; an
// effect that never ends fails the test at the machine time limit.
struct Watcher : MachineHooks {
  // May be empty, and then only the time limit is checked. Tests whose lambda refers to locals of
  // a loop body set this back to nullptr before those locals go out of scope.
  std::function<void(Machine&)> on_time;
  void TimeAdvanced(Machine& m) override {
    // Checked before the test's own callback, so the limit holds for tests that install none.
    test::CheckMachineTimeLimit(m);
    if (on_time) on_time(m);
  }
  // Throwing makes an effect that blocks on a key fail instead of hanging. A test that needs a key
  // must push it beforehand or post it from on_time.
  void WaitForKey(Machine&) override { throw std::logic_error("no key will come"); }
};

class TextEffects : public ::testing::Test {
 protected:
  Watcher hooks;
  // Takes the address of hooks, so hooks must stay declared above it: members are built in
  // declaration order and destroyed in reverse.
  Machine m{&hooks};
  PaletteState p;

  void SetUp() override { m.video().SetMode3(); }
  // Columns and rows count from 1, and each cell is two bytes, character then attribute. Cell (10,
  // 3) is (2 * 80 + 9) * 2 = byte 338, with its attribute at 339.
  std::uint8_t Char(int x, int y) const {
    return m.text().Image()[static_cast<std::size_t>(((y - 1) * 80 + x - 1) * 2)];
  }
  std::uint8_t Fg(int x, int y) const {
    // The low four bits of the attribute are the foreground colour; the mask drops the background
    // bits.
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

TEST_F(TextEffects, FlashTextEndsWhiteAfterThreeDelays) {
  for (int ms : {40, 60, 160}) {
    ExpectTakesMs(3.0 * ms, [&] { FlashText(m, 10, 3, "zepa", ms); });
    EXPECT_EQ(Cells(10, 3, 4), "zepa");
    for (int x = 10; x < 14; ++x) EXPECT_EQ(Fg(x, 3), 15);
    // The console state counts columns from 0, hence the + 1: four letters written from column 10
    // leave the cursor at column 14.
    EXPECT_EQ(m.console().State().cursor_x + 1, 14);
  }
  // An empty text only moves the cursor, still waits, and leaves the colour white.
  ExpectTakesMs(3.0 * 60, [&] { FlashText(m, 5, 7, "", 60); });
  EXPECT_EQ(m.console().State().cursor_x + 1, 5);
  EXPECT_EQ(m.console().State().cursor_y + 1, 7);
  EXPECT_EQ(m.console().State().attr & 0x0F, 15);
}

TEST_F(TextEffects, FlashTextGoesThroughThreeShades) {
  std::vector<std::uint8_t> shades;
  hooks.on_time = [&](Machine&) {
    // Waiting for the 'z' keeps the colour of the cell before the text out of the list, and a
    // shade is added only when it differs from the last, however many moments it stays up.
    if (Char(20, 4) == 'z' && (shades.empty() || shades.back() != Fg(20, 4))) shades.push_back(Fg(20, 4));
  };
  FlashText(m, 20, 4, "z", 40);
  EXPECT_EQ(shades, (std::vector<std::uint8_t>{8, 7, 15}));
}

struct HeaderCase {
  void (*reveal)(Pc, int, int, int, int, int);
  std::string_view text;
  // True when the text comes out of the left bracket, its last letters first; false when it comes
  // out of the right bracket, its first letters first.
  bool from_left;
  int left_x, y;
};

TEST_F(TextEffects, HeadersSlideOutOfTheirBracket) {
  const HeaderCase cases[] = {{RevealPersonalInfo, "Personal Info", true, 35, 12},
                              {RevealAppQuestions, "Current App Questions", false, 31, 10},
                              {RevealModderInfo, "Modder   Info", true, 35, 12},
                              {RevealArtistInfo, "Artist   Info", true, 35, 12},
                              {RevealCoderInfo, "Coder    Info", true, 35, 12}};
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    m.video().SetMode3();
    const int n = static_cast<int>(c.text.size());
    // The right bracket stands directly after the text: 13 letters with the left bracket at 35
    // fill columns 36 to 48 and put it at 49.
    const int right_x = c.left_x + n + 1;
    // Every distinct look of the header once both brackets stand.
    std::vector<std::string> looks;
    hooks.on_time = [&](Machine&) {
      const std::string now = Cells(c.left_x, c.y, n + 2);
      if (now.front() == '[' && now.back() == ']' && (looks.empty() || looks.back() != now))
        looks.push_back(now);
    };
    ExpectTakesMs(n * 80.0, [&] { c.reveal(m, c.left_x, c.y, right_x, c.y, 15); });
    hooks.on_time = nullptr;
    // The empty pair of brackets counts as a look too, so 13 letters give 14. This is an ASSERT
    // because the loop below indexes looks up to n.
    ASSERT_EQ(static_cast<int>(looks.size()), n + 1);
    for (int k = 1; k <= n; ++k) {
      const std::string blanks(static_cast<std::size_t>(n - k), ' ');
      // At step 4 "Personal Info" shows "Info" and nine blanks, while at step 3 "Current App
      // Questions" shows 18 blanks and "Cur".
      const std::string shown = c.from_left
                                    ? std::string(c.text.substr(static_cast<std::size_t>(n - k))) + blanks
                                    : blanks + std::string(c.text.substr(0, static_cast<std::size_t>(k)));
      EXPECT_EQ(looks[static_cast<std::size_t>(k)], "[" + shown + "]") << "step " << k;
    }
    EXPECT_EQ(Fg(c.left_x, c.y), 8);
    EXPECT_EQ(Fg(right_x, c.y), 8);
    for (int x = c.left_x + 1; x < right_x; ++x) EXPECT_EQ(Fg(x, c.y), 15);
    EXPECT_EQ(m.console().State().cursor_x + 1, right_x);
  }
}

TEST_F(TextEffects, WipeRowCoversColumnsFourToSeventySeven) {
  m.console().GotoXY(1, 14);
  // Filling all 80 columns first makes the cells outside the wipe recognisable: 1 to 3 and 78 to
  // 80 must still hold '#'.
  m.console().WriteText(std::string(80, '#'));
  WipeRow(m, 14);
  EXPECT_EQ(Cells(1, 14, 3), "###");
  EXPECT_EQ(Cells(4, 14, 74), " " + std::string(72, '$') + " ");
  EXPECT_EQ(Cells(78, 14, 3), "###");
  EXPECT_EQ(Fg(40, 14), 8);
}

TEST_F(TextEffects, InitScreenFontSetsTheModeThenLoadsTheFont) {
  std::vector<std::uint8_t> font(4096, 0x5A);
  // Text on the screen beforehand lets the blank at (1, 1) show that the mode set cleared it.
  m.console().WriteText("left over");
  const int mode_sets = m.video().ModeSets();
  InitScreenFont(m, font);
  EXPECT_EQ(m.video().ModeSets(), mode_sets + 1);
  EXPECT_EQ(Char(1, 1), ' ');
  EXPECT_EQ(std::vector<std::uint8_t>(m.font().Glyphs().begin(), m.font().Glyphs().end()), font);
}

// Both ends are included, and an entry is three bytes, so 0 to 4 covers bytes 0 to 14.
bool EntriesBlack(const Machine& m, int first, int last) {
  for (int i = first * 3; i < (last + 1) * 3; ++i) {
    if (m.dac().Entries()[static_cast<std::size_t>(i)] != 0) return false;
  }
  return true;
}

TEST_F(TextEffects, PressEnterPromptWithAKeyAlreadyWaitingReturnsAtOnceInvisible) {
  m.PushKeyToBuffer({0x1C, 13});
  const Dots start = m.Now();
  PressEnterPrompt(m, p);
  EXPECT_LT(m.Now() - start, kDotsPerFrame);
  EXPECT_EQ(Cells(29, 25, 25), "Press Your Enter Key NOW!");
  EXPECT_EQ(Fg(29, 25), 4);
  // The prompt is written in colour 4, and entry 4 is black at this point, so the text is on the
  // screen but cannot be seen.
  EXPECT_TRUE(EntriesBlack(m, 0, 4));
  EXPECT_EQ(m.keyboard().KeysWaiting(), 1u) << "the key is not taken";
}

TEST_F(TextEffects, PressEnterPromptFinishesTheFadeDuringWhichTheKeyCame) {
  const Palette start_colours = m.dac().Entries();
  // The lit and dark outcomes below can only be told apart if the starting colours are not black
  // already.
  ASSERT_FALSE(EntriesBlack(m, 1, 4));
  struct Case {
    const char* what;
    int key_frame;  // frames after the prompt began
    // A fade lasts 62 frames, and the prompt returns at the end of the one in which the key came:
    // a key at frame 90 falls in the second fade, which ends at 124. Glows end lit, sinkings end
    // dark.
    int ends_frame;
    bool lit;
  };
  const Case cases[] = {{"key during the first glow", 30, 62, true},
                        {"key during the first sinking", 90, 124, false},
                        {"key during the second glow", 150, 186, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m.video().SetMode3();
    const Dots start = m.Now();
    bool posted = false;
    hooks.on_time = [&](Machine& mm) {
      // Time may advance past the exact frame, so the key goes in at the first moment at or after
      // it, and posted keeps it to a single key.
      if (!posted && mm.Now() - start >= c.key_frame * kDotsPerFrame) {
        mm.PostKey({0x1C, 13});
        posted = true;
      }
    };
    PressEnterPrompt(m, p);
    hooks.on_time = nullptr;
    const Dots took = m.Now() - start;
    EXPECT_GE(took, (c.ends_frame - 1) * kDotsPerFrame);
    EXPECT_LE(took, (c.ends_frame + 1) * kDotsPerFrame);
    if (c.lit) {
      // Fifteen bytes are the three components of entries 0 to 4, the same range the dark case
      // checks.
      for (int i = 0; i < 15; ++i)
        EXPECT_EQ(m.dac().Entries()[static_cast<std::size_t>(i)], start_colours[static_cast<std::size_t>(i)]);
    } else {
      EXPECT_TRUE(EntriesBlack(m, 0, 4));
    }
    while (m.console().KeyPressed()) m.console().ReadKey();
  }
}

// --- the logo build-up ---

constexpr content::SettleWrite kPartSettle[] = {{21, 6, 7, "c"}};
constexpr content::SettleWrite kCoverSettle[] = {{18, 9, 8, "XY"}};
// Each step gives column, row, text, the delay of one flash in milliseconds, and the writes that
// recolour it afterwards.
constexpr content::LogoStep kFixtureScript[] = {
    {17, 9, "ab", 40, {}},             // no settle: stays white
    {20, 6, "bcd", 40, kPartSettle},   // only the middle cell settles
    {18, 9, "XY", 160, kCoverSettle},  // covers a cell of the first step
};

// The white flash (two 62-frame range fades), three flashes per step, seven name passes.
Dots ExpectedLogoDots(std::span<const content::LogoStep> script) {
  // For the fixture script the steps add 3 * (40 + 40 + 160) = 720 ms to the seven name passes and
  // the 124 frames of the flash.
  Dots ms = 7 * kNamePassMs;
  for (const content::LogoStep& step : script) ms += 3 * step.flash_ms;
  return ms * kDotsPerMs + 124 * kDotsPerFrame;
}

class LogoBuildUpTest : public TextEffects {};

TEST_F(LogoBuildUpTest, StepsSettlesAndTheName) {
  // These columns are the gaps between the four words of the name, which starts at column 27. The
  // marks must survive, so the build-up may neither clear the row nor write blanks there.
  for (int x : {30, 39, 51})
    m.SetUp().text.Cells()[static_cast<std::size_t>(((kNameRow - 1) * 80 + x - 1) * 2)] = '#';
  const Dots start = m.Now();
  LogoBuildUp(m, p, kFixtureScript);
  const Dots took = m.Now() - start;
  EXPECT_GE(took, ExpectedLogoDots(kFixtureScript) - kDotsPerFrame);
  EXPECT_LE(took, ExpectedLogoDots(kFixtureScript) + 2 * kDotsPerMs);

  // "ab" fills columns 17 and 18, then "XY" starts at 18 and replaces the b. The a has no settle
  // write and stays white, while X and Y settle to 8.
  EXPECT_EQ(Cells(17, 9, 3), "aXY");
  EXPECT_EQ(Fg(17, 9), 15);
  EXPECT_EQ(Fg(18, 9), 8);
  EXPECT_EQ(Fg(19, 9), 8);
  EXPECT_EQ(Cells(20, 6, 3), "bcd");
  EXPECT_EQ(Fg(20, 6), 15);
  EXPECT_EQ(Fg(21, 6), 7);
  EXPECT_EQ(Fg(22, 6), 15);

  EXPECT_EQ(Cells(27, kNameRow, 29), "Zen#Eternals#Pathfinders#Arcs")
      << "the blanks between words are never written";
  for (int x : {27, 31, 40, 52}) EXPECT_EQ(Fg(x, kNameRow), 15) << "initial at " << x;
  for (int x : {28, 29, 32, 38, 41, 50, 53, 55}) EXPECT_EQ(Fg(x, kNameRow), 7) << "rest at " << x;

  EXPECT_NE(m.crtc().CursorStart() & crtc::kCursorOffBit, 0) << "cursor hidden";
  EXPECT_EQ(m.console().State().attr & 0x0F, 7);
  // The flash leaves a saved 0 at 1: the black background is 1, 1, 1.
  EXPECT_EQ(m.dac().Entries()[0], 1);
  EXPECT_EQ(m.dac().Entries()[1], 1);
  EXPECT_EQ(m.dac().Entries()[2], 1);
}

TEST_F(LogoBuildUpTest, KeysPressedMeanwhileChangeNothingAndStayWaiting) {
  LogoBuildUp(m, p, kFixtureScript);
  // A copy of the finished screen from a run without keys, kept as the reference for the second
  // run.
  const ScreenImage undisturbed = m.text().Image();
  m.video().SetMode3();
  for (std::uint8_t ch : {std::uint8_t{'q'}, std::uint8_t{13}, std::uint8_t{27}})
    m.PushKeyToBuffer({0x10, ch});
  hooks.on_time = [&, posted = false](Machine& mm) mutable {
    // Compared with the machine's whole clock, which the first build-up has already advanced, not
    // with the time since the second one began.
    if (!posted && mm.Now() > 3 * kDotsPerFrame * 62) {
      mm.PostKey({0x39, 32});
      posted = true;
    }
  };
  LogoBuildUp(m, p, kFixtureScript);
  EXPECT_EQ(m.text().Image(), undisturbed);
  // Three keys buffered before the call and one posted during it: all four must still be there, so
  // the build-up may not read or flush the keyboard.
  EXPECT_EQ(m.keyboard().KeysWaiting(), 4u);
}

TEST_F(LogoBuildUpTest, TheBuiltInLogoTakesAboutTwentySeconds) {
  const Dots start = m.Now();
  LogoBuildUp(m, p, content::kLogoScript);
  const Dots took = m.Now() - start;
  EXPECT_GE(took, ExpectedLogoDots(content::kLogoScript) - kDotsPerFrame);
  EXPECT_LE(took, ExpectedLogoDots(content::kLogoScript) + 5 * kDotsPerMs);
  // The expected time above is computed from the script itself and would follow any edit to it;
  // these fixed bounds catch a script that has become too short or too long.
  EXPECT_GE(took, 18 * kDotsPerSecond);
  EXPECT_LE(took, 22 * kDotsPerSecond);
}

}  // namespace
}  // namespace zepa
