/*
 * Writes an RGBA picture to a PNG file through libpng's simplified API, turning each failure into
 * a message that starts with the path.
 */
#include "tools/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace zepa {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// libpng's simplified API keeps its state in a png_image that must be freed.
struct ImageGuard {
  png_image& image;
  ~ImageGuard() { png_image_free(&image); }
};

std::string Failure(const std::string& path, const std::string& reason) {
  return path + ": cannot write PNG: " + reason;
}

}  // namespace

std::optional<std::string> WritePng(const std::string& path, const std::uint8_t* rgba, int width,
                                    int height) {
  // Tested before fopen, whose "wb" mode would empty an existing file, and before the casts below
  // would turn a negative size into a huge unsigned one.
  if (width <= 0 || height <= 0 || rgba == nullptr) return Failure(path, "empty picture");
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) return Failure(path, std::strerror(errno));

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  ImageGuard guard{image};
  // The first 0 keeps the samples as 8-bit; the second lets libpng work out the row stride from
  // the width, so rows must be packed.
  if (!png_image_write_to_stdio(&image, file.get(), 0, rgba, 0, nullptr)) {
    return Failure(path, image.message);
  }
  if (std::fflush(file.get()) != 0 || std::ferror(file.get())) return Failure(path, std::strerror(errno));
  // Released first so that FileCloser can't close it again; closing by hand lets a late write
  // error be reported.
  std::FILE* raw = file.release();
  if (std::fclose(raw) != 0) return Failure(path, std::strerror(errno));
  return std::nullopt;
}

}  // namespace zepa
