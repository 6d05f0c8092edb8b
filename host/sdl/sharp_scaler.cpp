/*
 * Scales a picture in two steps: across, turning a source line into runs of output pixels, then
 * down, filling or mixing those runs into rows. The constructor works out once which source pixel
 * or line each output column and row takes. Scale walks the rows from top to bottom, skips those
 * whose source lines did not change, and has DrawRow fetch its one or two lines through Line. That
 * downward order matters, because the cache holds just two lines and replaces the older one.
 */
#include "host/sdl/sharp_scaler.h"

#include <algorithm>
#include <cstring>

namespace zepa {

namespace {

constexpr int kShareOne = 256;

// a and b mixed per 8-bit channel, b weighing share/256 (1..255).
std::uint32_t Mix(std::uint32_t a, std::uint32_t b, std::uint32_t share) {
  const std::uint32_t keep = kShareOne - share;
  // Two channels are mixed in one multiplication: 255 * 256 is 0xFF00, so a sum stays within its
  // 16 bits and cannot carry into its neighbour. Results round down (0 and 200 at share 171 give
  // 133), while equal channels come out unchanged, so opaque alpha stays opaque.
  const std::uint32_t even = (((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * share) >> 8) & 0x00FF00FFu;
  const std::uint32_t odd =
      (((a >> 8) & 0x00FF00FFu) * keep + ((b >> 8) & 0x00FF00FFu) * share) & 0xFF00FF00u;
  return even | odd;
}

std::uint32_t Convert(std::uint32_t rgba, const PixelLayout& layout) {
  std::uint8_t bytes[4];
  // Taken as bytes in memory order, so red comes first on any machine. The source's alpha is
  // dropped: 11 22 33 in hex gives 0xFF332211 in the default layout.
  std::memcpy(bytes, &rgba, sizeof bytes);
  return (std::uint32_t{bytes[0]} << layout.red_shift) | (std::uint32_t{bytes[1]} << layout.green_shift) |
         (std::uint32_t{bytes[2]} << layout.blue_shift) | layout.opaque;
}

std::uint32_t Load(const std::uint8_t* rgba) {
  std::uint32_t value;
  std::memcpy(&value, rgba, sizeof value);
  return value;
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
  // A source run adds at most two entries, a plain part and one mixed pixel.
  for (auto& line : cache_) line.reserve(static_cast<std::size_t>(src_w_) * 2);
  row_.resize(static_cast<std::size_t>(dst_w_));
  rgba_runs_.resize(static_cast<std::size_t>(src_w_));
  // Taps are in source order: the first output of each source pixel, or of
  // the next one that has any.
  int i = 0;
  // For 720 to 960 the taps start in source pixels 0, 0, 1, 2, so first_output_ begins 0, 2, 3.
  // The extra last entry keeps dst_w_, which lets Line look up the end of a run that reaches the
  // edge.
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
    // Rounded to the nearest 1/256. From 720 to 960, output 1 covers 720 to 1440 with the seam at
    // 960, so the next pixel gets 480/720 of it, a share of 171.
    if (end > seam) share = static_cast<int>(((end - seam) * kShareOne + src / 2) / src);
    Tap tap{first, share};
    // A share rounded up to the whole belongs to the next pixel alone; Mix needs a share below
    // 256.
    if (share >= kShareOne) tap = {std::min(first + 1, src - 1), 0};
    if (tap.first + 1 >= src) tap.next_share = 0;
    taps[static_cast<std::size_t>(i)] = tap;
  }
  return taps;
}

void SharpScaler::Append(ScaledLine& line, int end, std::uint32_t pixel) {
  if (!line.empty() && line.back().pixel == pixel) {
    line.back().end = end;
  } else {
    line.push_back({end, pixel});
  }
}

const SharpScaler::ScaledLine& SharpScaler::Line(const SourceLines& source, int source_line) {
  for (int slot = 0; slot < 2; ++slot) {
    if (cached_line_[slot] == source_line) return cache_[slot];
  }
  // The slots take turns, so the line made last survives. DrawRow relies on this: its reference to
  // the upper line stays valid while the lower one is made.
  const int slot = next_slot_;
  next_slot_ ^= 1;
  cached_line_[slot] = source_line;
  // Each source run is converted once and covers the output pixels that
  // start in it; the last of them mixes in the next run where it straddles
  // their seam.
  const std::span<const PixelRun> runs = source(source_line);
  ScaledLine& out = cache_[slot];
  out.clear();
  int i = 0;
  for (std::size_t r = 0; r < runs.size() && i < src_w_; ++r) {
    const int j = std::clamp<int>(runs[r].end, i, src_w_);
    const int x1 = first_output_[static_cast<std::size_t>(j)];
    // A run in which no output pixel starts, possible when shrinking, adds nothing of its own.
    if (x1 > first_output_[static_cast<std::size_t>(i)]) {
      const std::uint32_t pixel = Convert(runs[r].rgba, layout_);
      const Tap& last = columns_[static_cast<std::size_t>(x1 - 1)];
      if (last.next_share != 0 && last.first == j - 1 && r + 1 < runs.size()) {
        // When the run has only the straddling pixel, this adds an entry of no width, which
        // DrawRow passes over.
        Append(out, x1 - 1, pixel);
        Append(out, x1,
               Mix(pixel, Convert(runs[r + 1].rgba, layout_), static_cast<std::uint32_t>(last.next_share)));
      } else {
        Append(out, x1, pixel);
      }
    }
    i = j;
  }
  // Runs that stop short are extended in their last colour, and a line without runs becomes black.
  // DrawRow needs each line to end exactly at dst_w_, or its walk would leave the runs.
  if (out.empty() || out.back().end < dst_w_)
    Append(out, dst_w_, out.empty() ? layout_.opaque : out.back().pixel);
  return out;
}

void SharpScaler::DrawRow(const SourceLines& source, int y, std::uint8_t* dst) {
  const Tap& tap = rows_[static_cast<std::size_t>(y)];
  const ScaledLine& upper = Line(source, tap.first);
  std::uint32_t* out = row_.data();
  int x = 0;
  if (tap.next_share == 0) {
    for (const Run& run : upper) {
      std::fill(out + x, out + run.end, run.pixel);
      x = run.end;
    }
  } else {
    const ScaledLine& lower = Line(source, tap.first + 1);
    const auto share = static_cast<std::uint32_t>(tap.next_share);
    // Both lines cut into the pieces where neither changes colour.
    auto u = upper.begin(), l = lower.begin();
    while (x < dst_w_) {
      const int end = std::min(u->end, l->end);
      const std::uint32_t pixel = u->pixel == l->pixel ? u->pixel : Mix(u->pixel, l->pixel, share);
      std::fill(out + x, out + end, pixel);
      x = end;
      // Both advance when they end together; otherwise the longer run goes on into the next piece.
      if (u->end == end) ++u;
      if (l->end == end) ++l;
    }
  }
  // Copies just the pixels, leaving any padding in the output's pitch untouched.
  std::memcpy(dst, out, static_cast<std::size_t>(dst_w_) * 4);
}

std::vector<RowSpan> SharpScaler::Scale(const std::uint8_t* rgba, std::span<const std::uint8_t> changed,
                                        std::uint8_t* dst, int dst_pitch) {
  return Scale(
      [&](int line) {
        const std::uint8_t* in = rgba + static_cast<std::size_t>(line) * src_w_ * 4;
        std::size_t count = 0;
        for (int x = 0; x < src_w_; ++x) {
          const std::uint32_t value = Load(in + 4 * x);
          if (count > 0 && rgba_runs_[count - 1].rgba == value) {
            ++rgba_runs_[count - 1].end;
          } else {
            rgba_runs_[count++] = PixelRun{static_cast<std::uint16_t>(x + 1), value};
          }
        }
        return std::span<const PixelRun>(rgba_runs_.data(), count);
      },
      changed, dst, dst_pitch);
}

std::vector<RowSpan> SharpScaler::Scale(const SourceLines& source, std::span<const std::uint8_t> changed,
                                        std::uint8_t* dst, int dst_pitch) {
  // Line numbers say nothing about contents, so lines kept from an earlier call could show an old
  // picture.
  cached_line_[0] = cached_line_[1] = -1;
  std::vector<RowSpan> spans;
  auto is_changed = [&](int line) {
    return line < static_cast<int>(changed.size()) && changed[static_cast<std::size_t>(line)] != 0;
  };
  for (int y = 0; y < dst_h_; ++y) {
    const Tap& tap = rows_[static_cast<std::size_t>(y)];
    // A seam row also shows the line below its first, so a change in either one redraws it.
    if (!is_changed(tap.first) && !(tap.next_share != 0 && is_changed(tap.first + 1))) continue;
    DrawRow(source, y, dst + static_cast<std::ptrdiff_t>(y) * dst_pitch);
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
