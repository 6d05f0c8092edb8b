/*
 * Saves a picture as two PNG files that share one number. SaveScreenshot has CreatePair claim both
 * names by creating the files, then scales the picture and writes each file through its open
 * descriptor. The descriptors pass from CreatePair to WritePngTo, which closes them. If either
 * write fails, both files are removed. NextScreenshotPath follows the same numbering but creates
 * nothing.
 */
#include "host/sdl/screenshot.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "host/sdl/sdl_window.h"
#include "host/sdl/sharp_scaler.h"
#include "platform/renderer.h"

namespace zepa {

namespace {

constexpr int kMaxScreenshots = 999;

// Free: no file, no directory and no link (a dangling one included) has the name.
bool Free(const std::filesystem::path& path) {
  struct stat st {};
  // Only ENOENT counts as free; after any other lstat error the name is treated as taken.
  return ::lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

// Pads the number to three digits: program "demo" with n = 7 gives demo-007.png in dir.
std::filesystem::path NumberedPath(const std::filesystem::path& dir, const std::string& program, int n) {
  char suffix[24];  // room for any int
  std::snprintf(suffix, sizeof suffix, "-%03d.png", n);
  return dir / (program + suffix);
}

// A file made now under a name nothing had: O_EXCL refuses any existing
// name, a link to anywhere included, so the picture never goes elsewhere.
struct NewFile {
  std::filesystem::path path;
  int fd = -1;
};

// Returns -1 with errno set on failure, so callers must read errno before making another call. The
// umask narrows the 0666 mode.
int CreateNew(const std::filesystem::path& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
}

// Both files of the first free number, created; nullopt (and why) when none could be.
std::optional<std::pair<NewFile, NewFile>> CreatePair(const std::filesystem::path& dir,
                                                      const std::string& program, std::string& error) {
  for (int n = 1; n <= kMaxScreenshots; ++n) {
    const std::filesystem::path shot = NumberedPath(dir, program, n), original = OriginalPathOf(shot);
    // Both names must be free for a number to be used: a leftover demo-002-720x400.png alone rules
    // out 002. This is only a first look; the exclusive creation below decides.
    if (!Free(shot) || !Free(original)) continue;
    const int shot_fd = CreateNew(shot);
    if (shot_fd < 0 && errno == EEXIST) continue;  // taken meanwhile
    if (shot_fd < 0) {
      error = shot.string() + ": " + std::strerror(errno);
      return std::nullopt;
    }
    const int original_fd = CreateNew(original);
    if (original_fd < 0) {
      // Saved first because close and unlink may overwrite errno. The shot just created is removed
      // before moving on, so no number keeps half a pair.
      const int why = errno;
      ::close(shot_fd);
      ::unlink(shot.c_str());
      if (why == EEXIST) continue;
      error = original.string() + ": " + std::strerror(why);
      return std::nullopt;
    }
    // From here the caller owns both open descriptors.
    return std::pair{NewFile{shot, shot_fd}, NewFile{original, original_fd}};
  }
  error = program + "-001.png to -999.png all exist";
  return std::nullopt;
}

// Writes an RGBA PNG into the new file and closes it; why it failed, or nothing.
std::optional<std::string> WritePngTo(NewFile& file, const std::uint8_t* rgba, int width, int height) {
  std::FILE* out = ::fdopen(file.fd, "wb");
  if (!out) {
    ::close(file.fd);
    return file.path.string() + ": " + std::strerror(errno);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  // A row stride of 0 tells libpng that the rows are packed without gaps.
  const bool written = png_image_write_to_stdio(&image, out, 0, rgba, 0, nullptr);
  const std::string message = written ? "" : image.message;
  png_image_free(&image);
  const bool flushed = std::fflush(out) == 0 && !std::ferror(out);
  const int why = errno;
  // Closed before any result is looked at, so a failed write doesn't leave the stream open.
  const bool closed = std::fclose(out) == 0;
  if (!written) return file.path.string() + ": " + message;
  if (!flushed || !closed) return file.path.string() + ": " + std::strerror(why);
  return std::nullopt;
}

// R, G, B, A bytes in memory, whatever the host's byte order.
PixelLayout RgbaBytes() {
  // Must agree with PNG_FORMAT_RGBA in WritePngTo, since the scaled pixels go there unconverted.
  SDL_PixelFormat* format = SDL_AllocFormat(SDL_PIXELFORMAT_RGBA32);
  const PixelLayout layout = format ? LayoutOf(*format).value_or(PixelLayout{}) : PixelLayout{};
  if (format) SDL_FreeFormat(format);
  return layout;
}

}  // namespace

std::filesystem::path OriginalPathOf(const std::filesystem::path& shot) {
  std::filesystem::path original = shot;
  // Keeps the directory and changes only the file name: demo-001.png becomes demo-001-720x400.png.
  original.replace_filename(shot.stem().string() + "-720x400.png");
  return original;
}

// Reserves nothing, so the name may be taken by the time a caller uses it.
std::filesystem::path NextScreenshotPath(const std::filesystem::path& dir, const std::string& program) {
  for (int n = 1; n <= kMaxScreenshots; ++n) {
    std::filesystem::path candidate = NumberedPath(dir, program, n);
    if (Free(candidate) && Free(OriginalPathOf(candidate))) return candidate;
  }
  return {};
}

// rgba must hold a full kPictureWidth by kPictureHeight picture at four bytes a pixel; its size
// isn't checked. Only the width and height of shown matter, not its position.
std::string SaveScreenshot(const std::string& program, const std::uint8_t* rgba, SDL_Rect shown) {
  std::error_code error;
  const std::filesystem::path dir = std::filesystem::current_path(error);
  if (error) return "cannot write a screenshot: " + error.message();
  std::string why;
  std::optional<std::pair<NewFile, NewFile>> files = CreatePair(dir, program, why);
  if (!files) return "cannot write a screenshot: " + why;
  auto& [shot, original] = *files;
  // At least 1 each way, so an empty rectangle still gives a buffer and an image with a pixel in
  // it.
  const int w = std::max(shown.w, 1), h = std::max(shown.h, 1);
  std::vector<std::uint32_t> scaled(static_cast<std::size_t>(w) * h);
  SharpScaler(kPictureWidth, kPictureHeight, w, h, RgbaBytes())
      .ScaleAll(rgba, reinterpret_cast<std::uint8_t*>(scaled.data()), w * 4);
  std::optional<std::string> failure =
      WritePngTo(shot, reinterpret_cast<const std::uint8_t*>(scaled.data()), w, h);
  // Runs even when the first write failed, because WritePngTo is also what closes the second
  // descriptor. The first failure is the one reported.
  const std::optional<std::string> original_failure =
      WritePngTo(original, rgba, kPictureWidth, kPictureHeight);
  if (!failure) failure = original_failure;
  if (failure) {
    ::unlink(shot.path.c_str());
    ::unlink(original.path.c_str());
    return "cannot write a screenshot: " + *failure;
  }
  const std::filesystem::path& path = shot.path;
  return "saved " + path.string() + " (" + std::to_string(w) + "x" + std::to_string(h) + ", as shown) and " +
         original.path.string() + " (720x400)";
}

}  // namespace zepa
