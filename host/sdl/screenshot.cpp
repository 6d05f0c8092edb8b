/*
 * Saves a picture twice under one number: scaled to the shown size, and as the 720x400 original.
 * SaveScreenshot finds the first number for which both names are free in the current directory,
 * scales in memory, then writes the two files. Failures come back as message text, not as
 * exceptions or codes.
 */
#include "host/sdl/screenshot.h"

#include <cstdio>
#include <vector>

#include "host/sdl/sdl_window.h"
#include "host/sdl/sharp_scaler.h"
#include "platform/png_writer.h"
#include "platform/renderer.h"

namespace zepa {

namespace {

constexpr int kMaxScreenshots = 999;

// A path that cannot be checked counts as taken.
bool Free(const std::filesystem::path& path) {
  std::error_code error;
  return !std::filesystem::exists(path, error) && !error;
}

// R, G, B, A bytes in memory, whatever the host's byte order.
PixelLayout RgbaBytes() {
  SDL_PixelFormat* format = SDL_AllocFormat(SDL_PIXELFORMAT_RGBA32);
  const PixelLayout layout = format ? LayoutOf(*format).value_or(PixelLayout{}) : PixelLayout{};
  if (format) SDL_FreeFormat(format);
  return layout;
}

}  // namespace

// Stays in the same directory: demo-007.png gives demo-007-720x400.png.
std::filesystem::path OriginalPathOf(const std::filesystem::path& shot) {
  std::filesystem::path original = shot;
  original.replace_filename(shot.stem().string() + "-720x400.png");
  return original;
}

std::filesystem::path NextScreenshotPath(const std::filesystem::path& dir, const std::string& program) {
  for (int n = 1; n <= kMaxScreenshots; ++n) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "-%03d.png", n);
    std::filesystem::path candidate = dir / (program + suffix);
    // Testing both names keeps a pair on one number, even when only one file of an earlier pair is
    // left.
    if (Free(candidate) && Free(OriginalPathOf(candidate))) return candidate;
  }
  return {};
}

std::string SaveScreenshot(const std::string& program, const std::uint8_t* rgba, SDL_Rect shown) {
  std::error_code error;
  const std::filesystem::path dir = std::filesystem::current_path(error);
  if (error) return "cannot write a screenshot: " + error.message();
  const std::filesystem::path path = NextScreenshotPath(dir, program);
  if (path.empty()) return "cannot write a screenshot: " + program + "-001.png to -999.png all exist";
  const std::filesystem::path original = OriginalPathOf(path);
  // A shown size of zero still gives an image of at least one pixel each way.
  const int w = std::max(shown.w, 1), h = std::max(shown.h, 1);
  // One 32-bit element a pixel, hence the row pitch of w * 4 bytes below: 2560 for a width of 640.
  std::vector<std::uint32_t> scaled(static_cast<std::size_t>(w) * h);
  SharpScaler(kPictureWidth, kPictureHeight, w, h, RgbaBytes())
      .ScaleAll(rgba, reinterpret_cast<std::uint8_t*>(scaled.data()), w * 4);
  // The scaled picture goes first, and a failure ends the loop, so when the original fails the
  // scaled file stays on disk.
  for (const auto& [file, pixels, pw, ph] :
       {std::tuple{path, reinterpret_cast<const std::uint8_t*>(scaled.data()), w, h},
        std::tuple{original, rgba, kPictureWidth, kPictureHeight}}) {
    if (const auto failure = WritePng(file.string(), pixels, pw, ph)) {
      return "cannot write a screenshot: " + *failure;
    }
  }
  return "saved " + path.string() + " (" + std::to_string(w) + "x" + std::to_string(h) + ", as shown) and " +
         original.string() + " (720x400)";
}

}  // namespace zepa
