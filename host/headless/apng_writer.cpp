/*
 * Builds an animated PNG in two passes. Add renders each frame, cuts it down to the rectangle that
 * changed and has Keep append its compressed pixels to a temporary file. Finish reads them back,
 * lets libpng encode each as a still PNG and repackages the chunks as animation frames. The frame
 * count and the palette precede the first picture's data in the file but are settled only after
 * the last Add, hence the second pass. A failure while adding is held in failure_, which makes
 * later Adds do nothing and is what Finish returns.
 */
#include "host/headless/apng_writer.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>
#include <string_view>

#include "host/headless/output_file.h"
#include "platform/renderer.h"

namespace zepa {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Picture = Bytes;  // RGBA, kPictureWidth x kPictureHeight

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

using Rect = ApngWriter::Rect;
using ColourMap = ApngWriter::ColourMap;

constexpr Rect kWholePicture{0, 0, kPictureWidth, kPictureHeight};

// Packs red into the lowest byte and drops alpha; AddColours unpacks in the same order.
std::uint32_t ColourAt(const Picture& picture, std::size_t pixel) {
  const std::uint8_t* p = &picture[4 * pixel];
  return p[0] | (p[1] << 8) | (p[2] << 16);
}

// Adds the picture's colours to the map; false once there are more than 256.
bool AddColours(const Picture& picture, ColourMap& map) {
  std::optional<std::uint32_t> last;
  for (std::size_t i = 0; i < picture.size() / 4; ++i) {
    const std::uint32_t colour = ColourAt(picture, i);
    // Runs of one colour skip the map lookup. An empty `last` equals no colour, so a first black
    // pixel is still added.
    if (colour == last) continue;
    last = colour;
    if (map.index.contains(colour)) continue;
    // The colours gathered so far stay in the map, because frames already kept as indices need
    // them to be turned back into RGB.
    if (map.index.size() == 256) return false;
    // The size is taken before the insertion, so an index matches its triple's place in rgb: the
    // third colour gets index 2 and bytes 6 to 8.
    map.index.emplace(colour, static_cast<std::uint8_t>(map.index.size()));
    map.rgb.insert(map.rgb.end(), {static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(colour >> 8),
                                   static_cast<std::uint8_t>(colour >> 16)});
  }
  return true;
}

// The smallest rectangle holding every pixel that differs; nullopt when none does.
std::optional<Rect> ChangedRect(const Picture& before, const Picture& after) {
  constexpr std::size_t kRowBytes = 4 * kPictureWidth;
  // Start values outside the picture let the first difference set every edge; bottom still at -1
  // means nothing changed.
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
  // Both edges are inclusive: changes in columns 8 to 15 and rows 16 to 31 give x 8, y 16, width
  // 8, height 16.
  return Rect{left, top, right - left + 1, bottom - top + 1};
}

// The rectangle's pixels as palette indices, or as RGB without a palette.
Bytes Pixels(const Picture& picture, const Rect& rect, const ColourMap* map) {
  Bytes out;
  out.reserve(static_cast<std::size_t>(rect.width) * rect.height * (map ? 1 : 3));
  for (int y = rect.y; y < rect.y + rect.height; ++y) {
    for (int x = rect.x; x < rect.x + rect.width; ++x) {
      const std::size_t pixel = static_cast<std::size_t>(y) * kPictureWidth + x;
      if (map) {
        // at() throws for a colour not in the map, so AddColours must have accepted the whole
        // picture first.
        out.push_back(map->index.at(ColourAt(picture, pixel)));
      } else {
        out.insert(out.end(), &picture[4 * pixel], &picture[4 * pixel + 3]);
      }
    }
  }
  return out;
}

// Palette indices as the RGB of their colours.
Bytes RgbOfIndices(const Bytes& indices, const ColourMap& map) {
  Bytes out;
  out.reserve(indices.size() * 3);
  for (std::uint8_t i : indices) out.insert(out.end(), &map.rgb[3 * i], &map.rgb[3 * i + 3]);
  return out;
}

// One still PNG of the rectangle's pixels, made by libpng.
std::optional<Bytes> EncodePng(const Bytes& pixels, const Rect& rect, const ColourMap* map,
                               std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(rect.width);
  image.height = static_cast<png_uint_32>(rect.height);
  image.format = map ? PNG_FORMAT_RGB_COLORMAP : PNG_FORMAT_RGB;
  // Each frame is encoded with the complete map, so all stills share one palette and bit depth.
  // That matters because only the first still's header and palette reach the file.
  image.colormap_entries = map ? static_cast<png_uint_32>(map->index.size()) : 0;
  // Room for the worst case, cut to the written size below.
  Bytes png(PNG_IMAGE_PNG_SIZE_MAX(image));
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

struct Chunk {
  std::string_view type;
  std::span<const std::uint8_t> data;
};

std::uint32_t ReadU32(const std::uint8_t* p) {
  // The first byte is widened before its shift, since a value of 128 or more shifted by 24 would
  // not fit a signed int.
  return (std::uint32_t{p[0]} << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

// The chunks of a PNG libpng has just written (so well formed).
std::vector<Chunk> ChunksOf(const Bytes& png) {
  std::vector<Chunk> chunks;
  // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, so 100 bytes of data
  // advance `at` by 112. The spans point into `png`, which must outlive the returned list.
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
  // The CRC covers the type and the data but not the length, so its start is marked here.
  const std::size_t typed = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  AppendU32(out, static_cast<std::uint32_t>(crc32(0, &out[typed], static_cast<uInt>(out.size() - typed))));
}

// fcTL: the frame's place and delay; the picture replaces what was there.
Bytes FrameControl(std::uint32_t sequence, const Rect& rect, int shown_ms) {
  Bytes out;
  AppendU32(out, sequence);
  AppendU32(out, static_cast<std::uint32_t>(rect.width));
  AppendU32(out, static_cast<std::uint32_t>(rect.height));
  AppendU32(out, static_cast<std::uint32_t>(rect.x));
  AppendU32(out, static_cast<std::uint32_t>(rect.y));
  // Milliseconds while they fit the 16-bit field, hundredths of a second beyond.
  const int ms = std::max(shown_ms, 1);
  // 65535 ms is stored as 65535/1000 and 70000 ms as 7000/100; anything beyond 655.35 seconds is
  // capped there.
  const bool fine = ms <= 0xFFFF;
  AppendU16(out, static_cast<std::uint16_t>(fine ? ms : std::min(ms / 10, 0xFFFF)));
  AppendU16(out, fine ? 1000 : 100);
  // Later frames carry only the rectangle that changed, so the pixels around it must survive from
  // the frames before.
  out.push_back(0);  // dispose: leave the frame in place
  out.push_back(0);  // blend: replace the rectangle's pixels
  return out;
}

Bytes IdatData(const std::vector<Chunk>& chunks) {
  Bytes data;
  for (const Chunk& chunk : chunks) {
    // The compressed stream may be split over several IDAT chunks; joined in order, they form one
    // stream again.
    if (chunk.type == "IDAT") data.insert(data.end(), chunk.data.begin(), chunk.data.end());
  }
  return data;
}

// The file's start: signature, the first picture's header, the animation's
// frame count and the chunks before the first picture's data (its palette).
Bytes Opening(const std::vector<Chunk>& first_png, std::size_t frames) {
  Bytes out(std::begin(kSignature), std::end(kSignature));
  // The first kept frame is the whole picture, so its header also gives the size of the
  // animation's canvas.
  AppendChunk(out, "IHDR", first_png.front().data);
  Bytes animation;
  AppendU32(animation, static_cast<std::uint32_t>(frames));
  AppendU32(animation, 0);  // loop for ever
  AppendChunk(out, "acTL", animation);
  for (const Chunk& chunk : first_png) {
    if (chunk.type == "IDAT") break;
    // IHDR is skipped because it has already been written ahead of acTL.
    if (chunk.type != "IHDR") AppendChunk(out, chunk.type, chunk.data);
  }
  return out;
}

// zlib for the kept rectangles: fast, as they are read back once.
std::optional<Bytes> Deflate(const Bytes& raw) {
  // compressBound gives the largest possible result, so compress2 cannot run out of room.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes packed(size);
  if (compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_SPEED) != Z_OK) {
    return std::nullopt;
  }
  packed.resize(size);
  return packed;
}

}  // namespace

ApngWriter::ApngWriter() = default;
ApngWriter::~ApngWriter() = default;

void ApngWriter::Add(const FrameCapture& frame, int shown_ms) {
  if (failure_) return;
  Picture picture = RenderFrame(frame);
  // With nothing shown yet there is nothing to compare with, and the first frame has to fill the
  // canvas.
  const std::optional<Rect> rect = shown_.empty() ? kWholePicture : ChangedRect(shown_, picture);
  if (!rect) {
    // An unchanged picture only lengthens the last kept frame. There is one, because shown_ is
    // filled only after a Keep, and a failed Keep stops further Adds.
    kept_.back().shown_ms += shown_ms;
    return;
  }
  // Once the colours exceed 256 this stays false: this frame and those after it are kept as RGB,
  // while earlier ones remain as indices.
  if (palette_) palette_ = AddColours(picture, colours_);
  Keep(Pixels(picture, *rect, palette_ ? &colours_ : nullptr), *rect, shown_ms, palette_);
  shown_ = std::move(picture);
}

void ApngWriter::Keep(const Bytes& pixels, const Rect& rect, int shown_ms, bool indexed) {
  if (!spill_) spill_.reset(std::tmpfile());
  const std::optional<Bytes> packed = Deflate(pixels);
  if (!spill_ || !packed || std::fwrite(packed->data(), 1, packed->size(), spill_.get()) != packed->size()) {
    failure_ = std::string("no room to keep the frames: ") + std::strerror(errno);
    return;
  }
  // Records where the compressed pixels lie in the spill file, and whether they are indices, since
  // palette_ may change after this frame.
  kept_.push_back({rect, shown_ms, indexed, spill_size_, packed->size()});
  spill_size_ += static_cast<long>(packed->size());
}

// A kept rectangle's pixels as the file takes them: indices with a palette, else RGB.
std::optional<Bytes> ApngWriter::PixelsOf(const Kept& kept) {
  Bytes packed(kept.size);
  if (std::fseek(spill_.get(), kept.offset, SEEK_SET) != 0 ||
      std::fread(packed.data(), 1, packed.size(), spill_.get()) != packed.size()) {
    return std::nullopt;
  }
  // Sized by how this frame was kept, not by how the file will be written; any other unpacked size
  // counts as a failed read.
  Bytes pixels(static_cast<std::size_t>(kept.rect.width) * kept.rect.height * (kept.indexed ? 1 : 3));
  uLongf size = static_cast<uLongf>(pixels.size());
  if (uncompress(pixels.data(), &size, packed.data(), static_cast<uLong>(packed.size())) != Z_OK ||
      size != pixels.size()) {
    return std::nullopt;
  }
  // The colour limit was passed after this frame was kept, so its indices are expanded to match an
  // RGB file.
  if (kept.indexed && !palette_) return RgbOfIndices(pixels, colours_);
  return pixels;
}

std::optional<std::string> ApngWriter::Finish(OutputFile& out) {
  if (failure_) return failure_;
  if (kept_.empty()) return std::string("no frames were recorded");
  // Brings out a failed write of still buffered data before anything is read back.
  if (std::fflush(spill_.get()) != 0)
    return std::string("no room to keep the frames: ") + std::strerror(errno);
  const ColourMap* map = palette_ ? &colours_ : nullptr;
  std::string error;
  // fcTL and fdAT share one running number: the first frame uses 0, the second 1 and 2, the third
  // 3 and 4.
  std::uint32_t sequence = 0;
  for (std::size_t i = 0; i < kept_.size(); ++i) {
    const std::optional<Bytes> pixels = PixelsOf(kept_[i]);
    if (!pixels) return std::string("the kept frames cannot be read back");
    const std::optional<Bytes> png = EncodePng(*pixels, kept_[i].rect, map, error);
    if (!png) return error;
    const std::vector<Chunk> chunks = ChunksOf(*png);
    Bytes bytes = i == 0 ? Opening(chunks, kept_.size()) : Bytes{};
    AppendChunk(bytes, "fcTL", FrameControl(sequence++, kept_[i].rect, kept_[i].shown_ms));
    if (i == 0) {
      // The first picture stays in a plain IDAT without a number, so a viewer that ignores
      // animation chunks still shows it.
      AppendChunk(bytes, "IDAT", IdatData(chunks));
    } else {
      Bytes data;
      // fdAT data is an IDAT stream with the sequence number in front.
      AppendU32(data, sequence++);
      const Bytes idat = IdatData(chunks);
      data.insert(data.end(), idat.begin(), idat.end());
      AppendChunk(bytes, "fdAT", data);
    }
    out.Write(bytes.data(), bytes.size());
  }
  Bytes end;
  AppendChunk(end, "IEND", {});
  out.Write(end.data(), end.size());
  return std::nullopt;
}

std::optional<std::string> WriteApng(const std::string& path, const std::vector<RecordedFrame>& frames) {
  OutputFile out(path);
  // An output failure known at this point returns before any frame is rendered.
  if (std::optional<std::string> refused = out.Failure()) return refused;
  ApngWriter writer;
  for (const RecordedFrame& recorded : frames) writer.Add(recorded.frame, recorded.shown_ms);
  if (std::optional<std::string> failure = writer.Finish(out))
    return "cannot write " + path + ": " + *failure;
  return out.Commit();
}

}  // namespace zepa
