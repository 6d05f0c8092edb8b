// The window's own scaling: each output pixel against an area-weighted
// reference computed here in floating point, at the window sizes that
// matter, into the pixel formats windows come in; and the painter's
// changed-lines-only drawing against a full redraw, frame by frame, over
// the programs' most animated openings.
#include "host/sdl/sharp_scaler.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "host/sdl/picture_painter.h"
#include "host/sdl/sdl_window.h"
#include "platform/machine.h"
#include "platform/renderer.h"
#include "tests/program_opening.h"
#include "tests/test_support.h"

namespace zepa {
namespace {

constexpr int kSourceW = 720, kSourceH = 400;

std::vector<std::uint8_t> NoisePicture(std::uint64_t seed) {
  test::Random random{seed};
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kSourceW) * kSourceH * 4);
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    const std::uint64_t v = random.Next();
    rgba[i] = static_cast<std::uint8_t>(v), rgba[i + 1] = static_cast<std::uint8_t>(v >> 8);
    rgba[i + 2] = static_cast<std::uint8_t>(v >> 16), rgba[i + 3] = 255;
  }
  return rgba;
}

// How much of source pixel `s` (width 1) lies inside output pixel `o` of a
// scale from `src` to `dst` pixels, in source units.
double Overlap(int o, int s, int src, int dst) {
  const double begin = static_cast<double>(o) * src / dst, end = static_cast<double>(o + 1) * src / dst;
  return std::max(0.0, std::min(end, s + 1.0) - std::max(begin, static_cast<double>(s)));
}

struct Expected {
  double rgb[3];
  bool one_source_pixel;  // the output pixel lies inside a single source pixel
};

// The average of the source over the output pixel's footprint.
Expected AreaAverage(const std::vector<std::uint8_t>& rgba, int x, int y, int dst_w, int dst_h) {
  Expected e{{0, 0, 0}, false};
  const int x0 = static_cast<int>(std::floor(static_cast<double>(x) * kSourceW / dst_w));
  const int y0 = static_cast<int>(std::floor(static_cast<double>(y) * kSourceH / dst_h));
  double total = 0;
  int touched = 0;
  for (int sy = y0; sy <= y0 + 2 && sy < kSourceH; ++sy) {
    const double wy = Overlap(y, sy, kSourceH, dst_h);
    for (int sx = x0; sx <= x0 + 2 && sx < kSourceW; ++sx) {
      const double w = wy * Overlap(x, sx, kSourceW, dst_w);
      if (w <= 0) continue;
      ++touched;
      total += w;
      for (int c = 0; c < 3; ++c)
        e.rgb[c] += w * rgba[(static_cast<std::size_t>(sy) * kSourceW + sx) * 4 + c];
    }
  }
  for (double& c : e.rgb) c /= total;
  e.one_source_pixel = touched == 1;
  return e;
}

struct SizeCase {
  const char* what;
  int w, h;
};
constexpr SizeCase kSizes[] = {
    {"the 4:3 default window", 960, 720},
    {"twice in integer mode", 1440, 800},
    {"a 1280x1024 screen's 4:3 fullscreen", 1280, 960},
};
constexpr Uint32 kFormats[] = {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ABGR8888};

TEST(SharpScalerTest, EachPixelIsTheAreaAverageOfWhatItCoversAndOnlySeamsMix) {
  const std::vector<std::uint8_t> source = NoisePicture(12);
  for (const SizeCase& size : kSizes) {
    for (const Uint32 format_id : kFormats) {
      SDL_PixelFormat* format = SDL_AllocFormat(format_id);
      ASSERT_NE(format, nullptr);
      const std::optional<PixelLayout> layout = LayoutOf(*format);
      ASSERT_TRUE(layout) << SDL_GetPixelFormatName(format_id);
      const int pitch = size.w * 4 + 32;  // rows padded, as surfaces may be
      std::vector<std::uint8_t> out(static_cast<std::size_t>(pitch) * size.h, 0xAB);
      SharpScaler(kSourceW, kSourceH, size.w, size.h, *layout).ScaleAll(source.data(), out.data(), pitch);

      int worst = 0, blended = 0, wrong = 0;
      for (int y = 0; y < size.h && wrong < 5; ++y) {
        for (int x = 0; x < size.w && wrong < 5; ++x) {
          Uint32 pixel;
          std::memcpy(&pixel, out.data() + static_cast<std::size_t>(y) * pitch + x * 4, 4);
          Uint8 got[3];
          SDL_GetRGB(pixel, format, &got[0], &got[1], &got[2]);
          const Expected e = AreaAverage(source, x, y, size.w, size.h);
          blended += e.one_source_pixel ? 0 : 1;
          for (int c = 0; c < 3; ++c) {
            const int off = static_cast<int>(std::lround(std::abs(got[c] - e.rgb[c])));
            worst = std::max(worst, off);
            // A mixed pixel is exact to the 1/256 steps of its shares; a pure one exactly the source.
            if (e.one_source_pixel ? std::abs(got[c] - e.rgb[c]) > 1e-6 : off > 2) {
              ADD_FAILURE() << size.what << ", " << SDL_GetPixelFormatName(format_id) << ": pixel " << x
                            << "," << y << " channel " << c << " is " << int{got[c]} << ", expected "
                            << e.rgb[c];
              ++wrong;
            }
          }
          if ((pixel & format->Amask) != format->Amask)
            ++wrong, ADD_FAILURE() << "not opaque at " << x << "," << y;
        }
      }
      // Sharp: at 960x720 about a third of the columns and four rows in five straddle no seam.
      if (size.w == 1440) {
        EXPECT_EQ(blended, 0) << "whole multiples never mix";
      }
      EXPECT_LT(blended, size.w * size.h * 3 / 4) << size.what;
      SDL_FreeFormat(format);
    }
  }
}

TEST(SharpScalerTest, DrawsOnlyTheRowsThatShowChangedLinesAndSaysWhich) {
  const std::vector<std::uint8_t> before = NoisePicture(1), after_pixels = NoisePicture(2);
  std::vector<std::uint8_t> after = before;
  std::vector<std::uint8_t> changed(kSourceH, 0);
  for (int line : {0, 57, 58, 200, 399}) {
    std::memcpy(after.data() + line * kSourceW * 4, after_pixels.data() + line * kSourceW * 4, kSourceW * 4);
    changed[static_cast<std::size_t>(line)] = 1;
  }
  const PixelLayout layout;
  for (const SizeCase& size : kSizes) {
    const int pitch = size.w * 4;
    std::vector<std::uint8_t> partial(static_cast<std::size_t>(pitch) * size.h), full = partial;
    SharpScaler scaler(kSourceW, kSourceH, size.w, size.h, layout);
    scaler.ScaleAll(before.data(), partial.data(), pitch);
    const std::vector<RowSpan> spans = scaler.Scale(after.data(), changed, partial.data(), pitch);
    SharpScaler(kSourceW, kSourceH, size.w, size.h, layout).ScaleAll(after.data(), full.data(), pitch);
    EXPECT_EQ(partial, full) << size.what;

    // The spans are exactly the rows whose footprint holds a changed line.
    std::vector<bool> in_span(static_cast<std::size_t>(size.h), false);
    for (std::size_t i = 0; i < spans.size(); ++i) {
      if (i > 0) {
        EXPECT_GT(spans[i].first, spans[i - 1].first + spans[i - 1].count) << "spans not merged";
      }
      for (int y = spans[i].first; y < spans[i].first + spans[i].count; ++y)
        in_span[static_cast<std::size_t>(y)] = true;
    }
    for (int y = 0; y < size.h; ++y) {
      bool shows_change = false;
      for (int line = 0; line < kSourceH; ++line) {
        if (changed[static_cast<std::size_t>(line)] && Overlap(y, line, kSourceH, size.h) > 0)
          shows_change = true;
      }
      EXPECT_EQ(in_span[static_cast<std::size_t>(y)], shows_change) << size.what << ", row " << y;
    }
  }
}

// ---------------------------------------------------------------- the painter

class PicturePainterTest : public test::InTempDir {};

TEST_F(PicturePainterTest, ChangedLinesOnlyGiveTheSamePixelsAsAFullRedrawEveryFrame) {
  struct Case {
    const char* what;
    const char* program;
    std::size_t frames;
    std::size_t compare_every;  // a line left stale stays wrong until it is drawn again
  } const cases[] = {
      {"the reader's intro (fade-in, raster band)", "zepamag", 420, 1},
      {"the generator's logo build-up", "zepaapp", 1400, 4},
  };
  struct Output {
    int w, h;
    ScaleMode mode;
  } const outputs[] = {
      {960, 720, ScaleMode::kAspect}, {1000, 700, ScaleMode::kAspect}, {700, 390, ScaleMode::kInteger}};
  const PixelLayout layout{16, 8, 0, 0};
  for (const Case& c : cases) {
    const std::vector<FrameCapture> frames = test::ProgramOpening(c.program, c.frames);
    ASSERT_EQ(frames.size(), c.frames) << c.what;
    for (const Output& o : outputs) {
      const int pitch = o.w * 4;
      std::vector<std::uint8_t> partial(static_cast<std::size_t>(pitch) * o.h, 0x55), full = partial;
      PicturePainter painter, fresh;
      painter.SetOutput(o.w, o.h, PictureRect(o.w, o.h, o.mode), layout);
      int partial_frames = 0, mismatches = 0;
      for (std::size_t i = 0; i < frames.size() && mismatches < 3; ++i) {
        const std::vector<SDL_Rect> rects = painter.Paint(frames[i], partial.data(), pitch);
        if (!rects.empty() && rects.front().h < o.h) ++partial_frames;
        if (i % c.compare_every != 0) continue;
        fresh.SetOutput(o.w, o.h, PictureRect(o.w, o.h, o.mode), layout);
        fresh.Paint(frames[i], full.data(), pitch);
        if (partial != full) {
          ADD_FAILURE() << c.what << " at " << o.w << "x" << o.h << ": frame " << i << " differs";
          ++mismatches;
        }
      }
      // Not a full redraw in disguise: most frames change only some lines.
      EXPECT_GT(partial_frames, static_cast<int>(frames.size()) / 4) << c.what;
    }
  }
}

TEST(PicturePainterRectsTest, ASamePictureSendsNothingAndARepaintSendsAll) {
  FrameCapture frame;
  for (std::size_t i = 0; i < frame.text.size(); i += 2) frame.text[i] = 'x', frame.text[i + 1] = 0x07;
  for (std::size_t i = 0; i < frame.font.size(); ++i) frame.font[i] = static_cast<std::uint8_t>(i * 37);
  frame.dac[7 * 3] = frame.dac[7 * 3 + 1] = frame.dac[7 * 3 + 2] = 42;
  frame.cursor_start = 0x20;
  std::vector<std::uint8_t> out(1000 * 800 * 4);
  PicturePainter painter;
  painter.SetOutput(1000, 800, PictureRect(1000, 800, ScaleMode::kAspect), PixelLayout{});
  const std::vector<SDL_Rect> first = painter.Paint(frame, out.data(), 4000);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_TRUE(first[0].x == 0 && first[0].y == 0 && first[0].w == 1000 && first[0].h == 800)
      << "the first frame sends all";
  EXPECT_TRUE(painter.Paint(frame, out.data(), 4000).empty());
  frame.number = 99;  // nothing blinks: the same picture
  EXPECT_TRUE(painter.Paint(frame, out.data(), 4000).empty());

  frame.text[2 * (24 * 80 + 5)] = 'y';  // the last row's cell: lines 384-399
  const std::vector<SDL_Rect> changed = painter.Paint(frame, out.data(), 4000);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].x, 0);  // the picture's columns, 1000 wide at 1000x750
  EXPECT_EQ(changed[0].w, 1000);
  EXPECT_EQ(changed[0].y, 25 + 720) << "line 384 of 400 is row 720 of 750, below a 25-row bar";
  EXPECT_EQ(changed[0].h, 30);
  // One pixel, the first of line 3: glyph 150 is 'x' with the leftmost dot of its row 3 flipped.
  std::copy_n(frame.font.begin() + 16 * 'x', 16, frame.font.begin() + 16 * 150);
  frame.font[16 * 150 + 3] ^= 0x80;
  frame.text[0] = 150;
  const std::vector<SDL_Rect> corner = painter.Paint(frame, out.data(), 4000);
  ASSERT_EQ(corner.size(), 1u) << "a change of the line's first pixel alone";
  EXPECT_EQ(corner[0].y, 25 + 5) << "line 3 of 400 is rows 5-7 of 750";

  const std::vector<SDL_Rect> all = painter.Repaint(out.data(), 4000);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].h, 800);
}

}  // namespace
}  // namespace zepa
