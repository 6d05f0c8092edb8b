// The key prompt's sweep and timing.
#include "effects/smash_prompt.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "appgen/content/prompts.h"
#include "tests/effect_test_hooks.h"

namespace zepa {
namespace {

using test::kEnter;
using test::TestHooks;

constexpr int kPromptRow = 24;
const std::string kPrompt = ".xX SMasH tHe eNteR Xx.";

struct CellChange {
  int column;
  std::uint8_t character, attribute;
  bool operator==(const CellChange&) const = default;
};

// Records, in order, every change of the prompt's letter cells.
struct LetterRecorder {
  std::array<std::uint8_t, 2 * 80> last{};
  bool primed = false;  // the first look only learns what the row holds
  std::vector<CellChange> changes;
  static bool IsLetterColumn(int column) {
    return column >= 35 && column <= 49 && column != 40 && column != 44;
  }
  void Observe(const Machine& m) {
    for (int column = 35; column <= 49; ++column) {
      const std::size_t offset = 2 * ((kPromptRow - 1) * 80 + column - 1);
      const std::uint8_t ch = m.text().Image()[offset], attr = m.text().Image()[offset + 1];
      const std::size_t i = 2 * (column - 1);
      if (primed && IsLetterColumn(column) && (ch != last[i] || attr != last[i + 1]))
        changes.push_back({column, ch, attr});
      last[i] = ch;
      last[i + 1] = attr;
    }
    primed = true;
  }
};

TEST(SmashEnterPrompt, WithAKeyWaitingRunsOneCycleWithoutDelaysAndLeavesTheKey) {
  TestHooks hooks;
  Machine m(&hooks);
  LetterRecorder recorder;
  recorder.Observe(m);
  hooks.on_time = [&](Machine& machine) { recorder.Observe(machine); };
  m.console().TextBackground(1);
  m.PushKeyToBuffer(kEnter);

  SmashEnterPrompt(m.console(), content::kSmashPrompt);

  EXPECT_LT(m.Now(), 30 * kDotsPerMs) << "no delay at all";
  EXPECT_EQ(m.keyboard().KeysWaiting(), 1u);
  const std::uint8_t rest[] = {8, 3, 11, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 11, 3, 8};
  for (int i = 0; i < 23; ++i) {
    const std::size_t offset = 2 * ((kPromptRow - 1) * 80 + 30 + i);
    EXPECT_EQ(m.text().Image()[offset], static_cast<std::uint8_t>(kPrompt[i])) << "column " << 31 + i;
    EXPECT_EQ(m.text().Image()[offset + 1], 0x10 | rest[i])
        << "column " << 31 + i << " at rest, on the kept background";
  }
  EXPECT_EQ(m.console().State().attr, 0x18) << "foreground 8 on return";
  EXPECT_EQ(m.console().WhereX(), 36);
  EXPECT_EQ(m.console().WhereY(), kPromptRow);

  // The sweep: left to right, back, each letter pulsed 3, 11, 15, 15, 11, 3, 8
  // (the second 15 changes nothing a cell shows).
  std::vector<CellChange> expected;
  for (int column = 35; column <= 49; ++column) {
    if (LetterRecorder::IsLetterColumn(column))
      expected.push_back({column, static_cast<std::uint8_t>(kPrompt[column - 31]), 0x18});
  }
  const int sweep[] = {35, 36, 37, 38, 39, 41, 42, 43, 45, 46, 47, 48, 49,
                       49, 48, 47, 46, 45, 43, 42, 41, 39, 38, 37, 36, 35};
  for (int column : sweep) {
    for (int colour : {3, 11, 15, 11, 3, 8}) {
      expected.push_back({column, static_cast<std::uint8_t>(kPrompt[column - 31]),
                          static_cast<std::uint8_t>(0x10 | colour)});
    }
  }
  ASSERT_EQ(recorder.changes.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(recorder.changes[i], expected[i]) << "change " << i << ": column " << recorder.changes[i].column
                                                << " attribute " << int{recorder.changes[i].attribute};
  }
}

TEST(SmashEnterPrompt, ACycleWithoutAKeyTakes182DelaysOf30Ms) {
  // Column 35 turns white twice a cycle: three delays into it, and near its
  // end. The key arrives with the second cycle's first white; that cycle
  // then runs to its end without delays.
  TestHooks hooks;
  Machine m(&hooks);
  std::vector<Dots> white_at;
  std::uint8_t last_attribute = 0;
  hooks.on_time = [&](Machine& machine) {
    const std::uint8_t attribute = machine.text().Image()[2 * ((kPromptRow - 1) * 80 + 34) + 1];
    if (attribute == 0x0F && last_attribute != 0x0F) {
      white_at.push_back(machine.Now());
      if (white_at.size() == 3) machine.PushKeyToBuffer(kEnter);
    }
    last_attribute = attribute;
    if (white_at.size() > 4) throw ProgramEnd{-2};  // ran on past the key
  };
  SmashEnterPrompt(m.console(), content::kSmashPrompt);
  ASSERT_EQ(white_at.size(), 4u);
  const Dots cycle = white_at[2] - white_at[0];
  EXPECT_GE(cycle, 182 * 30 * kDotsPerMs);
  EXPECT_LT(cycle, 183 * 30 * kDotsPerMs) << "182 delays and a little drawing, not 183 delays";
  EXPECT_LT(m.Now() - white_at[2], 30 * kDotsPerMs) << "no delay once the key is waiting";
  EXPECT_EQ(m.keyboard().KeysWaiting(), 1u);
}

TEST(SmashEnterPrompt, DelaysStopOnceAKeyIsWaiting) {
  // Every delay begun before the key runs to its end; none after it.
  struct Case {
    const char* name;
    int key_ms;
    int delays;
  };
  const Case cases[] = {
      {"key during the first delay", 10, 1},
      {"key late in the first cycle", 5000, 167},  // the delay ending at 5010 ms
      {"key in the second cycle", 5990, 200},      // 182 + the 18 up to 6000 ms
  };
  for (const Case& c : cases) {
    TestHooks hooks;
    Machine m(&hooks);
    hooks.on_time = [&](Machine& machine) {
      if (machine.Now() >= c.key_ms * kDotsPerMs && machine.keyboard().KeysWaiting() == 0)
        machine.PushKeyToBuffer(kEnter);
    };
    SmashEnterPrompt(m.console(), content::kSmashPrompt);
    EXPECT_EQ(m.Now() / (30 * kDotsPerMs), c.delays) << c.name << ": " << m.Now() << " dots";
    EXPECT_EQ(m.keyboard().KeysWaiting(), 1u) << c.name;
  }
}

}  // namespace
}  // namespace zepa
