// The window host's pure parts: where the picture goes in the window, which
// pixel formats it draws into, and the screenshots' names.
#include "host/sdl/sdl_window.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include "host/sdl/screenshot.h"

namespace zepa {
namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- layout

struct RectCase {
  // One output size with the rectangle expected for the picture inside it, as x, y, width and
  // height. The x and y may be negative, when the picture is larger than the output.
  int output_w, output_h;
  ScaleMode mode;
  SDL_Rect expected;
};

// In aspect mode the picture takes the largest 4:3 rectangle that fits: 720x400 is limited by its
// height, so the width is 400 * 4 / 3 = 533 and the left edge (720 - 533) / 2 = 93, both rounded
// down. In integer mode the size is a whole multiple of 720x400 and at least one: 1439 columns
// hold 720 only once, which leaves (1439 - 720) / 2 = 359 on the left, while 500 columns give (500
// - 720) / 2 = -110.
TEST(PictureRectTest, FillsTheOutputAtTheMonitorsShapeOrInWholeMultiples) {
  const RectCase cases[] = {
      {960, 720, ScaleMode::kAspect, {0, 0, 960, 720}},
      {1920, 1080, ScaleMode::kAspect, {240, 0, 1440, 1080}},  // pillar-boxed
      {1000, 1000, ScaleMode::kAspect, {0, 125, 1000, 750}},   // letter-boxed
      {720, 400, ScaleMode::kAspect, {93, 0, 533, 400}},
      {1, 1, ScaleMode::kAspect, {0, 0, 1, 1}},  // never an empty rectangle
      {0, 0, ScaleMode::kAspect, {0, 0, 1, 1}},
      {1440, 800, ScaleMode::kInteger, {0, 0, 1440, 800}},
      {1920, 1080, ScaleMode::kInteger, {240, 140, 1440, 800}},
      {1439, 1080, ScaleMode::kInteger, {359, 340, 720, 400}},  // one pixel short of twice
      {500, 300, ScaleMode::kInteger, {-110, -50, 720, 400}},   // too small: once, cropped
  };
  for (const RectCase& c : cases) {
    const SDL_Rect r = PictureRect(c.output_w, c.output_h, c.mode);
    // SDL_Rect has no comparison of its own in SDL2, so the four fields are compared one by one
    // and the message prints the rectangle that came back.
    EXPECT_TRUE(r.x == c.expected.x && r.y == c.expected.y && r.w == c.expected.w && r.h == c.expected.h)
        << c.output_w << "x" << c.output_h << " gave " << r.x << "," << r.y << " " << r.w << "x" << r.h;
  }
}

// Aspect mode starts at 960x720 and shrinks only when the desktop is smaller: at 1280x600 the
// height decides, and 600 * 4 / 3 gives 800 columns. Integer mode steps down by whole multiples:
// 1440x800 fits 1920x1080, but 1440 columns are too many for 1024, so the picture is shown once.
TEST(PictureRectTest, FirstWindowSizeFitsTheDesktop) {
  struct Case {
    int desktop_w, desktop_h;
    ScaleMode mode;
    int w, h;
  } const cases[] = {
      {1920, 1080, ScaleMode::kAspect, 960, 720},   {1024, 768, ScaleMode::kAspect, 960, 720},
      {800, 600, ScaleMode::kAspect, 800, 600},     {1280, 600, ScaleMode::kAspect, 800, 600},
      {1920, 1080, ScaleMode::kInteger, 1440, 800}, {1024, 768, ScaleMode::kInteger, 720, 400},
  };
  for (const Case& c : cases) {
    const SDL_Point size = InitialWindowSize(c.desktop_w, c.desktop_h, c.mode);
    EXPECT_EQ(size.x, c.w) << c.desktop_w << "x" << c.desktop_h;
    EXPECT_EQ(size.y, c.h) << c.desktop_w << "x" << c.desktop_h;
  }
}

// Names match by exact case, and an unknown name gives nullopt rather than a default, so the
// caller can tell a mistyped mode from a valid one.
TEST(PictureRectTest, ScaleModeNames) {
  EXPECT_EQ(ScaleModeByName(""), ScaleMode::kAspect);
  EXPECT_EQ(ScaleModeByName("aspect"), ScaleMode::kAspect);
  EXPECT_EQ(ScaleModeByName("integer"), ScaleMode::kInteger);
  EXPECT_EQ(ScaleModeByName("Integer"), std::nullopt);
  EXPECT_EQ(ScaleModeByName("2"), std::nullopt);
}

// Being 32 bits wide is not enough: ARGB2101010 is refused because its colours take ten bits each.
// For the formats taken, `opaque` holds the alpha bits to set in every pixel. BGRA8888 keeps alpha
// in the lowest byte, hence 0x000000FF.
TEST(PixelLayoutTest, TakesThe32BitFormatsWithWholeByteChannelsOnly) {
  // The shifts and `opaque` are compared only in rows with `taken` set; the zeros in refused rows
  // are placeholders.
  struct Case {
    Uint32 format;
    bool taken;
    int red_shift, green_shift, blue_shift;
    std::uint32_t opaque;
  } const cases[] = {
      {SDL_PIXELFORMAT_RGB888, true, 16, 8, 0, 0},  // X11's usual window format: no alpha to set
      {SDL_PIXELFORMAT_ARGB8888, true, 16, 8, 0, 0xFF000000u},
      {SDL_PIXELFORMAT_ABGR8888, true, 0, 8, 16, 0xFF000000u},
      {SDL_PIXELFORMAT_BGRA8888, true, 8, 16, 24, 0x000000FFu},
      {SDL_PIXELFORMAT_RGB565, false, 0, 0, 0, 0},
      {SDL_PIXELFORMAT_RGB24, false, 0, 0, 0, 0},
      {SDL_PIXELFORMAT_ARGB2101010, false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SDL_PixelFormat* format = SDL_AllocFormat(c.format);
    // A fatal check, because the next line dereferences the pointer. The later checks are
    // non-fatal, so each pass still reaches SDL_FreeFormat.
    ASSERT_NE(format, nullptr);
    const std::optional<PixelLayout> layout = LayoutOf(*format);
    EXPECT_EQ(layout.has_value(), c.taken) << SDL_GetPixelFormatName(c.format);
    // Both conditions are needed: an empty layout must not be dereferenced, and one returned for a
    // format that should be refused has no expected shifts to compare with.
    if (layout && c.taken) {
      EXPECT_EQ(layout->red_shift, c.red_shift) << SDL_GetPixelFormatName(c.format);
      EXPECT_EQ(layout->green_shift, c.green_shift) << SDL_GetPixelFormatName(c.format);
      EXPECT_EQ(layout->blue_shift, c.blue_shift) << SDL_GetPixelFormatName(c.format);
      EXPECT_EQ(layout->opaque, c.opaque) << SDL_GetPixelFormatName(c.format);
    }
    SDL_FreeFormat(format);
  }
}

// A renderer's texture formats in its order of preference, as SDL lists them.
SDL_RendererInfo RendererListing(std::initializer_list<Uint32> formats) {
  // Zeroed first, so that num_texture_formats starts at 0 and can serve as the next free index.
  // SDL2's array has 16 places, which a longer list would overrun.
  SDL_RendererInfo info{};
  for (const Uint32 format : formats) info.texture_formats[info.num_texture_formats++] = format;
  return info;
}

// The renderer's order decides between usable formats, so ARGB8888 wins over ABGR8888 when listed
// first. In the second case YV12 and NV12 are passed over and the third entry is chosen. With no
// usable entry the answer is ARGB8888, even if the renderer does not list it.
TEST(TexturePathTest, TakesTheFirstTextureFormatThePainterDrawsStraight) {
  struct Case {
    const char* what;
    SDL_RendererInfo info;
    Uint32 expected;
  } const cases[] = {
      {"a GL renderer's list", RendererListing({SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ABGR8888}),
       SDL_PIXELFORMAT_ARGB8888},
      {"video formats first",
       RendererListing({SDL_PIXELFORMAT_YV12, SDL_PIXELFORMAT_NV12, SDL_PIXELFORMAT_ABGR8888}),
       SDL_PIXELFORMAT_ABGR8888},
      {"16-bit only: ARGB8888, converted by SDL", RendererListing({SDL_PIXELFORMAT_RGB565}),
       SDL_PIXELFORMAT_ARGB8888},
      {"no list at all", RendererListing({}), SDL_PIXELFORMAT_ARGB8888},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextureFormatFor(c.info), c.expected)
        << c.what << ": got " << SDL_GetPixelFormatName(TextureFormatFor(c.info));
  }
}

// Both strings count: the SDL renderer must be a GL one and the GL string must name llvmpipe or
// softpipe. Looking for "LLVM" would be wrong, as the AMD row has it in the name of a hardware
// driver.
TEST(TexturePathTest, OnlyMesasSoftwareRasterisersCountAsGlInSoftware) {
  struct Case {
    const char* renderer;
    const char* gl_renderer;
    bool software;
  } const cases[] = {
      {"opengl", "llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"opengles2", "llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"opengl", "softpipe", true},
      {"opengl", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"opengl", "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)", false},
      {"direct3d11", "llvmpipe", false},  // not GL: whatever the string says
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsSoftwareGl(c.renderer, c.gl_renderer), c.software) << c.renderer << " on " << c.gl_renderer;
  }
}

// ---------------------------------------------------------------- screenshot names

class ScreenshotNameTest : public testing::Test {
 protected:
  // The process id keeps test processes running at the same time apart. Removing the directory
  // first clears what an earlier process with the same id may have left, since a stray file would
  // shift the expected numbers.
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zepa-shot-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // The stream is a temporary, so the file is written and closed by the end of the statement and
  // exists before the next name is asked for.
  void Touch(const std::string& name) { std::ofstream(dir_ / name) << "x"; }
  fs::path dir_;
};

// The result is the lowest free number, not the highest plus one. Asking for a name reserves
// nothing: 003 is offered again later because no such file was made in between.
TEST_F(ScreenshotNameTest, CountsPastExistingFilesOfTheSameProgramOnly) {
  EXPECT_EQ(NextScreenshotPath(dir_, "zepamag").filename(), "zepamag-001.png");
  Touch("zepamag-001.png");
  Touch("zepamag-002.png");
  Touch("zepaapp-003.png");
  EXPECT_EQ(NextScreenshotPath(dir_, "zepamag").filename(), "zepamag-003.png");
  EXPECT_EQ(NextScreenshotPath(dir_, "zepaapp").filename(), "zepaapp-001.png");
  Touch("zepamag-004.png");  // a gap is filled first
  EXPECT_EQ(NextScreenshotPath(dir_, "zepamag").filename(), "zepamag-003.png");
}

// A number is free only if neither the screenshot nor its 720x400 original exists. Otherwise a new
// zepamag-001.png would stand beside the original of an older picture.
TEST_F(ScreenshotNameTest, AnOriginalLeftBehindTakesItsNumberToo) {
  EXPECT_EQ(OriginalPathOf(dir_ / "zepamag-007.png"), dir_ / "zepamag-007-720x400.png");
  Touch("zepamag-001-720x400.png");  // its screenshot deleted, the original kept
  EXPECT_EQ(NextScreenshotPath(dir_, "zepamag").filename(), "zepamag-002.png");
}

// Numbers run from 001 to 999. With all of them taken the path comes back empty, which callers
// must check for before writing.
TEST_F(ScreenshotNameTest, GivesUpWhenEveryNumberIsTaken) {
  for (int n = 1; n <= 999; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "zepaapp-%03d.png", n);
    Touch(name);
  }
  EXPECT_TRUE(NextScreenshotPath(dir_, "zepaapp").empty());
}

}  // namespace
}  // namespace zepa
