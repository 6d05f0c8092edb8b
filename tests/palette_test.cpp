// Palette fades over the emulated DAC: what each operation leaves in the
// DAC, how it steps (one step per displayed frame) and how long it takes in
// machine time.
#include "effects/palette.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "tests/machine_time_limit.h"

namespace zepa {
namespace {

using Rgb = std::array<std::uint8_t, 3>;

// Records every change of one DAC entry with the frame it happened in.
class DacTrace : public MachineHooks {
 public:
  explicit DacTrace(int entry) : entry_(entry) {}
  // The hook compares the watched entry with the colour it last saw. The first call records it
  // whatever its value, so changes[0] is the starting colour, not a step. Two writes between two
  // calls show up as one change.
  void TimeAdvanced(Machine& m) override {
    test::CheckMachineTimeLimit(m);
    const Rgb now = {m.dac().Entries()[3 * entry_], m.dac().Entries()[3 * entry_ + 1],
                     m.dac().Entries()[3 * entry_ + 2]};
    if (!started_ || now != last_) changes.push_back({m.FramesCompleted(), now});
    started_ = true;
    last_ = now;
  }
  // Nothing here ever posts a key, so a run that asks for one is ended instead of being left
  // waiting.
  void WaitForKey(Machine&) override { throw ProgramEnd{-1}; }
  struct Change {
    std::uint64_t frame;
    Rgb rgb;
  };
  std::vector<Change> changes;

 private:
  int entry_;
  bool started_ = false;
  Rgb last_{};
};

class PaletteTest : public ::testing::Test {
 protected:
  // The DAC is one flat array with three bytes to an entry, in the order red, green, blue: entry 5
  // lies at 15, 16 and 17.
  Rgb Dac(int e) const {
    return {m.dac().Entries()[3 * e], m.dac().Entries()[3 * e + 1], m.dac().Entries()[3 * e + 2]};
  }
  // Entries can only be set as a whole palette here, so the current one is copied, changed in one
  // place and written back; the other 255 entries keep their colours.
  void SetDac(int e, Rgb c) {
    Palette p = m.dac().Entries();
    p[3 * e] = c[0];
    p[3 * e + 1] = c[1];
    p[3 * e + 2] = c[2];
    m.SetUp().dac.SetEntries(p);
  }
  void FillDac(Rgb c) {
    for (int e = 0; e < 256; ++e) SetDac(e, c);
  }
  // Whole frames an operation takes, measured from the start of a retrace.
  std::int64_t FramesTaken(const std::function<void()>& operation) {
    // Starting on a retrace gives every operation the same place in the frame. Without it, the
    // wait for the first retrace would vary with where the previous operation stopped.
    WaitRetrace(m.video());
    const Dots start = m.Now();
    operation();
    // The division drops a part of a frame, so port accesses that add up to less than one frame
    // count as 0, as for SavePalette.
    return (m.Now() - start) / kDotsPerFrame;
  }

  Machine m;
  PaletteState p;
};

TEST_F(PaletteTest, WaitRetraceReturnsAtTheStartOfTheNextRetrace) {
  m.AdvanceTo(100 * kDotsPerLine);  // mid-picture
  WaitRetrace(m.video());
  const Dots first = m.Now();
  EXPECT_NE(m.video().In(port::kInputStatus) & status::kVerticalRetrace, 0);
  EXPECT_EQ(m.FramesCompleted(), 0u) << "the retrace of the frame under way";
  WaitRetrace(m.video());  // called during a retrace: waits for the following one
  // The wait sees the retrace only when it reads the status port, so each end may be late by part
  // of a port access; hence the tolerance of two.
  EXPECT_NEAR(static_cast<double>(m.Now() - first), static_cast<double>(kDotsPerFrame),
              2.0 * kPortAccessDots);
}

TEST_F(PaletteTest, GetAndSetColorAddressOneEntry) {
  SetColor(m.video(), 200, 1, 2, 3);
  SetColor(m.video(), 7, 63, 0, 31);
  std::uint8_t r, g, b;
  GetColor(m.video(), 200, r, g, b);
  EXPECT_EQ((Rgb{r, g, b}), (Rgb{1, 2, 3}));
  GetColor(m.video(), 7, r, g, b);
  EXPECT_EQ((Rgb{r, g, b}), (Rgb{63, 0, 31}));
  // A machine nobody has written to supplies the default colours. The entries on either side of 7
  // and 200 must still have them, which catches a write that runs over into a neighbour.
  const Machine untouched;
  for (int e : {6, 8, 199, 201}) {
    EXPECT_EQ(Dac(e), (Rgb{untouched.dac().Entries()[3 * e], untouched.dac().Entries()[3 * e + 1],
                           untouched.dac().Entries()[3 * e + 2]}));
  }
}

TEST_F(PaletteTest, FadesTakeTheirFramesWhateverTheColours) {
  struct Case {
    const char* name;
    std::function<void(Machine&, PaletteState&)> run;
    std::int64_t frames;
  };
  // The cases run in this order on one machine and one palette state, so each starts from what the
  // last one left. FadeIn has to stay ahead of SavePalette for its name to hold. The case with
  // first > last shows that an empty range still takes all 62 frames.
  const Case cases[] = {
      {"FadeOut", [](Machine& m, PaletteState&) { FadeOut(m.video()); }, 64},
      {"FadeIn before any SavePalette", [](Machine& m, PaletteState& p) { FadeIn(m.video(), p); }, 64},
      {"BlackPalette", [](Machine& m, PaletteState&) { BlackPalette(m.video()); }, 1},
      {"SavePalette", [](Machine& m, PaletteState& p) { SavePalette(m.video(), p); }, 0},
      {"FadeRangeIn", [](Machine& m, PaletteState& p) { FadeRangeIn(m.video(), p, 0, 15); }, 62},
      {"FadeRangeOut", [](Machine& m, PaletteState& p) { FadeRangeOut(m.video(), p, 0, 15); }, 62},
      {"FadeRangeToWhite", [](Machine& m, PaletteState& p) { FadeRangeToWhite(m.video(), p, 0, 255); }, 62},
      {"FadeRangeFromWhite", [](Machine& m, PaletteState& p) { FadeRangeFromWhite(m.video(), p, 0, 255); },
       62},
      {"FadeRangeIn, first > last", [](Machine& m, PaletteState& p) { FadeRangeIn(m.video(), p, 4, 3); }, 62},
      {"RestoreColors", [](Machine& m, PaletteState& p) { RestoreColors(m.video(), p); }, 0},
      {"BlankRange", [](Machine& m, PaletteState& p) { BlankRange(m.video(), p, 0, 255); }, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FramesTaken([&] { c.run(m, p); }), c.frames) << c.name;
  }
}

TEST_F(PaletteTest, FadeOutStepsOncePerFrameAndLeavesEntryZero) {
  DacTrace trace(5);
  Machine traced(&trace);
  Palette start{};
  for (int e = 0; e < 256; ++e) {
    start[3 * e] = 63;
    start[3 * e + 1] = static_cast<std::uint8_t>(e % 64);
    start[3 * e + 2] = 0;
  }
  // Entry 0 gets three different values, none of them black, so that a fade touching it would
  // show.
  start[0] = 12, start[1] = 34, start[2] = 56;
  // The colours go in before the fade moves machine time, so the trace's first record is this
  // palette and not the default one.
  traced.SetUp().dac.SetEntries(start);
  FadeOut(traced.video());
  for (int e = 1; e < 256; ++e) {
    // The OR of the three bytes is zero only when each of them is.
    ASSERT_EQ(
        traced.dac().Entries()[3 * e] | traced.dac().Entries()[3 * e + 1] | traced.dac().Entries()[3 * e + 2],
        0)
        << e;
  }
  EXPECT_EQ(traced.dac().Entries()[0], 12);
  EXPECT_EQ(traced.dac().Entries()[1], 34);
  EXPECT_EQ(traced.dac().Entries()[2], 56);
  // Entry 5 went 63, 5, 0 -> black, red one unit per frame.
  ASSERT_EQ(trace.changes.size(), 64u);  // the first record is the starting value
  // Record k follows k steps, so red is 63 - k and reaches 0 at k = 63. For k == 1 the frame check
  // holds exactly when the starting record lies in frame 0, and leaves the frame of the first step
  // open; from k == 2 on, each step must come one frame after the one before.
  for (std::size_t k = 1; k < trace.changes.size(); ++k) {
    EXPECT_EQ(trace.changes[k].rgb[0], 63 - k);
    EXPECT_EQ(trace.changes[k].frame, trace.changes[k - 1].frame + (k == 1 ? trace.changes[1].frame : 1))
        << k;
  }
}

TEST_F(PaletteTest, FadeInRaisesTowardTheSavedPaletteAndNeverDarkens) {
  struct Case {
    std::uint8_t start, saved, end;
  };
  // The end value is the larger of start and saved: 10 toward 40 rises to 40, while 50 toward 20
  // stays at 50.
  const Case cases[] = {
      {0, 63, 63}, {10, 40, 40}, {50, 20, 50}, {63, 0, 63}, {5, 5, 5}, {0, 0, 0},
  };
  FillDac({0, 0, 0});
  int e = 0;
  for (const Case& c : cases) SetDac(e++, {c.saved, c.saved, c.saved});
  // The save must come between the two loops: the first loads the targets into the DAC, and the
  // second overwrites them with the starting values.
  SavePalette(m.video(), p);
  e = 0;
  for (const Case& c : cases) SetDac(e++, {c.start, c.saved, c.start});  // green already at target
  FadeIn(m.video(), p);
  e = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(Dac(e), (Rgb{c.end, c.saved, c.end}))
        << "entry " << e << " from " << int{c.start} << " toward " << int{c.saved};
    ++e;
  }
}

TEST_F(PaletteTest, FadeInBeforeSavePaletteChangesNothing) {
  const Palette before = m.dac().Entries();
  FadeIn(m.video(), p);
  EXPECT_EQ(m.dac().Entries(), before);
}

TEST_F(PaletteTest, SavedPaletteStaysTheTargetOfEveryFadeIn) {
  SetDac(9, {20, 30, 40});
  SavePalette(m.video(), p);
  // The second round would fail if the first FadeOut or FadeIn had altered the saved palette.
  for (int round = 0; round < 2; ++round) {
    FadeOut(m.video());
    ASSERT_EQ(Dac(9), (Rgb{0, 0, 0}));
    FadeIn(m.video(), p);
    EXPECT_EQ(Dac(9), (Rgb{20, 30, 40})) << "round " << round;
  }
}

TEST_F(PaletteTest, BlackPaletteIncludesEntryZero) {
  // Every entry starts out coloured, entry 0 too, which FadeOut would leave alone.
  FillDac({33, 44, 55});
  BlackPalette(m.video());
  EXPECT_EQ(m.dac().Entries(), Palette{});
}

// --- colour ranges ---

TEST_F(PaletteTest, BlankRangeCapturesEverythingAndBlacksOutOnlyTheRange) {
  // Green is 7 throughout, so no entry starts black and a blanked one can always be told from a
  // kept one.
  for (int e = 0; e < 256; ++e)
    SetDac(e, {static_cast<std::uint8_t>(e % 64), 7, static_cast<std::uint8_t>(63 - e % 64)});
  const Palette before = m.dac().Entries();
  BlankRange(m.video(), p, 0, 15);
  // The capture covers all 256 entries although only 0 to 15 are blanked, and the colour map
  // becomes the identity.
  for (int e = 0; e < 256; ++e) {
    EXPECT_EQ(p.color_map[e], e);
    EXPECT_EQ((Rgb{p.saved_colors.red[e], p.saved_colors.green[e], p.saved_colors.blue[e]}),
              (Rgb{before[3 * e], before[3 * e + 1], before[3 * e + 2]}));
    const Rgb expected = e <= 15 ? Rgb{0, 0, 0} : Rgb{before[3 * e], before[3 * e + 1], before[3 * e + 2]};
    EXPECT_EQ(Dac(e), expected) << e;  // text colour 6 (entry 20) and 8-15 (56-63) are outside
  }
  RestoreColors(m.video(), p);
  EXPECT_EQ(m.dac().Entries(), before);
}

TEST_F(PaletteTest, RangeOutAndInReturnToTheSavedColours) {
  SetDac(3, {63, 42, 0});
  BlankRange(m.video(), p, 0, 3);
  FadeRangeOut(m.video(), p, 0, 3);
  EXPECT_EQ(Dac(3), (Rgb{1, 0, 0})) << "62 steps leave a full 63 one unit short";
  // From the 1 that the fade out left in red, 62 steps of one unit reach 63 exactly.
  FadeRangeIn(m.video(), p, 0, 3);
  EXPECT_EQ(Dac(3), (Rgb{63, 42, 0}));
  FadeRangeOut(m.video(), p, 0, 3);  // reloads from the saved colours, not from the DAC
  EXPECT_EQ(Dac(3), (Rgb{1, 0, 0}));
}

TEST_F(PaletteTest, LogoFlashLeavesIntensityOneWhereTheSavedValueWasZero) {
  SetDac(0, {0, 0, 0});
  SetDac(5, {63, 0, 30});
  BlankRange(m.video(), p, 0, 15);
  // The climb starts from the saved colours, not from the blanked DAC: 0 + 62 gives 62, while 30 +
  // 62 stops at the ceiling of 63.
  FadeRangeToWhite(m.video(), p, 0, 15);
  EXPECT_EQ(Dac(0), (Rgb{62, 62, 62}));
  EXPECT_EQ(Dac(5), (Rgb{63, 62, 63}));
  // The way back starts from full white, not from the 62 just reached: 63 - 62 leaves 1 where the
  // saved value is 0. Blue stops at its saved 30 and red never leaves 63.
  FadeRangeFromWhite(m.video(), p, 0, 15);
  EXPECT_EQ(Dac(0), (Rgb{1, 1, 1}));
  EXPECT_EQ(Dac(5), (Rgb{63, 1, 30}));
}

TEST_F(PaletteTest, FadeRangeFromWhiteWritesItsFirstStepAtOnce) {
  DacTrace trace(2);
  Machine traced(&trace);
  PaletteState state;
  Palette start = traced.dac().Entries();
  start[6] = 63, start[7] = 10, start[8] = 62;
  traced.SetUp().dac.SetEntries(start);
  BlankRange(traced.video(), state, 2, 2);
  traced.video().In(port::kInputStatus);  // lets the trace see the blanking write
  // Clearing drops the records but not the last colour seen, so the next record is a real change
  // from black.
  trace.changes.clear();
  const std::uint64_t start_frame = traced.FramesCompleted();
  FadeRangeFromWhite(traced.video(), state, 2, 2);
  ASSERT_FALSE(trace.changes.empty());
  EXPECT_EQ(trace.changes[0].frame, start_frame) << "written before the first retrace wait";
  // One step down from 63, 63, 63: red is held at its saved 63, green begins its way to 10, and
  // blue is already at its saved 62.
  EXPECT_EQ(trace.changes[0].rgb, (Rgb{63, 62, 62}));
  EXPECT_EQ(trace.changes.back().rgb, (Rgb{63, 10, 62}));
}

TEST_F(PaletteTest, PulseAlternatesFromTheLastWrittenIntensities) {
  // The generator's pulsing prompt: blank once, then in and out by turns.
  SetDac(4, {42, 0, 21});
  // The values of entry 4 are all below 62, so each fade has steps to spare and ends exactly on
  // black or on the saved colour, with no unit left over.
  BlankRange(m.video(), p, 0, 4);
  FadeRangeIn(m.video(), p, 0, 4);
  EXPECT_EQ(Dac(4), (Rgb{42, 0, 21}));
  FadeRangeOut(m.video(), p, 0, 4);
  EXPECT_EQ(Dac(4), (Rgb{0, 0, 0}));
  FadeRangeIn(m.video(), p, 0, 4);
  EXPECT_EQ(Dac(4), (Rgb{42, 0, 21}));
  RestoreColors(m.video(), p);
  EXPECT_EQ(Dac(4), (Rgb{42, 0, 21}));
}

TEST_F(PaletteTest, BlankRangeCapturesTheMomentIncludingEarlierFades) {
  SetDac(1, {63, 63, 63});
  BlankRange(m.video(), p, 0, 3);
  FadeRangeOut(m.video(), p, 0, 3);  // entry 1 now 1, 1, 1
  // The range is only entry 5, but the capture takes in the whole DAC, so the faded 1, 1, 1
  // replaces the 63s saved for entry 1.
  BlankRange(m.video(), p, 5, 5);
  // This colour is in neither capture, so the restore is seen to write the saved value and not to
  // keep what the DAC holds.
  SetDac(1, {30, 30, 30});
  RestoreColors(m.video(), p);
  EXPECT_EQ(Dac(1), (Rgb{1, 1, 1}));
}

TEST_F(PaletteTest, RangesAreClampedTo0To255) {
  struct Case {
    const char* name;
    int first, last;
    int changed_first, changed_last;  // first > last: nothing changes
  };
  // The last two numbers are the entries expected to change: -5 to 2 becomes 0 to 2. The pair 1, 0
  // contains no entry, so all 256 must stay as they were.
  const Case cases[] = {
      {"first > last", 4, 3, 1, 0},    {"below 0", -5, 2, 0, 2},         {"above 255", 250, 300, 250, 255},
      {"wholly below", -10, -1, 1, 0}, {"wholly above", 256, 400, 1, 0},
  };
  using RangeOperation = void (*)(VideoHardware&, PaletteState&, int, int);
  // Each of these moves 32 to another value: the first two to 0, the third to 63. A fade back to
  // the saved colours would end on 32 again and show nothing.
  const std::pair<const char*, RangeOperation> operations[] = {
      {"BlankRange", BlankRange}, {"FadeRangeOut", FadeRangeOut}, {"FadeRangeToWhite", FadeRangeToWhite}};
  for (const Case& c : cases) {
    for (const auto& [operation_name, operation] : operations) {
      // A new machine for each pair keeps one operation's changes from being counted against the
      // next.
      Machine fresh;
      PaletteState state;
      Palette grey;
      grey.fill(32);
      fresh.SetUp().dac.SetEntries(grey);
      BlankRange(fresh.video(), state, 0, -1);  // captures the 32s, blanks nothing
      operation(fresh.video(), state, c.first, c.last);
      for (int e = 0; e < 256; ++e) {
        const bool inside = e >= c.changed_first && e <= c.changed_last;
        EXPECT_EQ(fresh.dac().Entries()[3 * e] != 32, inside)
            << c.name << ", " << operation_name << ", entry " << e;
      }
    }
  }
}

TEST_F(PaletteTest, RestoreColorsBeforeAnyBlankRangeWritesBlackThroughTheZeroColourMap) {
  // Until BlankRange builds it, the colour map is all zero: every one of the
  // 256 black writes goes to entry 0.
  FillDac({20, 20, 20});
  RestoreColors(m.video(), p);
  EXPECT_EQ(Dac(0), (Rgb{0, 0, 0}));
  // With the identity map that BlankRange builds, the same writes would have blackened these
  // entries as well.
  EXPECT_EQ(Dac(1), (Rgb{20, 20, 20}));
  EXPECT_EQ(Dac(255), (Rgb{20, 20, 20}));
}

}  // namespace
}  // namespace zepa
