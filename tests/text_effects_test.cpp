// The generator's text effects on a bare machine: what they draw, in which
// colours, and how long they take in machine time.
#include "appgen/text_effects.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "tests/generator_effect_fixture.h"

namespace zepa {
namespace {

using TextEffects = test::GeneratorEffectTest;

// Holds at each of three delay lengths: the call takes three of them, so 40 ms gives 120 ms and
// 160 ms gives 480 ms of machine time.
TEST_F(TextEffects, FlashTextEndsWhiteAfterThreeDelays) {
  for (int ms : {40, 60, 160}) {
    ExpectTakesMs(3.0 * ms, [&] { FlashText(m, 10, 3, "zepa", ms); });
    EXPECT_EQ(Cells(10, 3, 4), "zepa");
    for (int x = 10; x < 14; ++x) EXPECT_EQ(Fg(x, 3), 15);
    // The console state counts columns from 0 while Cells and Fg count from 1, hence the + 1. Four
    // characters from column 10 fill 10 to 13 and leave the cursor on 14.
    EXPECT_EQ(m.console().State().cursor_x + 1, 14);
  }
  // An empty text only moves the cursor, still waits, and leaves the colour white.
  ExpectTakesMs(3.0 * 60, [&] { FlashText(m, 5, 7, "", 60); });
  EXPECT_EQ(m.console().State().cursor_x + 1, 5);
  EXPECT_EQ(m.console().State().cursor_y + 1, 7);
  // The low four bits of the attribute are the foreground. With no cell drawn, the current
  // attribute is the one place where the final white can be seen.
  EXPECT_EQ(m.console().State().attr & 0x0F, 15);
}

TEST_F(TextEffects, FlashTextGoesThroughThreeShades) {
  std::vector<std::uint8_t> shades;
  // A shade is noted only once the letter stands, and only when it differs from the last one
  // noted. The list therefore holds one entry per change, however often the hook runs within a
  // delay.
  hooks.on_time = [&](Machine&) {
    if (Char(20, 4) == 'z' && (shades.empty() || shades.back() != Fg(20, 4))) shades.push_back(Fg(20, 4));
  };
  FlashText(m, 20, 4, "z", 40);
  EXPECT_EQ(shades, (std::vector<std::uint8_t>{8, 7, 15}));
}

TEST_F(TextEffects, HeadersSlideOutOfTheirBracket) {
  const Header cases[] = {{35, 12, true, 15, "Personal Info"},
                          {31, 10, false, 15, "Current App Questions"},
                          {5, 3, true, 14, "Modder   Info"},
                          {60, 20, false, 11, "ab"},
                          {1, 1, true, 9, "x"}};
  for (const Header& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    m.video().SetMode3();
    const int n = static_cast<int>(c.text.size());
    // Column of the closing bracket: "Personal Info" has 13 characters, so from column 35 it
    // stands at 35 + 13 + 1 = 49, and the whole header covers n + 2 = 15 cells.
    const int right_x = c.column + n + 1;
    // Every distinct look of the header once both brackets stand.
    std::vector<std::string> looks;
    hooks.on_time = [&](Machine&) {
      const std::string now = Cells(c.column, c.row, n + 2);
      if (now.front() == '[' && now.back() == ']' && (looks.empty() || looks.back() != now))
        looks.push_back(now);
    };
    ExpectTakesMs(n * 80.0, [&] { RevealHeader(m, c); });
    // The hook refers to looks and c, which end with this pass of the loop, so it is removed
    // before later machine time can call it.
    hooks.on_time = nullptr;
    // One look for the empty bracket and one for each character that comes in, each step taking 80
    // ms.
    ASSERT_EQ(static_cast<int>(looks.size()), n + 1);
    for (int k = 1; k <= n; ++k) {
      const std::string blanks(static_cast<std::size_t>(n - k), ' ');
      // From the left, the text's tail shows first, against the opening bracket. From the right,
      // its head shows first, against the closing one: "ab" gives "[ a]" and then "[ab]".
      const std::string shown = c.from_left
                                    ? std::string(c.text.substr(static_cast<std::size_t>(n - k))) + blanks
                                    : blanks + std::string(c.text.substr(0, static_cast<std::size_t>(k)));
      EXPECT_EQ(looks[static_cast<std::size_t>(k)], "[" + shown + "]") << "step " << k;
    }
    EXPECT_EQ(Fg(c.column, c.row), 8);
    EXPECT_EQ(Fg(right_x, c.row), 8);
    for (int x = c.column + 1; x < right_x; ++x) EXPECT_EQ(Fg(x, c.row), c.colour);
    EXPECT_EQ(m.console().State().cursor_x + 1, right_x);
  }
}

TEST_F(TextEffects, WipeRowCoversColumnsFourToSeventySeven) {
  m.console().GotoXY(1, 14);
  m.console().WriteText(std::string(80, '#'));
  WipeRow(m, 14);
  EXPECT_EQ(Cells(1, 14, 3), "###");
  // 74 cells from column 4 end at 77: a blank, 72 dollar signs and a blank. The # signs on either
  // side show that the wipe stays within those columns.
  EXPECT_EQ(Cells(4, 14, 74), " " + std::string(72, '$') + " ");
  EXPECT_EQ(Cells(78, 14, 3), "###");
  EXPECT_EQ(Fg(40, 14), 8);
}

TEST_F(TextEffects, InitScreenFontSetsTheModeThenLoadsTheFont) {
  std::vector<std::uint8_t> font(4096, 0x5A);
  m.console().WriteText("left over");
  const int mode_sets = m.video().ModeSets();
  InitScreenFont(m, font);
  EXPECT_EQ(m.video().ModeSets(), mode_sets + 1);
  EXPECT_EQ(Char(1, 1), ' ');
  // Compared after the whole call, so a mode set that came later and put another font back would
  // fail here.
  EXPECT_EQ(std::vector<std::uint8_t>(m.font().Glyphs().begin(), m.font().Glyphs().end()), font);
}

// Both ends are included, with three bytes to an entry: 0 to 4 reads bytes 0 to 14.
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
  // Under one frame, so no fade has run. The text is drawn in colour 4, and entries 0 to 4 are all
  // black, which is why it cannot be seen.
  EXPECT_LT(m.Now() - start, kDotsPerFrame);
  EXPECT_EQ(Cells(29, 25, 25), "Press Your Enter Key NOW!");
  EXPECT_EQ(Fg(29, 25), 4);
  EXPECT_TRUE(EntriesBlack(m, 0, 4));
  EXPECT_EQ(m.keyboard().KeysWaiting(), 1u) << "the key is not taken";
}

TEST_F(TextEffects, PressEnterPromptFinishesTheFadeDuringWhichTheKeyCame) {
  const Palette start_colours = m.dac().Entries();
  // If these entries were black from the start, a lit ending could not be told from a dark one.
  ASSERT_FALSE(EntriesBlack(m, 1, 4));
  struct Case {
    const char* what;
    int key_frame;  // frames after the prompt began
    int ends_frame;
    bool lit;
  };
  // The endings are multiples of 62 frames, one fade each. A key at frame 90 falls in the second
  // fade, which runs on to 124 and ends dark; one at 150 waits for 186 and ends lit.
  const Case cases[] = {{"key during the first glow", 30, 62, true},
                        {"key during the first sinking", 90, 124, false},
                        {"key during the second glow", 150, 186, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m.video().SetMode3();
    const Dots start = m.Now();
    bool posted = false;
    hooks.on_time = [&](Machine& mm) {
      // Posts the key once, the first time the clock is seen at or past the chosen frame.
      if (!posted && mm.Now() - start >= c.key_frame * kDotsPerFrame) {
        mm.PostKey({0x1C, 13});
        posted = true;
      }
    };
    PressEnterPrompt(m, p);
    hooks.on_time = nullptr;
    const Dots took = m.Now() - start;
    // One frame of slack either way: the first case may take 61 to 63 frames.
    EXPECT_GE(took, (c.ends_frame - 1) * kDotsPerFrame);
    EXPECT_LE(took, (c.ends_frame + 1) * kDotsPerFrame);
    if (c.lit) {
      for (int i = 0; i < 15; ++i)
        EXPECT_EQ(m.dac().Entries()[static_cast<std::size_t>(i)], start_colours[static_cast<std::size_t>(i)]);
    } else {
      EXPECT_TRUE(EntriesBlack(m, 0, 4));
    }
    while (m.console().KeyPressed()) m.console().ReadKey();
  }
}

}  // namespace
}  // namespace zepa
