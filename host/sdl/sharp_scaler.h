#pragma once
// Scales the 720x400 picture to the window's size straight into the
// window's own 32-bit pixel format, in one pass. "Sharp": each output pixel
// takes the source pixel it falls in, and only an output pixel that straddles
// the seam between two source pixels mixes the two by how much of each it
// covers. Glyph strokes keep their width at 4:3 without the blur of linear
// filtering. Only the output rows that show changed source lines are drawn.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/renderer.h"

namespace zepa {

// Where the 8-bit red, green and blue of a 32-bit pixel sit, and the bits
// that are always set (an opaque alpha channel, or none).
struct PixelLayout {
  int red_shift = 0, green_shift = 8, blue_shift = 16;
  std::uint32_t opaque = 0xFF000000u;
};

// Rows of the output, first to first + count - 1.
struct RowSpan {
  int first = 0, count = 0;
};

class SharpScaler {
 public:
  // A source of src_w x src_h RGBA pixels onto dst_w x dst_h output pixels.
  SharpScaler(int src_w, int src_h, int dst_w, int dst_h, PixelLayout layout);

  int width() const { return dst_w_; }
  int height() const { return dst_h_; }

  // A source line as runs of one RGBA pixel each (RenderLineRuns); the runs
  // need stay valid only until the next call.
  using SourceLines = std::function<std::span<const PixelRun>(int line)>;

  // Draws the output rows that show any source line marked in `changed`
  // (one byte a source line, nonzero when changed) into `dst` (dst_pitch bytes a row), and returns
  // those rows as spans, top to bottom, neighbouring rows merged.
  std::vector<RowSpan> Scale(const SourceLines& source, std::span<const std::uint8_t> changed,
                             std::uint8_t* dst, int dst_pitch);
  // The same from src_w x src_h RGBA pixels.
  std::vector<RowSpan> Scale(const std::uint8_t* rgba, std::span<const std::uint8_t> changed,
                             std::uint8_t* dst, int dst_pitch);
  // Every row.
  void ScaleAll(const std::uint8_t* rgba, std::uint8_t* dst, int dst_pitch);

 private:
  // One output pixel (or row): source index `first`, and the 0-256 share of
  // the next source index where it straddles a seam (0 elsewhere).
  struct Tap {
    int first = 0;
    int next_share = 0;
  };
  static std::vector<Tap> Taps(int src, int dst);
  // A scaled line as runs of one output pixel each: only a seam between two
  // source runs mixes, so a row is a few fills, and a seam row mixes each
  // pair of runs it straddles once.
  struct Run {
    int end = 0;  // one past the run's last output pixel
    std::uint32_t pixel = 0;
  };
  using ScaledLine = std::vector<Run>;
  static void Append(ScaledLine& line, int end, std::uint32_t pixel);
  // The source line converted and scaled across, into a line cache slot.
  const ScaledLine& Line(const SourceLines& source, int source_line);
  void DrawRow(const SourceLines& source, int y, std::uint8_t* dst);

  int src_w_, src_h_, dst_w_, dst_h_;
  PixelLayout layout_;
  std::vector<Tap> columns_, rows_;
  // Two scaled source lines: a seam row needs both of its neighbours.
  ScaledLine cache_[2];
  std::vector<std::uint32_t> row_;   // a row drawn here, then copied out whole
  std::vector<PixelRun> rgba_runs_;  // a line of an RGBA source as runs
  int cached_line_[2] = {-1, -1};
  int next_slot_ = 0;
  // The first output pixel whose tap starts at source pixel i or later;
  // dst_w_ past the last.
  std::vector<int> first_output_;
};

}  // namespace zepa
