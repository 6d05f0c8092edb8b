// Ctrl+F5 screenshots in a folder where names are already taken, by files
// or by links planted to send the picture elsewhere.
#include "host/sdl/screenshot.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/renderer.h"
#include "tests/png_file.h"
#include "tests/test_support.h"

namespace zepa {
namespace {

namespace fs = std::filesystem;

class ScreenshotTest : public test::InTempDir {
 protected:
  // A picture with something in it: a gradient over the whole frame.
  std::vector<std::uint8_t> Picture() const {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kPictureWidth) * kPictureHeight * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i)
      rgba[i] = static_cast<std::uint8_t>(i % 4 == 3 ? 255 : i / 4);
    return rgba;
  }
  static bool IsRegularFile(const fs::path& path) { return fs::is_regular_file(fs::symlink_status(path)); }
};

struct PlantedCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> links;  // name -> where it points, in the folder
  std::vector<std::string> files;                          // names taken by plain files
  const char* written;                                     // the screenshot's name that is written
};

void PrintTo(const PlantedCase& c, std::ostream* os) { *os << c.name; }

class PlantedNameTest : public ScreenshotTest, public ::testing::WithParamInterface<PlantedCase> {};

// Whatever holds a name, the screenshot goes to the first free number as new
// regular files; the message names those files, and nothing planted changes.
TEST_P(PlantedNameTest, TheScreenshotIsWrittenUnderAFreeNameAndNoLinkIsFollowed) {
  const PlantedCase& c = GetParam();
  fs::create_directory("elsewhere");
  for (const auto& [name, target] : c.links) fs::create_symlink(target, name);
  for (const std::string& name : c.files) std::ofstream(name) << "taken";
  const std::vector<std::uint8_t> picture = Picture();
  const std::string message = SaveScreenshot("zepamag", picture.data(), SDL_Rect{0, 0, 960, 720});
  const fs::path shot = dir / (std::string("zepamag-") + c.written + ".png");
  const fs::path original = dir / (std::string("zepamag-") + c.written + "-720x400.png");
  EXPECT_EQ(message,
            "saved " + shot.string() + " (960x720, as shown) and " + original.string() + " (720x400)");
  EXPECT_TRUE(IsRegularFile(shot)) << shot;
  EXPECT_TRUE(IsRegularFile(original)) << original;
  std::optional<test::RgbaImage> read = test::ReadPngRgba(original.string());
  ASSERT_TRUE(read.has_value());
  EXPECT_TRUE(read->rgba == picture);
  EXPECT_TRUE(fs::is_empty("elsewhere")) << "a picture went through a link";
  for (const auto& [name, target] : c.links) {
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(name))) << name;
    EXPECT_EQ(fs::read_symlink(name), target) << name;
  }
  for (const std::string& name : c.files) EXPECT_EQ(test::ReadFile(name), "taken") << name;
}

INSTANTIATE_TEST_SUITE_P(
    Planted, PlantedNameTest,
    ::testing::Values(
        PlantedCase{"nothing", {}, {}, "001"},
        PlantedCase{"dangling_link", {{"zepamag-001.png", "elsewhere/picture.png"}}, {}, "002"},
        PlantedCase{
            "dangling_link_as_the_original", {{"zepamag-001-720x400.png", "elsewhere/o.png"}}, {}, "002"},
        PlantedCase{"link_to_a_file", {{"zepamag-001.png", "elsewhere"}}, {"zepamag-002.png"}, "003"},
        PlantedCase{"links_and_files_in_turn",
                    {{"zepamag-002.png", "elsewhere/a.png"}, {"zepamag-003-720x400.png", "elsewhere/b.png"}},
                    {"zepamag-001.png"},
                    "004"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScreenshotTest, AFolderThatCannotBeWrittenGivesAMessageAndLeavesNothing) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  fs::create_directory("locked");
  fs::current_path("locked");
  ::chmod(".", 0500);
  const std::vector<std::uint8_t> picture = Picture();
  const std::string message = SaveScreenshot("zepaapp", picture.data(), SDL_Rect{0, 0, 720, 400});
  ::chmod(".", 0700);
  EXPECT_TRUE(message.starts_with("cannot write a screenshot: ")) << message;
  EXPECT_NE(message.find("zepaapp-001.png: Permission denied"), std::string::npos) << message;
  EXPECT_TRUE(fs::is_empty(".")) << "nothing partial is left";
}

}  // namespace
}  // namespace zepa
