// The DAC on its own: its index and phase logic, mode 3's colours, the log
// of a frame's writes, and the walk over them that every picture uses.
#include "platform/dac.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/dac_walker.h"

namespace zepa {
namespace {

// Entries are three bytes each, red, green and blue, so entry 255 takes bytes 765 to 767. The
// index is not checked.
std::array<std::uint8_t, 3> Entry(const Palette& p, int index) {
  return {p[index * 3], p[index * 3 + 1], p[index * 3 + 2]};
}

TEST(Dac, ModeThreeShowsTheEgaColoursWhereTheAttributePaletteLooks) {
  const Palette p = ModeThreePalette();
  struct Case {
    int entry;
    // Components go up to 63, the six bits that the DAC keeps.
    std::array<std::uint8_t, 3> rgb;
  } const cases[] = {
      {0, {0, 0, 0}},     {1, {0, 0, 42}},    {4, {42, 0, 0}},    {7, {42, 42, 42}},
      {20, {42, 21, 0}},  {56, {21, 21, 21}}, {57, {21, 21, 63}}, {62, {63, 63, 21}},
      {63, {63, 63, 63}}, {64, {0, 0, 0}},    {255, {0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(Entry(p, c.entry), c.rgb) << "entry " << c.entry;
}

// Reads and writes run on across entries, each index with its own phase;
// setting an index starts its phase over.
TEST(Dac, ReadsAndWritesCrossEntriesEachWithItsOwnIndex) {
  Dac dac;
  dac.SetWriteIndex(10);
  // Five values fill entry 10 and leave entry 11 with red 4 and green 5, waiting for its blue.
  for (std::uint8_t v : {1, 2, 3, 4, 5}) dac.WriteData(v);
  dac.SetReadIndex(9);
  // The 6 completes entry 11 although a read index was set in between. A completed entry's index
  // is returned.
  EXPECT_EQ(dac.WriteData(6), std::optional<std::uint8_t>(11)) << "reading moved the write phase";
  const std::vector<std::uint8_t> expected = {0, 0, 63, 1, 2,
                                              3, 4, 5,  6};  // entry 9 is bright blue in mode 3
  std::vector<std::uint8_t> read;
  // Nine reads cover entries 9, 10 and 11 without setting the index again.
  for (int i = 0; i < 9; ++i) read.push_back(dac.ReadData());
  EXPECT_EQ(read, expected);
  dac.SetReadIndex(11);
  dac.ReadData();
  // Set again after a single read: the next value is red 4, not green 5.
  dac.SetReadIndex(11);
  EXPECT_EQ(dac.ReadData(), 4) << "a new read index starts at red";
  EXPECT_EQ(dac.WriteIndex(), 12);
}

TEST(Dac, AWriteIsCutToSixBitsAndLandsOnlyWithItsThirdValue) {
  Dac dac;
  dac.SetWriteIndex(255);
  // The first two values return nothing because the entry is not yet complete, and the stored
  // colour stays black until the third.
  EXPECT_EQ(dac.WriteData(0xFF), std::nullopt);
  EXPECT_EQ(dac.WriteData(0x40), std::nullopt);
  EXPECT_EQ(Entry(dac.Entries(), 255), (std::array<std::uint8_t, 3>{0, 0, 0}));
  EXPECT_EQ(dac.WriteData(0x7F), std::optional<std::uint8_t>(255));
  // Only the low six bits count: 0xFF becomes 63, 0x40 becomes 0 and 0x7F becomes 63.
  EXPECT_EQ(Entry(dac.Entries(), 255), (std::array<std::uint8_t, 3>{63, 0, 63}));
  EXPECT_EQ(dac.WriteIndex(), 0) << "the index wraps past 255";
}

TEST(Dac, AWriteShowsFromTheLineWhoseDisplayedDotsAreStillAhead) {
  struct Case {
    int line, dot;
    std::optional<int> shown_from;
  } const cases[] = {
      {0, 0, 0},
      {0, 719, 0},
      {0, 720, 1},
      {0, 899, 1},
      {398, 720, 399},
      {399, 719, 399},
      {399, 720, std::nullopt},
      {400, 0, std::nullopt},
      {448, 899, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LineShowingWriteAt(c.line, c.dot), c.shown_from) << c.line << ":" << c.dot;
}

TEST(DacLog, AFrameHandsOnItsWritesAndWhetherTheDacWasWritten) {
  Palette start{};
  start[0] = 5;
  DacLog log(start);
  const std::uint8_t rgb[3] = {1, 2, 3};
  log.Note(7, rgb, 10, 800);
  log.Note(8, rgb, 420, 0);  // in the vertical blank: written, but shows from the next frame
  std::vector<DacWrite> writes;
  Palette now{};
  now[0] = 9;
  EXPECT_TRUE(log.EndFrame(now, writes));
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].line, 11);
  EXPECT_EQ(writes[0].index, 7);
  // The next frame starts from the palette given to EndFrame, not from the one the log was built
  // with.
  EXPECT_EQ(log.FrameStart()[0], 9);
  // Ending a frame empties the log, so a frame without writes returns false and clears the
  // caller's list.
  EXPECT_FALSE(log.EndFrame(now, writes));
  EXPECT_TRUE(writes.empty());
}

// A frame whose entry 1 is rewritten on lines 0, 100 (twice) and 300.
FrameCapture BandFrame() {
  FrameCapture frame;
  frame.dac[3] = 10;
  // Each write is line, entry, red, green, blue. Byte 3 of the palette is the red of entry 1, the
  // only value that changes.
  frame.dac_writes = {{0, 1, 20, 0, 0}, {100, 1, 30, 0, 0}, {100, 1, 31, 0, 0}, {300, 1, 40, 0, 0}};
  return frame;
}

TEST(DacWalker, EachLineSeesTheWritesUpToIt) {
  const FrameCapture frame = BandFrame();
  DacWalker walker(frame);
  EXPECT_EQ(walker.Dac()[3], 10) << "before any line, the frame's own DAC";
  struct Step {
    int line;
    bool applies;
    std::uint8_t red;
  } const steps[] = {{0, true, 20}, {99, false, 20}, {100, true, 31}, {299, false, 31}, {399, true, 40}};
  for (const Step& s : steps) {
    EXPECT_EQ(walker.AdvanceTo(s.line), s.applies) << "line " << s.line;
    EXPECT_EQ(walker.Dac()[3], s.red) << "line " << s.line;
  }
}

TEST(DacWalker, HandsOnEveryWriteOnceInOrderEvenWhenLinesAreSkipped) {
  const FrameCapture frame = BandFrame();
  DacWalker walker(frame);
  std::vector<std::uint8_t> seen;
  walker.AdvanceTo(250, [&](const DacWrite& w) { seen.push_back(w.r); });
  // Going back to an earlier line hands on nothing, as those writes were passed already.
  walker.AdvanceTo(100, [&](const DacWrite& w) { seen.push_back(w.r); });
  walker.AdvanceTo(400, [&](const DacWrite& w) { seen.push_back(w.r); });
  EXPECT_EQ(seen, (std::vector<std::uint8_t>{20, 30, 31, 40}));
}

}  // namespace
}  // namespace zepa
