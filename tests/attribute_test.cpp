#include "platform/attribute.h"

#include <gtest/gtest.h>

namespace zepa {
namespace {

using namespace text_colour;

// Bytes as a DOS screen dump shows them, written out by hand.
TEST(Attribute, FieldsOfKnownBytes) {
  struct Case {
    std::uint8_t byte;
    int foreground, background;
    bool blinks;
  } const cases[] = {
      {0x07, kLightGrey, kBlack, false}, {0x1E, kYellow, kBlue, false},    {0x4F, kWhite, kRed, false},
      {0x8C, kLightRed, kBlack, true},   {0xF0, kBlack, kLightGrey, true}, {0x38, kDarkGrey, kCyan, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(attribute::Foreground(c.byte), c.foreground);
    EXPECT_EQ(attribute::Background(c.byte), c.background);
    EXPECT_EQ(attribute::Blinks(c.byte), c.blinks);
    EXPECT_EQ(attribute::Make(c.foreground, c.background, c.blinks), c.byte);
  }
}

// Each setter changes its own field only and cuts the colour to the field's width.
TEST(Attribute, SettersKeepTheOtherFields) {
  struct Case {
    std::uint8_t before;
    std::uint8_t (*set)(std::uint8_t, int);
    int colour;
    std::uint8_t after;
  } const cases[] = {
      {0x9A, attribute::WithForeground, kYellow, 0x9E},
      {0x9A, attribute::WithForeground, 0x1F, 0x9F},
      {0x9A, attribute::WithBackground, kRed, 0xCA},
      {0x1A, attribute::WithBackground, kLightCyan, 0x3A},  // 11 is 3 on a background, no blink
      {0x0F, attribute::WithBackground, kBlack, 0x0F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.before) * 256 + c.colour);
    EXPECT_EQ(c.set(c.before, c.colour), c.after);
  }
  EXPECT_EQ(attribute::WithBlink(0x1E, true), 0x9E);
  EXPECT_EQ(attribute::WithBlink(0x9E, false), 0x1E);
}

TEST(Attribute, TheModeSetsCellIsLightGreyOnBlack) { EXPECT_EQ(attribute::kNormal, 0x07); }

}  // namespace
}  // namespace zepa
