// The window icon each program shows is its 64x64 menu icon, pixel for pixel.
#include "host/sdl/window_icon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/png_file.h"

namespace zepa {
namespace {

TEST(WindowIconTest, EachProgramsWindowShowsItsMenuIcon) {
  std::set<std::vector<std::uint8_t>> icons;
  for (const char* program : {"zepamag", "zepaapp"}) {
    const std::span<const std::uint8_t> icon = WindowIconOf(program);
    ASSERT_EQ(icon.size(), 64u * 64u * 4u) << program;
    const std::optional<test::RgbaImage> image =
        test::ReadPngRgba(std::string(ZEPA_BINARY_DIR) + "/packaging/icons/64x64/" + program + ".png");
    ASSERT_TRUE(image) << program;
    EXPECT_EQ(image->width, 64);
    EXPECT_EQ(image->height, 64);
    const std::vector<std::uint8_t>& menu = image->rgba;
    EXPECT_TRUE(std::equal(icon.begin(), icon.end(), menu.begin(), menu.end())) << program;
    // Something is drawn: more than the background's one colour.
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i < icon.size(); i += 4)
      colours.insert(icon[i] | icon[i + 1] << 8 | icon[i + 2] << 16);
    EXPECT_GT(colours.size(), 3u) << program;
    icons.emplace(icon.begin(), icon.end());
  }
  EXPECT_EQ(icons.size(), 2u) << "the two programs have icons of their own";
  EXPECT_TRUE(WindowIconOf("zepa-run").empty());
}

}  // namespace
}  // namespace zepa
