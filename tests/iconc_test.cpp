// The icon cutter: what is drawn in the cells, centred on their background,
// scaled to a square; and the faults it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/png_file.h"
#include "tests/test_support.h"
#include "tools/png_writer.h"

namespace zepa {
namespace {

using Bytes = std::vector<std::uint8_t>;

class IconcTest : public test::InTempDir {
 protected:
  // A 720x400 screen of dark grey with white cells at (3, 2) and (4, 5): 9x16 pixels each.
  void SetUp() override {
    InTempDir::SetUp();
    Bytes screen(720 * 400 * 4);
    for (std::size_t i = 0; i < screen.size(); i += 4)
      screen[i] = screen[i + 1] = screen[i + 2] = 4, screen[i + 3] = 255;
    for (const auto& [column, row] : {std::pair{3, 2}, std::pair{4, 5}}) {
      for (int y = row * 16; y < row * 16 + 16; ++y) {
        for (int x = column * 9; x < column * 9 + 9; ++x) std::fill_n(&screen[4 * (y * 720 + x)], 3, 255);
      }
    }
    ASSERT_EQ(WritePng("screen.png", screen.data(), 720, 400), std::nullopt);
  }

  test::RunResult Iconc(const std::string& args) {
    return test::RunCommand(std::string(ZEPA_BINARY_DIR) + "/tools/iconc screen.png " + args + " 2>&1");
  }
};

TEST_F(IconcTest, TheDrawingIsCentredOnItsBackground) {
  // Cells 0..9 x 0..9 hold the two white cells: 18 pixels wide (columns 3-4), 64 high (rows 2-5).
  ASSERT_EQ(Iconc("0 0 10 10 72 icon.png").exit_code, 0);
  const std::optional<test::RgbaImage> image = test::ReadPngRgba("icon.png");
  ASSERT_TRUE(image);
  ASSERT_EQ(image->width, 72);
  ASSERT_EQ(image->height, 72);
  const Bytes& icon = image->rgba;
  int left = 72, right = -1, top = 72, bottom = -1;
  for (int y = 0; y < 72; ++y) {
    for (int x = 0; x < 72; ++x) {
      const std::uint8_t* p = &icon[4 * (y * 72 + x)];
      ASSERT_EQ(p[3], 255) << "opaque everywhere";
      if (p[0] == 4) continue;
      left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
      bottom = std::max(bottom, y);
    }
  }
  // 64 drawn pixels high on a square of 72 (a margin of 1/16 each side): 4 pixels above and below.
  EXPECT_EQ(top, 4);
  EXPECT_EQ(bottom, 67);
  // Centred across: as much room left as right.
  EXPECT_EQ(left, 71 - right);
  EXPECT_EQ(right - left + 1, 18);
}

TEST_F(IconcTest, RawOutputIsTheSamePixels) {
  ASSERT_EQ(Iconc("0 0 10 10 48 icon.png").exit_code, 0);
  ASSERT_EQ(Iconc("0 0 10 10 48 icon.rgba --rgba").exit_code, 0);
  const std::optional<test::RgbaImage> image = test::ReadPngRgba("icon.png");
  ASSERT_TRUE(image);
  const Bytes& png = image->rgba;
  const std::string raw = test::ReadFile("icon.rgba");
  ASSERT_EQ(raw.size(), png.size());
  EXPECT_TRUE(std::equal(png.begin(), png.end(), reinterpret_cast<const std::uint8_t*>(raw.data())));
}

TEST_F(IconcTest, FaultsAreRefused) {
  struct Fault {
    const char* args;
    int code;
    const char* message;
  };
  const Fault faults[] = {
      {"20 20 5 5 48 icon.png", 1, "nothing is drawn"},
      {"78 0 5 5 48 icon.png", 1, "not inside the picture"},
      {"0 0 0 5 48 icon.png", 1, "not inside the picture"},
      {"0 0 x 5 48 icon.png", 2, "numbers"},
      {"0 0 5 5 0 icon.png", 2, "numbers"},
      {"0 0 5 5 48", 2, "usage"},
  };
  for (const Fault& fault : faults) {
    const test::RunResult r = Iconc(fault.args);
    EXPECT_EQ(r.exit_code, fault.code) << fault.args;
    EXPECT_NE(r.output.find(fault.message), std::string::npos) << fault.args << ": " << r.output;
    EXPECT_FALSE(std::filesystem::exists("icon.png")) << fault.args;
  }
}

}  // namespace
}  // namespace zepa
