// The intro effects and screen helpers on the emulated machine: the raster
// band as the frame captures log it, the key prompt's sweep and timing, and
// the cursor and keyboard helpers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "appgen/content/prompts.h"
#include "effects/crunch_encoder.h"
#include "effects/cursor.h"
#include "effects/keys.h"
#include "effects/raster_intro.h"
#include "effects/smash_prompt.h"
#include "effects/text_mode.h"
#include "platform/machine.h"
#include "platform/renderer.h"
#include "tests/machine_time_limit.h"

namespace zepa {
namespace {

// A host for tests: never waits for keys; optional actions on time and frames.
// An effect that never ends fails the test at the machine time limit.
class TestHooks : public MachineHooks {
 public:
  // The limit check runs first and does not depend on on_time, so it also guards tests that set no
  // action. An empty std::function throws when called, hence the test before the call.
  void TimeAdvanced(Machine& m) override {
    test::CheckMachineTimeLimit(m);
    if (on_time) on_time(m);
  }
  // The frame is stored before on_frame runs, so an action finds it at the back of frames as well.
  // Each push may move the stored captures: take pointers into frames only once the machine has
  // stopped running.
  void FrameCompleted(Machine& m, const FrameCapture& frame) override {
    frames.push_back(frame);
    if (on_frame) on_frame(m, frame);
  }
  // Throwing turns a read on an empty buffer into the end of the run, where waiting would hang the
  // test.
  void WaitForKey(Machine&) override { throw ProgramEnd{-1}; }

  std::function<void(Machine&)> on_time;
  std::function<void(Machine&, const FrameCapture&)> on_frame;
  std::vector<FrameCapture> frames;
};

constexpr Keystroke kEnter{0x1C, 13};

// Picks the writes to colour 0 in the order they were logged. The tests tell a band frame by their
// count: the band takes one write per line, so 128 or more.
std::vector<DacWrite> EntryZeroWrites(const FrameCapture& frame) {
  std::vector<DacWrite> writes;
  for (const DacWrite& w : frame.dac_writes) {
    if (w.index == 0) writes.push_back(w);
  }
  return writes;
}

// --- RasterBars ---

TEST(BarTable, FollowsOneSinePeriodWithinThePicture) {
  const BarTable t = BuildBarTable();
  // The values fit 135 + 135 * sin(2 * pi * i / 128) with the fraction cut off: entry 16 is 135 +
  // 95.46, so 230, and entry 80 is 135 - 95.46, so 39. Entries 93 and 94 pin the cutting: 1.46
  // gives 1 and 0.65 gives 0, where rounding would give 1 for both.
  const std::pair<int, int> fixed[] = {
      {0, 135},  {1, 141},  {2, 148}, {3, 154}, {4, 161}, {5, 167}, {6, 174}, {7, 180},  {16, 230}, {32, 270},
      {48, 230}, {64, 135}, {80, 39}, {94, 0},  {96, 0},  {98, 0},  {99, 1},  {112, 39}, {93, 1}};
  for (const auto& [i, value] : fixed) EXPECT_EQ(t[i], value) << "entry " << i;
  EXPECT_EQ(*std::max_element(t.begin(), t.end()), 270);
  EXPECT_LE(*std::max_element(t.begin(), t.end()) + 1 + 128, 399)
      << "the band's last line stays on the picture";
}

TEST(RasterBars, AKeyWaitingOnEntryEndsItAfterOneFrameAndIsDropped) {
  struct Case {
    const char* name;
    int keys;
  };
  for (const Case& c : {Case{"one key", 1}, Case{"several keys", 5}, Case{"a full buffer", 15}}) {
    TestHooks hooks;
    Machine m(&hooks);
    // The assertion makes sure the buffer really took each key, so the last case does start with
    // 15 waiting.
    for (int k = 0; k < c.keys; ++k) ASSERT_TRUE(m.PushKeyToBuffer({0x1E, 'a'}));
    RasterBars(m);
    m.Advance(kDotsPerFrame);  // let the frame it ended in be captured
    int band_frames = 0;
    // The comparison adds 0 or 1, so this counts the frames that hold a whole band.
    for (const FrameCapture& f : hooks.frames) band_frames += EntryZeroWrites(f).size() >= 128;
    EXPECT_EQ(band_frames, 1) << c.name;
    EXPECT_TRUE(m.keyboard().Empty()) << c.name;
    EXPECT_FALSE(m.console().KeyPressed()) << c.name << ": no key reaches a later ReadKey";
    // Or-ing red, green and blue gives 0 only if all three are 0, so one comparison shows that
    // entry 0 is black.
    EXPECT_EQ(m.dac().Entries()[0] | m.dac().Entries()[1] | m.dac().Entries()[2], 0) << c.name;
    // The band is drawn with the keyboard interrupt masked; a mask left on at return would keep
    // later key presses out of the buffer.
    EXPECT_FALSE(m.keyboard().InterruptMasked());
  }
}

TEST(RasterBars, EachFrameDrawsTheBandBelowItsTableEntry) {
  // 140 frames: the table wraps once. A key arrives with the last of them.
  constexpr int kBandFrames = 140;
  TestHooks hooks;
  Machine m(&hooks);
  int seen = 0;
  hooks.on_frame = [&](Machine& machine, const FrameCapture& f) {
    // The count goes up only for frames with a whole band, because && skips the increment for the
    // others.
    if (EntryZeroWrites(f).size() >= 128 && ++seen == kBandFrames) machine.PushKeyToBuffer(kEnter);
  };
  Palette start = m.dac().Entries();
  start[0] = 20;
  m.SetUp().dac.SetEntries(start);  // entry 0 not black on entry: the first band frame still starts from it
  RasterBars(m);
  m.Advance(kDotsPerFrame);

  const BarTable table = BuildBarTable();
  std::vector<const FrameCapture*> band;
  for (const FrameCapture& f : hooks.frames) {
    // Any write to entry 0 qualifies here, not 128 of them, so a frame with a broken band is kept
    // and fails the size check below instead of being passed over.
    if (!EntryZeroWrites(f).empty()) band.push_back(&f);
  }
  ASSERT_GE(band.size(), static_cast<std::size_t>(kBandFrames));
  for (std::size_t k = 0; k < static_cast<std::size_t>(kBandFrames); ++k) {
    const auto writes = EntryZeroWrites(*band[k]);
    ASSERT_GE(writes.size(), 128u) << "frame " << k;
    const int n = table[k % 128];
    for (int j = 0; j < 128; ++j) {
      const int red = j < 64 ? j : 127 - j;
      ASSERT_EQ(writes[j].line, n + 1 + j) << "frame " << k << ", band line " << j;
      ASSERT_EQ(writes[j].r, red) << "frame " << k << ", band line " << j;
      ASSERT_EQ(writes[j].g | writes[j].b, 0);
    }
    for (std::size_t j = 128; j < writes.size(); ++j)
      EXPECT_EQ(writes[j].r, 0) << "only black after the band";
    // Frame 0 is left out because entry 0 was set to 20 before the effect began, and it has no
    // earlier band frame to compare numbers with.
    if (k > 0) {
      EXPECT_EQ(band[k]->dac[0], 0) << "entry 0 is black above the band, frame " << k;
      EXPECT_EQ(band[k]->number, band[k - 1]->number + 1) << "one table entry per displayed frame";
    }
  }
}

TEST(RasterBars, TheBandShowsThroughColourZeroOnTheRenderedPicture) {
  // Blanks on black everywhere, and one full block in colour 7, whose DAC
  // entry is black as it is during the intro: a black shape in the band.
  constexpr int kBandFrames = 100;
  TestHooks hooks;
  Machine m(&hooks);
  Palette start = m.dac().Entries();
  start[3 * 7] = start[3 * 7 + 1] = start[3 * 7 + 2] = 0;
  m.SetUp().dac.SetEntries(start);
  const int block_row = 10, block_column = 40;  // cell rows 10, pixel lines 160-175
  // Only the character byte is written, so the cell keeps its attribute; 0xDB is the full block in
  // code page 437.
  m.SetUp().text.Cells()[2 * (block_row * 80 + block_column)] = 0xDB;
  int seen = 0;
  std::vector<std::pair<int, FrameCapture>> picked;  // (table entry, frame)
  const BarTable table = BuildBarTable();
  hooks.on_frame = [&](Machine& machine, const FrameCapture& f) {
    if (EntryZeroWrites(f).size() < 128) return;
    const int k = seen++;
    if (k == 1 || k == 40 || k == 96) picked.push_back({table[k % 128], f});
    if (seen == kBandFrames) machine.PushKeyToBuffer(kEnter);
  };
  RasterBars(m);
  ASSERT_EQ(picked.size(), 3u);
  for (const auto& [n, frame] : picked) {
    const std::vector<std::uint8_t> picture = RenderFrame(frame);
    for (int y = 0; y < kPictureHeight; ++y) {
      const int band_line = y - (n + 1);
      const int red = band_line < 0 || band_line >= 128 ? 0 : band_line < 64 ? band_line : 127 - band_line;
      // The sample is the middle pixel of the 9-pixel cell in column 20, a blank, so what it shows
      // is the background colour.
      const std::uint8_t* background = &picture[4 * (y * kPictureWidth + 20 * 9 + 4)];  // clear of the cursor
      ASSERT_EQ(background[0], DacTo8Bit(static_cast<std::uint8_t>(red)))
          << "table entry " << n << ", line " << y;
      ASSERT_EQ(background[1] | background[2], 0) << "line " << y;
      if (y >= block_row * 16 && y < block_row * 16 + 16) {
        const std::uint8_t* block = &picture[4 * (y * kPictureWidth + block_column * 9 + 3)];
        EXPECT_EQ(block[0] | block[1] | block[2], 0) << "the glyph stays black, line " << y;
      }
    }
  }
}

TEST(RasterBars, KeysReachTheBufferOnlyBetweenBands) {
  TestHooks hooks;
  Machine m(&hooks);
  bool posted = false, drawn_unmasked = false;
  hooks.on_time = [&](Machine& machine) {
    // A colour 0 that is not black is taken as the sign that the band is being drawn. The flag is
    // never reset, so a single unmasked moment fails the test.
    if (machine.dac().Entries()[0] != 0 && !machine.keyboard().InterruptMasked()) drawn_unmasked = true;
    // A key pressed in the middle of the first band.
    if (!posted && machine.dac().Entries()[0] == 40) {
      machine.PostKey(kEnter);
      posted = true;
      EXPECT_TRUE(machine.keyboard().Empty()) << "masked: the key waits for the interrupt";
    }
  };
  RasterBars(m);
  EXPECT_TRUE(posted);
  EXPECT_FALSE(drawn_unmasked) << "interrupts are masked while the band is drawn";
  EXPECT_TRUE(m.keyboard().Empty());
  EXPECT_LT(m.Now(), 3 * kDotsPerFrame) << "the key ends the effect at the end of its frame";
}

// --- PlayIntro ---

TEST(PlayIntro, DrawsThePictureUnderTheBandAndEndsOnABlackClearedScreen) {
  TestHooks hooks;
  Machine m(&hooks);
  PaletteState p;
  // Taken before the intro runs, because it leaves the whole DAC black.
  const Palette start_colours = m.dac().Entries();
  std::vector<std::uint8_t> picture(kPageBytes);
  for (std::size_t i = 0; i < picture.size(); i += 2) picture[i] = 32, picture[i + 1] = 0;
  const std::string title = "ZEPA";
  for (std::size_t i = 0; i < title.size(); ++i)
    picture[2 * (80 * 3 + 10 + i)] = title[i], picture[2 * (80 * 3 + 10 + i) + 1] = 0x0F;
  const auto image = CrunchScreen(picture, 23);
  // With a key already waiting, the raster effect ends after one band frame, which keeps the frame
  // count below predictable.
  m.PushKeyToBuffer(kEnter);

  PlayIntro(m, p, image);

  EXPECT_EQ(p.saved_palette, start_colours) << "the start-up colours are the target of later fade-ins";
  EXPECT_EQ(m.dac().Entries(), Palette{}) << "every entry black";
  EXPECT_NE(m.crtc().CursorStart() & crtc::kCursorOffBit, 0) << "cursor hidden";
  EXPECT_TRUE(m.keyboard().Empty());
  for (std::size_t i = 0; i < m.text().Image().size(); i += 2)
    ASSERT_EQ(m.text().Image()[i], 32) << "cleared, cell " << i / 2;
  // The band frame shows the picture.
  const FrameCapture* band = nullptr;
  for (const FrameCapture& f : hooks.frames) {
    if (EntryZeroWrites(f).size() >= 128) band = &f;
  }
  ASSERT_NE(band, nullptr);
  EXPECT_EQ(band->text[2 * (80 * 3 + 10)], 'Z');
  // Column 13 holds the last letter of the title, so the two checks cover its first character and
  // its last attribute.
  EXPECT_EQ(band->text[2 * (80 * 3 + 13) + 1], 0x0F);
  // FadeOut, BlackPalette, one band frame, the 64-frame pause.
  EXPECT_GE(m.FramesCompleted(), 64u + 1 + 1 + 64 - 1);
  // The parts add up to 130 frames; the bounds allow 129 to 131, as the intro need not start or
  // end on a frame boundary.
  EXPECT_LE(m.FramesCompleted(), 64u + 1 + 1 + 64 + 1);
}

// --- SmashEnterPrompt ---

constexpr int kPromptRow = 24;
// The first character stands in column 31, so column c shows kPrompt[c - 31].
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
  // The letters span columns 35 to 49, with spaces at 40 and 44, which leaves 13 letter cells.
  static bool IsLetterColumn(int column) {
    return column >= 35 && column <= 49 && column != 40 && column != 44;
  }
  // Compares the row with the previous look, so it must run at each time step: writes with no time
  // step between them count as one change. Columns count from 1; row 24, column 35 is at byte 2 *
  // (23 * 80 + 34) = 3748.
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
  // This look comes before the prompt is drawn, so the first drawing of the letters is recorded as
  // changes too.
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
  // The sweep ends on the letter in column 35, and writing it leaves the cursor one column further
  // on.
  EXPECT_EQ(m.console().WhereX(), 36);
  EXPECT_EQ(m.console().WhereY(), kPromptRow);

  // The sweep: left to right, back, each letter pulsed 3, 11, 15, 15, 11, 3, 8
  // (the second 15 changes nothing a cell shows).
  std::vector<CellChange> expected;
  for (int column = 35; column <= 49; ++column) {
    if (LetterRecorder::IsLetterColumn(column))
      expected.push_back({column, static_cast<std::uint8_t>(kPrompt[column - 31]), 0x18});
  }
  // Column 49 stands twice in a row because the way back starts again on the last letter. That
  // makes 26 pulses a cycle.
  const int sweep[] = {35, 36, 37, 38, 39, 41, 42, 43, 45, 46, 47, 48, 49,
                       49, 48, 47, 46, 45, 43, 42, 41, 39, 38, 37, 36, 35};
  for (int column : sweep) {
    // Six colours stand for the seven steps. With the 13 cells of the first drawing, 13 + 26 * 6 =
    // 169 changes are expected.
    for (int colour : {3, 11, 15, 11, 3, 8}) {
      expected.push_back({column, static_cast<std::uint8_t>(kPrompt[column - 31]),
                          static_cast<std::uint8_t>(0x10 | colour)});
    }
  }
  // Must stop the test on a mismatch, since the loop below indexes both lists by the expected
  // size.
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
    // Counts the moment the cell turns white, not the time it stays so; the two white steps in a
    // row therefore count once.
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
  // 13 letters, two ways and 7 steps make 182 delays, or 5460 ms. Measuring from first white to
  // first white leaves out the initial drawing of the prompt.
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
  // The count is the key's time divided by 30 ms, rounded up: 5000 / 30 gives 167. For 5990 ms,
  // the first cycle takes 5460 and the other 530 need 18 more delays, so 200.
  const Case cases[] = {
      {"key during the first delay", 10, 1},
      {"key late in the first cycle", 5000, 167},  // the delay ending at 5010 ms
      {"key in the second cycle", 5990, 200},      // 182 + the 18 up to 6000 ms
  };
  for (const Case& c : cases) {
    TestHooks hooks;
    Machine m(&hooks);
    hooks.on_time = [&](Machine& machine) {
      // The prompt leaves the key in the buffer, so the check for an empty buffer makes this push
      // happen once.
      if (machine.Now() >= c.key_ms * kDotsPerMs && machine.keyboard().KeysWaiting() == 0)
        machine.PushKeyToBuffer(kEnter);
    };
    SmashEnterPrompt(m.console(), content::kSmashPrompt);
    // Whole-number division drops the time spent drawing, which holds as long as it stays under
    // one delay in total.
    EXPECT_EQ(m.Now() / (30 * kDotsPerMs), c.delays) << c.name << ": " << m.Now() << " dots";
    EXPECT_EQ(m.keyboard().KeysWaiting(), 1u) << c.name;
  }
}

// --- helpers ---

TEST(CursorHelpers, ActOnlyOnTheCursorOffBit) {
  struct Case {
    const char* name;
    std::uint8_t start;
    std::function<void(VideoHardware&)> run;
    std::uint8_t expected;
  };
  // The off bit is 0x20: hiding sets it, so 0x0D becomes 0x2D, and toggling flips it. The start
  // value 0x4E shows that the bits around it are kept.
  const Case cases[] = {
      {"hide a visible cursor", 0x0D, HideCursor, 0x2D},
      {"hide a hidden cursor", 0x2E, HideCursor, 0x2E},
      {"toggle shows", 0x2E, ToggleCursor, 0x0E},
      {"toggle hides", 0x0E, ToggleCursor, 0x2E},
      {"toggle twice", 0x4E, [](VideoHardware& v) { ToggleCursor(v), ToggleCursor(v); }, 0x4E},
      {"hide, toggle shows again", 0x06, [](VideoHardware& v) { HideCursor(v), ToggleCursor(v); }, 0x06},
  };
  for (const Case& c : cases) {
    Machine m;
    m.SetUp().crtc.SetRegister(crtc::kCursorStart, c.start);
    c.run(m.video());
    EXPECT_EQ(m.crtc().CursorStart(), c.expected) << c.name;
  }
}

TEST(CursorHelpers, ToggleAfterTheBiosShowedTheCursorHidesIt) {
  Machine m;
  HideCursor(m.video());
  m.video().SetCursorShape(cursor_shape::kUnderline);
  ASSERT_EQ(m.crtc().CursorStart() & crtc::kCursorOffBit, 0);
  // Toggling goes by the register's present bit, not by the earlier HideCursor: the new shape
  // cleared the bit, so the toggle sets it again.
  ToggleCursor(m.video());
  EXPECT_NE(m.crtc().CursorStart() & crtc::kCursorOffBit, 0);
}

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
    // An extended key comes out of ReadKey as two characters, 0 and then the scan code. A flush
    // that dropped only the first would leave KeyPressed true.
    EXPECT_FALSE(m.console().KeyPressed()) << c.name;
    EXPECT_LT(m.Now(), kDotsPerMs) << c.name << ": no waiting";
  }
}

TEST(ScreenHelpers, SetTextModeSetsMode3) {
  Machine m;
  m.SetUp().text.Cells()[0] = 'Q';
  Palette changed = m.dac().Entries();
  changed[5] = 1;
  m.SetUp().dac.SetEntries(changed);
  const int mode_sets = m.video().ModeSets();
  SetTextMode(m.video());
  // The counter shows that a real mode set took place, exactly one; a cleared screen and fresh
  // colours alone would not prove it.
  EXPECT_EQ(m.video().ModeSets(), mode_sets + 1);
  EXPECT_EQ(m.text().Image()[0], 32);
  EXPECT_EQ(m.dac().Entries(), Machine().dac().Entries());
}

TEST(ScreenHelpers, ColorIsTextColor) {
  // Values above 15 do not fit the four foreground bits. Comparing whole attributes, over
  // background 3, shows that both calls treat the extra bits alike.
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
