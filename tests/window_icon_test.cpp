// The window icon each program shows is its 64x64 menu icon, pixel for pixel.
#include "packaging/window_icon.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace zepa {
namespace {

std::vector<std::uint8_t> ReadRgba(const std::string& path, int& width, int& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return {};
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return rgba;
}

TEST(WindowIconTest, EachProgramsWindowShowsItsMenuIcon) {
  std::set<std::vector<std::uint8_t>> icons;
  for (const char* program : {"zepamag", "zepaapp"}) {
    const std::span<const std::uint8_t> icon = WindowIconOf(program);
    ASSERT_EQ(icon.size(), 64u * 64u * 4u) << program;
    int width = 0, height = 0;
    const std::vector<std::uint8_t> menu =
        ReadRgba(std::string(ZEPA_BINARY_DIR) + "/packaging/icons/64x64/" + program + ".png", width, height);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 64);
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
