// screen_preview SCREEN.bin FONT.bin OUT.png [--band LINE] [--zoom COL ROW COLS ROWS SCALE]:
// draws a ScreenImage in a FontImage under mode 3's default colours and
// writes the 720x400 picture, to look at content while making it.
//
// --zoom cuts out COLS x ROWS cells from column COL, row ROW (1-based) and
// enlarges them SCALE times, for a close look at glyphs.
//
// --band LINE shows the screen as the reader's intro shows it: every colour
// register black except entry 0, which carries a 128-line red band (black to
// full red and back) starting at display line LINE.
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/dac.h"
#include "platform/frame.h"
#include "platform/renderer.h"
#include "tools/png_writer.h"
#include "tools/tool_support.h"

namespace {

constexpr int kBandHalfLines = 64;

void AddBand(zepa::FrameCapture& frame, int first_line) {
  frame.dac.fill(0);
  auto write = [&](int line, int red) {
    if (line >= 0 && line < zepa::kDisplayedLines) {
      frame.dac_writes.push_back({static_cast<std::uint16_t>(line), 0, static_cast<std::uint8_t>(red), 0, 0});
    }
  };
  for (int v = 0; v < kBandHalfLines; ++v) write(first_line + v, v);
  for (int v = kBandHalfLines - 1; v >= 0; --v) write(first_line + 2 * kBandHalfLines - 1 - v, v);
  write(first_line + 2 * kBandHalfLines, 0);
}

}  // namespace

struct Zoom {
  int column = 1, row = 1, columns = zepa::kColumns, rows = zepa::kRows, scale = 1;
};

std::vector<std::uint8_t> Cut(const std::vector<std::uint8_t>& rgba, const Zoom& zoom, int& width,
                              int& height) {
  using zepa::kCellWidth;
  constexpr int kCellHeight = zepa::kCellLines;
  width = zoom.columns * kCellWidth * zoom.scale;
  height = zoom.rows * kCellHeight * zoom.scale;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int sx = (zoom.column - 1) * kCellWidth + x / zoom.scale;
      const int sy = (zoom.row - 1) * kCellHeight + y / zoom.scale;
      if (sx >= zepa::kPictureWidth || sy >= zepa::kPictureHeight) continue;
      for (int c = 0; c < 4; ++c) {
        out[(static_cast<std::size_t>(y) * width + x) * 4 + c] =
            rgba[(static_cast<std::size_t>(sy) * zepa::kPictureWidth + sx) * 4 + c];
      }
    }
  }
  return out;
}

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: screen_preview SCREEN.bin FONT.bin OUT.png [--band LINE] "
                 "[--zoom COL ROW COLS ROWS SCALE]\n";
    return 2;
  }
  std::optional<int> band;
  Zoom zoom;
  for (int a = 4; a < argc; ++a) {
    const std::string arg = argv[a];
    if (arg == "--band" && a + 1 < argc) {
      band = std::stoi(argv[++a]);
    } else if (arg == "--zoom" && a + 5 < argc) {
      zoom = {std::stoi(argv[a + 1]), std::stoi(argv[a + 2]), std::stoi(argv[a + 3]), std::stoi(argv[a + 4]),
              std::stoi(argv[a + 5])};
      a += 5;
    } else {
      std::cerr << "screen_preview: unknown argument \"" << arg << "\"\n";
      return 2;
    }
  }
  const auto screen = zepa::tools::ReadFile(argv[1]);
  const auto font = zepa::tools::ReadFile(argv[2]);
  zepa::FrameCapture frame;
  if (!screen || screen->size() != frame.text.size()) {
    std::cerr << argv[1] << ": needs a " << zepa::kPageBytes << "-byte screen image\n";
    return 1;
  }
  if (!font || font->size() != frame.font.size()) {
    std::cerr << argv[2] << ": needs a " << zepa::kFontBytes << "-byte font image\n";
    return 1;
  }
  std::copy(screen->begin(), screen->end(), frame.text.begin());
  std::copy(font->begin(), font->end(), frame.font.begin());
  frame.dac = zepa::ModeThreePalette();
  frame.cursor_start = 0x20;  // hidden, as the programs keep it
  if (band) AddBand(frame, *band);
  int width = 0, height = 0;
  const auto picture = Cut(zepa::RenderFrame(frame), zoom, width, height);
  if (const auto error = zepa::WritePng(argv[3], picture.data(), width, height)) {
    std::cerr << *error << "\n";
    return 1;
  }
  return 0;
}
