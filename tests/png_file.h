// PNG files read back for the tests' comparisons, through libpng's
// simplified reading interface.
#pragma once

#include <png.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zepa::test {

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // 8-bit R, G, B, A, rows top to bottom
};

// The file as RGBA; nothing when libpng cannot read it, and then its
// message in *error when one is given.
inline std::optional<RgbaImage> ReadPngRgba(const std::string& path, std::string* error = nullptr) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str())) {
    image.format = PNG_FORMAT_RGBA;
    RgbaImage out{static_cast<int>(image.width), static_cast<int>(image.height),
                  std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
    if (png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) return out;
  }
  if (error) *error = image.message;
  png_image_free(&image);
  return std::nullopt;
}

}  // namespace zepa::test
