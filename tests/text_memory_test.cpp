// Text memory and font RAM on their own: what the mode set leaves, the
// written marks the frame capture takes, and font loads.
#include "platform/text_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/rom_font.h"

namespace zepa {
namespace {

TEST(TextMemory, StartsAndResetsAsBlanksInLightGreyOnBlack) {
  TextMemory text;
  // 80 by 25 cells of two bytes, the character at the even offset and its attribute at the odd
  // one.
  ASSERT_EQ(text.Image().size(), 4000u);
  for (std::size_t i = 0; i < 4000; i += 2) {
    ASSERT_EQ(text.Image()[i], 0x20) << "cell " << i / 2;
    ASSERT_EQ(text.Image()[i + 1], 0x07) << "cell " << i / 2;
  }
  // Changes the last cell, so a reset that stopped short of the end would show.
  text.Cells()[3998] = 'Z';
  text.Cells()[3999] = 0x4F;
  text.Reset();
  EXPECT_EQ(text.Image()[3998], 0x20);
  EXPECT_EQ(text.Image()[3999], 0x07);
}

TEST(TextMemory, TakingCellsToWriteMarksThePageWrittenOnce) {
  TextMemory text;
  EXPECT_FALSE(text.TakeWritten());
  // Asking for the writable cells sets the mark by itself, though nothing is stored through them
  // here.
  text.Cells();
  EXPECT_TRUE(text.TakeWritten());
  EXPECT_FALSE(text.TakeWritten()) << "the mark is taken";
  text.Reset();
  EXPECT_TRUE(text.TakeWritten());
  (void)text.Image();
  EXPECT_FALSE(text.TakeWritten()) << "reading writes nothing";
}

TEST(FontRam, LoadsFromGlyphZeroAndKnowsTheRomFont) {
  FontRam font;
  EXPECT_TRUE(font.IsRom());
  EXPECT_TRUE(std::equal(font.Glyphs().begin(), font.Glyphs().end(), content::kRomFont.begin()));
  EXPECT_FALSE(font.TakeWritten());

  // 32 bytes are two glyphs of 16, so byte 31 is the last one replaced and byte 32 the first one
  // kept.
  const std::vector<std::uint8_t> two_glyphs(32, 0xAA);
  font.Load(two_glyphs);
  EXPECT_FALSE(font.IsRom());
  EXPECT_TRUE(font.TakeWritten());
  EXPECT_EQ(font.Glyphs()[31], 0xAA);
  EXPECT_EQ(font.Glyphs()[32], content::kRomFont[32]) << "glyphs past the load keep theirs";

  // One byte more than the ROM font. The extra byte changes nothing, and IsRom goes by the glyphs
  // held, not by whether a load took place.
  std::vector<std::uint8_t> oversized(content::kRomFont.begin(), content::kRomFont.end());
  oversized.push_back(0xFF);
  font.Load(oversized);
  EXPECT_TRUE(font.IsRom()) << "a load of the ROM's own glyphs is the ROM font again";

  font.Load(two_glyphs);
  font.Reset();
  EXPECT_TRUE(font.IsRom());
  EXPECT_TRUE(font.TakeWritten());
}

}  // namespace
}  // namespace zepa
