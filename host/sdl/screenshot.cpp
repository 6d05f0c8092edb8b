#include "host/sdl/screenshot.h"

#include <cstdio>

#include "platform/png_writer.h"
#include "platform/renderer.h"

namespace zepa {

namespace {
constexpr int kMaxScreenshots = 999;
}

std::filesystem::path NextScreenshotPath(const std::filesystem::path& dir, const std::string& program) {
  for (int n = 1; n <= kMaxScreenshots; ++n) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "-%03d.png", n);
    std::filesystem::path candidate = dir / (program + suffix);
    std::error_code error;
    if (!std::filesystem::exists(candidate, error) && !error) return candidate;
  }
  return {};
}

std::string SaveScreenshot(const std::string& program, const std::uint8_t* rgba) {
  const std::filesystem::path path = NextScreenshotPath(".", program);
  if (path.empty()) return "cannot write a screenshot: " + program + "-001.png to -999.png all exist";
  const std::string name = path.filename().string();
  const std::string failure = WritePng(name, rgba, kPictureWidth, kPictureHeight);
  if (!failure.empty()) return "cannot write a screenshot: " + failure;
  return name;
}

}  // namespace zepa
