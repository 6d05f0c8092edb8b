/*
 * Turns a run of recorded frames into an animated PNG by letting libpng compress each picture as
 * an ordinary still PNG and rebuilding the chunks into one file. WriteApng renders the frames
 * twice: once in PaletteOf to see whether one palette can hold their colours, then again to cut
 * out what changed since the picture shown before. Each cut goes through EncodePng and ChunksOf,
 * and IdatData keeps its compressed data. Assemble takes the header and palette from the first
 * still only, so every still must be encoded with the same ColourMap.
 */
#include "host/headless/apng_writer.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <span>
#include <string_view>
#include <unordered_map>

#include "platform/renderer.h"

namespace zepa {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Picture = Bytes;  // RGBA, kPictureWidth x kPictureHeight

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

struct Rect {
  int x = 0, y = 0, width = kPictureWidth, height = kPictureHeight;
};

// The colours of the whole animation, each with its palette index.
struct ColourMap {
  // Colours are numbered in order of first appearance; entry i has its bytes at rgb[3 * i], so the
  // two members must grow together.
  std::unordered_map<std::uint32_t, std::uint8_t> index;
  Bytes rgb;  // three bytes an entry
};

// Packs red into the low byte and leaves alpha out: the bytes 12 34 56 FF (hex) give 0x563412.
// AddColours unpacks in the same order.
std::uint32_t ColourAt(const Picture& picture, std::size_t pixel) {
  const std::uint8_t* p = &picture[4 * pixel];
  return p[0] | (p[1] << 8) | (p[2] << 16);
}

// Adds the picture's colours to the map; false once there are more than 256.
bool AddColours(const Picture& picture, ColourMap& map) {
  std::optional<std::uint32_t> last;
  for (std::size_t i = 0; i < picture.size() / 4; ++i) {
    const std::uint32_t colour = ColourAt(picture, i);
    if (colour == last) continue;
    last = colour;
    if (map.index.contains(colour)) continue;
    // Only a new colour can fail here, so a picture may reuse a full map. The 256th colour gets
    // index 255, the last that fits a byte.
    if (map.index.size() == 256) return false;
    map.index.emplace(colour, static_cast<std::uint8_t>(map.index.size()));
    map.rgb.insert(map.rgb.end(), {static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(colour >> 8),
                                   static_cast<std::uint8_t>(colour >> 16)});
  }
  return true;
}

// Goes through the frames before anything is encoded, because one frame with a 257th colour puts
// the whole file in RGB.
std::optional<ColourMap> PaletteOf(const std::vector<RecordedFrame>& frames) {
  ColourMap map;
  for (const RecordedFrame& recorded : frames) {
    if (!AddColours(RenderFrame(recorded.frame), map)) return std::nullopt;
  }
  return map;
}

// The smallest rectangle holding every pixel that differs; nullopt when none does.
std::optional<Rect> ChangedRect(const Picture& before, const Picture& after) {
  constexpr std::size_t kRowBytes = 4 * kPictureWidth;
  // The start values lie outside the picture, so the first differing pixel sets all four edges,
  // and bottom stays -1 when the pictures are equal.
  int top = kPictureHeight, bottom = -1, left = kPictureWidth, right = -1;
  for (int y = 0; y < kPictureHeight; ++y) {
    const std::uint8_t* a = &before[y * kRowBytes];
    const std::uint8_t* b = &after[y * kRowBytes];
    if (std::memcmp(a, b, kRowBytes) == 0) continue;
    top = std::min(top, y);
    bottom = y;
    for (int x = 0; x < kPictureWidth; ++x) {
      if (std::memcmp(a + 4 * x, b + 4 * x, 4) == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  if (bottom < 0) return std::nullopt;
  // The edges are inclusive: columns 10 to 17 give a width of 8.
  return Rect{left, top, right - left + 1, bottom - top + 1};
}

// The rectangle's pixels as palette indices, or as RGB without a palette.
Bytes Pixels(const Picture& picture, const Rect& rect, const std::optional<ColourMap>& map) {
  Bytes out;
  out.reserve(static_cast<std::size_t>(rect.width) * rect.height * (map ? 1 : 3));
  for (int y = rect.y; y < rect.y + rect.height; ++y) {
    for (int x = rect.x; x < rect.x + rect.width; ++x) {
      const std::size_t pixel = static_cast<std::size_t>(y) * kPictureWidth + x;
      if (map) {
        // at() throws for an unknown colour; this relies on a second rendering of a frame giving
        // the colours PaletteOf saw.
        out.push_back(map->index.at(ColourAt(picture, pixel)));
      } else {
        // Copies red, green and blue; the end pointer is the pixel's own alpha byte, so it stays
        // in range at the last pixel.
        out.insert(out.end(), &picture[4 * pixel], &picture[4 * pixel + 3]);
      }
    }
  }
  return out;
}

// One still PNG of the rectangle, made by libpng.
std::optional<Bytes> EncodePng(const Picture& picture, const Rect& rect, const std::optional<ColourMap>& map,
                               std::string& error) {
  const Bytes pixels = Pixels(picture, rect, map);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(rect.width);
  image.height = static_cast<png_uint_32>(rect.height);
  image.format = map ? PNG_FORMAT_RGB_COLORMAP : PNG_FORMAT_RGB;
  // Passes the full palette even if the rectangle uses few of its colours, since libpng picks the
  // bit depth by the number of entries and all frames share the first one's header.
  image.colormap_entries = map ? static_cast<png_uint_32>(map->index.size()) : 0;
  Bytes png(PNG_IMAGE_PNG_SIZE_MAX(image));
  // Going in, this is the room in the buffer, an upper bound for this image; coming out, the bytes
  // really written, to which the buffer is then cut.
  png_alloc_size_t size = png.size();
  const bool written = png_image_write_to_memory(&image, png.data(), &size, 0, pixels.data(), 0,
                                                 map ? map->rgb.data() : nullptr);
  png_image_free(&image);
  if (!written) {
    error = image.message;
    return std::nullopt;
  }
  png.resize(size);
  return png;
}

// Both members are views into the PNG bytes given to ChunksOf, which must stay alive and unchanged
// as long as the chunk is used.
struct Chunk {
  std::string_view type;
  std::span<const std::uint8_t> data;
};

std::uint32_t ReadU32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

// The chunks of a PNG libpng has just written (so well formed).
std::vector<Chunk> ChunksOf(const Bytes& png) {
  std::vector<Chunk> chunks;
  // A chunk is length, type, data and checksum, so 12 bytes beside the data: one with 13 data
  // bytes moves the position by 25.
  for (std::size_t at = sizeof kSignature; at + 12 <= png.size();) {
    const std::uint32_t length = ReadU32(&png[at]);
    chunks.push_back({std::string_view(reinterpret_cast<const char*>(&png[at + 4]), 4),
                      std::span<const std::uint8_t>(&png[at + 8], length)});
    at += 12 + length;
  }
  return chunks;
}

void AppendU32(Bytes& out, std::uint32_t v) {
  out.insert(out.end(), {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                         static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
}

void AppendU16(Bytes& out, std::uint16_t v) {
  out.insert(out.end(), {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
}

void AppendChunk(Bytes& out, std::string_view type, std::span<const std::uint8_t> data) {
  AppendU32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t typed = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  // The checksum covers type and data but not the length, hence the start at typed.
  AppendU32(out, static_cast<std::uint32_t>(crc32(0, &out[typed], static_cast<uInt>(out.size() - typed))));
}

// One frame of the animation: where its rectangle goes, for how long, and
// its compressed picture data.
struct AnimationFrame {
  Rect rect;
  int shown_ms = 0;
  Bytes data;
};

// fcTL: the frame's place and delay; the picture replaces what was there.
Bytes FrameControl(std::uint32_t sequence, const AnimationFrame& frame) {
  Bytes out;
  AppendU32(out, sequence);
  AppendU32(out, static_cast<std::uint32_t>(frame.rect.width));
  AppendU32(out, static_cast<std::uint32_t>(frame.rect.height));
  AppendU32(out, static_cast<std::uint32_t>(frame.rect.x));
  AppendU32(out, static_cast<std::uint32_t>(frame.rect.y));
  // Milliseconds while they fit the 16-bit field, hundredths of a second beyond.
  const int ms = std::max(frame.shown_ms, 1);
  const bool fine = ms <= 0xFFFF;
  // 70000 ms is written as 7000/100 s; the longest delay is 65535/100 s, about 11 minutes.
  AppendU16(out, static_cast<std::uint16_t>(fine ? ms : std::min(ms / 10, 0xFFFF)));
  AppendU16(out, fine ? 1000 : 100);
  out.push_back(0);  // dispose: leave the frame in place
  out.push_back(0);  // blend: replace the rectangle's pixels
  return out;
}

Bytes IdatData(const std::vector<Chunk>& chunks) {
  Bytes data;
  for (const Chunk& chunk : chunks) {
    if (chunk.type == "IDAT") data.insert(data.end(), chunk.data.begin(), chunk.data.end());
  }
  return data;
}

// The first still's IHDR serves for the animation because its rectangle is the whole picture. acTL
// and the palette must both come before the first IDAT.
Bytes Assemble(const std::vector<Chunk>& first_png, const std::vector<AnimationFrame>& frames) {
  Bytes out(std::begin(kSignature), std::end(kSignature));
  AppendChunk(out, "IHDR", first_png.front().data);
  Bytes animation;
  AppendU32(animation, static_cast<std::uint32_t>(frames.size()));
  AppendU32(animation, 0);  // loop for ever
  AppendChunk(out, "acTL", animation);
  for (const Chunk& chunk : first_png) {
    if (chunk.type == "IDAT") break;
    if (chunk.type != "IHDR") AppendChunk(out, chunk.type, chunk.data);
  }
  // fcTL and fdAT chunks draw from one count: three frames give fcTL 0, IDAT, fcTL 1, fdAT 2, fcTL
  // 3, fdAT 4.
  std::uint32_t sequence = 0;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    AppendChunk(out, "fcTL", FrameControl(sequence++, frames[i]));
    if (i == 0) {
      AppendChunk(out, "IDAT", frames[i].data);
    } else {
      Bytes data;
      AppendU32(data, sequence++);
      data.insert(data.end(), frames[i].data.begin(), frames[i].data.end());
      AppendChunk(out, "fdAT", data);
    }
  }
  AppendChunk(out, "IEND", {});
  return out;
}

std::string Failure(const std::string& path, const std::string& reason) {
  return path + ": cannot write APNG: " + reason;
}

}  // namespace

std::optional<std::string> WriteApng(const std::string& path, const std::vector<RecordedFrame>& frames) {
  if (frames.empty()) return Failure(path, "no frames were recorded");
  const std::optional<ColourMap> map = PaletteOf(frames);
  std::vector<AnimationFrame> animation;
  std::vector<Chunk> first_png;
  // Keeps the bytes that first_png points into until Assemble has read them.
  Bytes first_bytes;
  Picture shown;
  std::string error;
  for (const RecordedFrame& recorded : frames) {
    Picture picture = RenderFrame(recorded.frame);
    std::optional<Rect> rect = shown.empty() ? Rect{} : ChangedRect(shown, picture);
    // Cannot happen for the first frame, so animation.back() exists. Equal frames of 14 and 15 ms
    // become one of 29 ms.
    if (!rect) {
      animation.back().shown_ms += recorded.shown_ms;
      continue;
    }
    std::optional<Bytes> png = EncodePng(picture, *rect, map, error);
    if (!png) return Failure(path, error);
    if (shown.empty()) {
      first_bytes = *png;
      first_png = ChunksOf(first_bytes);
    }
    animation.push_back({*rect, recorded.shown_ms, IdatData(ChunksOf(*png))});
    shown = std::move(picture);
  }
  const Bytes file = Assemble(first_png, animation);
  std::ofstream out(path, std::ios::binary);
  if (!out) return Failure(path, std::strerror(errno));
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  // Closing flushes the buffer, so the check after it also catches a write that fails only then.
  out.close();
  if (!out) return Failure(path, std::strerror(errno));
  return std::nullopt;
}

}  // namespace zepa
