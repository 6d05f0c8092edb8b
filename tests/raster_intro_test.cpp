// The raster band as the frame captures log it, and the whole opening over
// a picture.
#include "effects/raster_intro.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "effects/crunch_encoder.h"
#include "platform/renderer.h"
#include "tests/effect_test_hooks.h"

namespace zepa {
namespace {

using test::kEnter;
using test::TestHooks;

// Filters by DAC index and keeps the order of the log, so the position of a write in the result
// can be read as the band line it belongs to. The tests take a frame with at least 128 such writes
// as one that holds a whole band, and a frame with fewer as one without it.
std::vector<DacWrite> EntryZeroWrites(const FrameCapture& frame) {
  std::vector<DacWrite> writes;
  for (const DacWrite& w : frame.dac_writes) {
    if (w.index == 0) writes.push_back(w);
  }
  return writes;
}

TEST(BarTable, FollowsOneSinePeriodWithinThePicture) {
  const BarTable t = BuildBarTable();
  // The pinned values agree with 135 + 135·sin(2πi/128) cut to a whole number. Entry 16 gives 135
  // + 95.46, so 230, and entry 80 gives 135 - 95.46, so 39; rounding to the nearest instead would
  // make the latter 40 and fail.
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
    // The assertion also proves that the buffer takes all fifteen keys, so the last case really
    // starts with that many waiting.
    for (int k = 0; k < c.keys; ++k) ASSERT_TRUE(m.PushKeyToBuffer({0x1E, 'a'}));
    RasterBars(m);
    m.Advance(kDotsPerFrame);  // let the frame it ended in be captured
    int band_frames = 0;
    // The comparison adds 0 or 1. A frame in which entry 0 is merely set to black has too few
    // writes to count.
    for (const FrameCapture& f : hooks.frames) band_frames += EntryZeroWrites(f).size() >= 128;
    EXPECT_EQ(band_frames, 1) << c.name;
    EXPECT_TRUE(m.keyboard().Empty()) << c.name;
    EXPECT_FALSE(m.console().KeyPressed()) << c.name << ": no key reaches a later ReadKey";
    // The OR of red, green and blue is zero just when all three are, so one comparison covers the
    // entry.
    EXPECT_EQ(m.dac().Entries()[0] | m.dac().Entries()[1] | m.dac().Entries()[2], 0) << c.name;
    EXPECT_FALSE(m.keyboard().InterruptMasked());
  }
}

TEST(RasterBars, EachFrameDrawsTheBandBelowItsTableEntry) {
  // 140 frames: the table wraps once. A key arrives with the last of them.
  constexpr int kBandFrames = 140;
  TestHooks hooks;
  Machine m(&hooks);
  int seen = 0;
  // The size test stands before the increment, so frames without a full band are not counted. The
  // key arrives when the 140th band frame completes.
  hooks.on_frame = [&](Machine& machine, const FrameCapture& f) {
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
    // Takes a frame with even one write to entry 0, so that a half-drawn band among the first 140
    // fails the size check below and is not silently skipped.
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
    // Frame 0 is left out because it still begins with the red of 20 set above, and it has no
    // predecessor to compare numbers with.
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
  // Each DAC entry takes three components, so colour 7 lies at offsets 21 to 23.
  start[3 * 7] = start[3 * 7 + 1] = start[3 * 7 + 2] = 0;
  m.SetUp().dac.SetEntries(start);
  const int block_row = 10, block_column = 40;  // cell rows 10, pixel lines 160-175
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
      const std::uint8_t* background = &picture[4 * (y * kPictureWidth + 20 * 9 + 4)];  // clear of the cursor
      ASSERT_EQ(background[0], DacTo8Bit(static_cast<std::uint8_t>(red)))
          << "table entry " << n << ", line " << y;
      ASSERT_EQ(background[1] | background[2], 0) << "line " << y;
      if (y >= block_row * 16 && y < block_row * 16 + 16) {
        // Four bytes a pixel and nine pixels a cell: this is x = 40 * 9 + 3 = 363, inside the
        // block's cell.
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
    // Entry 0 is other than black only while band lines are being drawn, so its red component
    // tells the hook when the mask must be on.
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

TEST(PlayIntro, DrawsThePictureUnderTheBandAndEndsOnABlackClearedScreen) {
  TestHooks hooks;
  Machine m(&hooks);
  PaletteState p;
  const Palette start_colours = m.dac().Entries();
  std::vector<std::uint8_t> picture(kPageBytes);
  for (std::size_t i = 0; i < picture.size(); i += 2) picture[i] = 32, picture[i + 1] = 0;
  const std::string title = "ZEPA";
  for (std::size_t i = 0; i < title.size(); ++i)
    picture[2 * (80 * 3 + 10 + i)] = title[i], picture[2 * (80 * 3 + 10 + i) + 1] = 0x0F;
  const auto image = CrunchScreen(picture, 23);
  // The key is already waiting when the band starts, so the band lasts one frame and the frame
  // count at the end can be predicted.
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
  // No early exit: if several frames qualified, the last one would be kept.
  for (const FrameCapture& f : hooks.frames) {
    if (EntryZeroWrites(f).size() >= 128) band = &f;
  }
  ASSERT_NE(band, nullptr);
  EXPECT_EQ(band->text[2 * (80 * 3 + 10)], 'Z');
  EXPECT_EQ(band->text[2 * (80 * 3 + 13) + 1], 0x0F);
  // FadeOut, BlackPalette, one band frame, the 64-frame pause.
  EXPECT_GE(m.FramesCompleted(), 64u + 1 + 1 + 64 - 1);
  // The stages add up to 130 frames; one either way is allowed for where the run starts and stops
  // within a frame.
  EXPECT_LE(m.FramesCompleted(), 64u + 1 + 1 + 64 + 1);
}

}  // namespace
}  // namespace zepa
