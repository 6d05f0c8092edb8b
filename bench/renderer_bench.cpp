#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "host/sdl/picture_painter.h"
#include "host/sdl/sdl_window.h"
#include "host/terminal/screen_painter.h"
#include "platform/frame_view.h"
#include "platform/machine.h"
#include "platform/renderer.h"
#include "platform/rom_font.h"
#include "tests/program_opening.h"

namespace zepa {
namespace {

// A full screen of every character in every attribute, blinking cells and a
// cursor included, so no cell takes a shortcut.
FrameCapture VariedScreen() {
  FrameCapture frame;
  for (int cell = 0; cell < kColumns * kRows; ++cell) {
    frame.text[cell * 2] = static_cast<std::uint8_t>(cell * 7 + cell / kColumns);
    frame.text[cell * 2 + 1] = static_cast<std::uint8_t>(cell * 13 + 5);
  }
  std::copy(content::kRomFont.begin(), content::kRomFont.end(), frame.font.begin());
  for (std::size_t i = 0; i < frame.dac.size(); ++i) frame.dac[i] = static_cast<std::uint8_t>((i * 11) & 63);
  frame.cursor_start = 0x0E;
  frame.cursor_end = 0x0F;
  frame.cursor_offset = 12 * kColumns + 40;
  return frame;
}

void BM_RenderFrame(benchmark::State& state) {
  FrameCapture frame = VariedScreen();
  std::vector<std::uint8_t> rgba(kPictureWidth * kPictureHeight * 4);
  for (auto _ : state) {
    RenderFrame(frame, rgba.data());
    benchmark::DoNotOptimize(rgba.data());
    ++frame.number;  // walks through both blink phases
  }
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMicrosecond);

// A raster band: DAC entry 0 rewritten on every displayed line.
void BM_RenderFrameWithRasterWrites(benchmark::State& state) {
  FrameCapture frame = VariedScreen();
  for (std::uint16_t line = 1; line < kPictureHeight; ++line) {
    frame.dac_writes.push_back({line, 0, static_cast<std::uint8_t>(line & 63), 0, 0});
  }
  std::vector<std::uint8_t> rgba(kPictureWidth * kPictureHeight * 4);
  for (auto _ : state) {
    RenderFrame(frame, rgba.data());
    benchmark::DoNotOptimize(rgba.data());
  }
}
BENCHMARK(BM_RenderFrameWithRasterWrites)->Unit(benchmark::kMicrosecond);

// The reader's intro once the raster band runs (its first 150 frames fade
// the picture in), as the window's painter draws it frame after frame: the
// changed lines found, drawn and scaled into a window-sized output.
const std::vector<FrameCapture>& IntroBand() {
  static const std::vector<FrameCapture> frames = [] {
    const std::vector<FrameCapture> opening = test::ProgramOpening("zepamag", 600);
    return std::vector<FrameCapture>(opening.begin() + 200, opening.end());
  }();
  return frames;
}

void BM_PaintIntroBand(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const std::vector<FrameCapture>& frames = IntroBand();
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 4);
  PicturePainter painter;
  painter.SetOutput(w, h, PictureRect(w, h, ScaleMode::kAspect), PixelLayout{16, 8, 0, 0});
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(painter.Paint(frames[i], out.data(), w * 4));
    i = (i + 1) % frames.size();
  }
}
BENCHMARK(BM_PaintIntroBand)->Args({960, 720})->Args({1280, 960})->Unit(benchmark::kMicrosecond);

// The band's frames as runs of one colour, every line: the window's
// hardware-scaled path.
void BM_LineRunsIntroBand(benchmark::State& state) {
  const std::vector<FrameCapture>& frames = IntroBand();
  std::size_t i = 0, runs = 0;
  for (auto _ : state) {
    RenderLineRuns(frames[i], LineSet().set(), [&](int, std::span<const PixelRun> r) { runs += r.size(); });
    i = (i + 1) % frames.size();
  }
  benchmark::DoNotOptimize(runs);
}
BENCHMARK(BM_LineRunsIntroBand)->Unit(benchmark::kMicrosecond);

// The lines that differ between each band frame and the next.
void BM_ChangedLinesIntroBand(benchmark::State& state) {
  const std::vector<FrameCapture>& frames = IntroBand();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ChangedLines(frames[i], frames[(i + 1) % frames.size()]));
    i = (i + 1) % frames.size();
  }
}
BENCHMARK(BM_ChangedLinesIntroBand)->Unit(benchmark::kMicrosecond);

// The terminal painter on the band, frame after frame, in both colour depths.
void BM_TerminalPaintIntroBand(benchmark::State& state) {
  const std::vector<FrameCapture>& frames = IntroBand();
  ScreenPainter painter(state.range(0) ? ColourDepth::kTrueColour : ColourDepth::kXterm256);
  std::string out;
  std::size_t i = 0;
  for (auto _ : state) {
    out.clear();
    painter.Paint(frames[i], out);
    benchmark::DoNotOptimize(out.data());
    i = (i + 1) % frames.size();
  }
}
BENCHMARK(BM_TerminalPaintIntroBand)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zepa
