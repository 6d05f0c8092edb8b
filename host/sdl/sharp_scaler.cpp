#include "host/sdl/sharp_scaler.h"

#include <algorithm>
#include <cstring>

namespace zepa {

namespace {

constexpr int kShareOne = 256;

// a and b mixed per 8-bit channel, b weighing share/256 (1..255).
std::uint32_t Mix(std::uint32_t a, std::uint32_t b, std::uint32_t share) {
  const std::uint32_t keep = kShareOne - share;
  const std::uint32_t even = (((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * share) >> 8) & 0x00FF00FFu;
  const std::uint32_t odd =
      (((a >> 8) & 0x00FF00FFu) * keep + ((b >> 8) & 0x00FF00FFu) * share) & 0xFF00FF00u;
  return even | odd;
}

std::uint32_t Convert(const std::uint8_t* rgba, const PixelLayout& layout) {
  return (std::uint32_t{rgba[0]} << layout.red_shift) | (std::uint32_t{rgba[1]} << layout.green_shift) |
         (std::uint32_t{rgba[2]} << layout.blue_shift) | layout.opaque;
}

std::uint32_t Load(const std::uint8_t* rgba) {
  std::uint32_t value;
  std::memcpy(&value, rgba, sizeof value);
  return value;
}

void MixLines(const std::uint32_t* __restrict upper, const std::uint32_t* __restrict lower,
              std::uint32_t* __restrict out, int count, std::uint32_t share) {
  for (int x = 0; x < count; ++x) out[x] = Mix(upper[x], lower[x], share);
}

}  // namespace

SharpScaler::SharpScaler(int src_w, int src_h, int dst_w, int dst_h, PixelLayout layout)
    : src_w_(std::max(src_w, 1)),
      src_h_(std::max(src_h, 1)),
      dst_w_(std::max(dst_w, 1)),
      dst_h_(std::max(dst_h, 1)),
      layout_(layout),
      columns_(Taps(src_w_, dst_w_)),
      rows_(Taps(src_h_, dst_h_)),
      first_output_(static_cast<std::size_t>(src_w_) + 1, dst_w_) {
  for (auto& line : cache_) line.resize(static_cast<std::size_t>(dst_w_));
  // Taps are in source order: the first output of each source pixel, or of
  // the next one that has any.
  int i = 0;
  for (int x = 0; x < dst_w_; ++x) {
    while (i <= columns_[static_cast<std::size_t>(x)].first) first_output_[static_cast<std::size_t>(i++)] = x;
  }
}

// Output pixel i covers source positions [i * src, (i + 1) * src) in units of
// 1/dst. Where that reaches past the source pixel it starts in, the rest of
// its width goes to the next one (when shrinking, several source pixels may
// fall in one output pixel; the two at its edges stand for them).
std::vector<SharpScaler::Tap> SharpScaler::Taps(int src, int dst) {
  std::vector<Tap> taps(static_cast<std::size_t>(dst));
  for (int i = 0; i < dst; ++i) {
    const std::int64_t begin = std::int64_t{i} * src, end = begin + src;
    const int first = static_cast<int>(begin / dst);
    const std::int64_t seam = std::int64_t{first + 1} * dst;
    int share = 0;
    if (end > seam) share = static_cast<int>(((end - seam) * kShareOne + src / 2) / src);
    Tap tap{first, share};
    if (share >= kShareOne) tap = {std::min(first + 1, src - 1), 0};
    if (tap.first + 1 >= src) tap.next_share = 0;
    taps[static_cast<std::size_t>(i)] = tap;
  }
  return taps;
}

const std::uint32_t* SharpScaler::Line(const std::uint8_t* rgba, int source_line) {
  for (int slot = 0; slot < 2; ++slot) {
    if (cached_line_[slot] == source_line) return cache_[slot].data();
  }
  const int slot = next_slot_;
  next_slot_ ^= 1;
  cached_line_[slot] = source_line;
  // A text line is runs of one colour: each run is converted once and fills
  // the output pixels that lie in it, and only a seam between two runs mixes.
  const std::uint8_t* in = rgba + static_cast<std::size_t>(source_line) * src_w_ * 4;
  std::uint32_t* out = cache_[slot].data();
  for (int i = 0; i < src_w_;) {
    const std::uint32_t value = Load(in + 4 * i);
    int j = i + 1;
    while (j < src_w_ && Load(in + 4 * j) == value) ++j;
    const int x0 = first_output_[static_cast<std::size_t>(i)],
              x1 = first_output_[static_cast<std::size_t>(j)];
    if (x1 > x0) {
      const std::uint32_t pixel = Convert(in + 4 * i, layout_);
      std::fill(out + x0, out + x1, pixel);
      const Tap& last = columns_[static_cast<std::size_t>(x1 - 1)];
      if (last.next_share != 0 && last.first == j - 1) {
        out[x1 - 1] = Mix(pixel, Convert(in + 4 * j, layout_), static_cast<std::uint32_t>(last.next_share));
      }
    }
    i = j;
  }
  return cache_[slot].data();
}

void SharpScaler::DrawRow(const std::uint8_t* rgba, int y, std::uint32_t* out) {
  const Tap& tap = rows_[static_cast<std::size_t>(y)];
  const std::uint32_t* upper = Line(rgba, tap.first);
  if (tap.next_share == 0) {
    std::memcpy(out, upper, static_cast<std::size_t>(dst_w_) * 4);
    return;
  }
  const std::uint32_t* lower = Line(rgba, tap.first + 1);
  upper = Line(rgba, tap.first);  // still cached: two slots
  MixLines(upper, lower, out, dst_w_, static_cast<std::uint32_t>(tap.next_share));
}

std::vector<RowSpan> SharpScaler::Scale(const std::uint8_t* rgba, std::span<const std::uint8_t> changed,
                                        std::uint8_t* dst, int dst_pitch) {
  cached_line_[0] = cached_line_[1] = -1;
  std::vector<RowSpan> spans;
  auto is_changed = [&](int line) {
    return line < static_cast<int>(changed.size()) && changed[static_cast<std::size_t>(line)] != 0;
  };
  for (int y = 0; y < dst_h_; ++y) {
    const Tap& tap = rows_[static_cast<std::size_t>(y)];
    if (!is_changed(tap.first) && !(tap.next_share != 0 && is_changed(tap.first + 1))) continue;
    DrawRow(rgba, y, reinterpret_cast<std::uint32_t*>(dst + static_cast<std::ptrdiff_t>(y) * dst_pitch));
    if (!spans.empty() && spans.back().first + spans.back().count == y) {
      ++spans.back().count;
    } else {
      spans.push_back({y, 1});
    }
  }
  return spans;
}

void SharpScaler::ScaleAll(const std::uint8_t* rgba, std::uint8_t* dst, int dst_pitch) {
  const std::vector<std::uint8_t> every_line(static_cast<std::size_t>(src_h_), 1);
  Scale(rgba, every_line, dst, dst_pitch);
}

}  // namespace zepa
