// iconc PICTURE X Y COLUMNS ROWS SIZE OUT [--rgba]
// Cuts a square icon out of a 720x400 screen picture (as zepa-run's `png`
// writes it): the cells from column X, row Y (0-based), COLUMNS wide and ROWS
// high, trimmed to what is drawn on their background (their commonest
// colour), centred on a square of that background and scaled to SIZE pixels. Writes a PNG, or with --rgba the
// bare RGBA bytes, to OUT.
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_mode_geometry.h"
#include "tools/png_writer.h"
#include "tools/tool_support.h"

namespace zepa::tools {
namespace {

constexpr int kCellHeight = kCellLines;

struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
  const std::uint8_t* At(int x, int y) const { return &rgba[4 * (static_cast<std::size_t>(y) * width + x)]; }
};

std::optional<Image> ReadPicture(const std::string& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return std::nullopt;
  png.format = PNG_FORMAT_RGBA;
  Image image{static_cast<int>(png.width), static_cast<int>(png.height), {}};
  image.rgba.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) return std::nullopt;
  return image;
}

struct Box {
  int x0, y0, x1, y1;  // x1, y1 one past the last pixel
};

std::uint32_t Colour(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16); }

std::uint32_t Commonest(const Image& image, const Box& box) {
  std::map<std::uint32_t, int> counts;
  for (int y = box.y0; y < box.y1; ++y) {
    for (int x = box.x0; x < box.x1; ++x) ++counts[Colour(image.At(x, y))];
  }
  return std::max_element(counts.begin(), counts.end(),
                          [](const auto& a, const auto& b) { return a.second < b.second; })
      ->first;
}

// The smallest box inside `within` that holds every pixel that is not background.
std::optional<Box> Drawn(const Image& image, Box within, std::uint32_t background) {
  Box box{within.x1, within.y1, within.x0, within.y0};
  for (int y = within.y0; y < within.y1; ++y) {
    for (int x = within.x0; x < within.x1; ++x) {
      if (Colour(image.At(x, y)) == background) continue;
      box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x + 1), std::max(box.y1, y + 1)};
    }
  }
  if (box.x0 >= box.x1) return std::nullopt;
  return box;
}

// The drawn box centred on a square of the background with a margin of one
// part in sixteen, each output pixel the average of 4x4 samples.
std::vector<std::uint8_t> Icon(const Image& image, const Box& box, int size, std::uint32_t background) {
  const int drawn = std::max(box.x1 - box.x0, box.y1 - box.y0);
  const double side = drawn * 18.0 / 16.0;
  const double left = box.x0 - (side - (box.x1 - box.x0)) / 2, top = box.y0 - (side - (box.y1 - box.y0)) / 2;
  std::vector<std::uint8_t> out(4 * static_cast<std::size_t>(size) * size);
  constexpr int kSamples = 4;
  for (int oy = 0; oy < size; ++oy) {
    for (int ox = 0; ox < size; ++ox) {
      int sum[3] = {0, 0, 0};
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const int x = static_cast<int>(left + (ox + (sx + 0.5) / kSamples) * side / size);
          const int y = static_cast<int>(top + (oy + (sy + 0.5) / kSamples) * side / size);
          const bool inside = x >= box.x0 && x < box.x1 && y >= box.y0 && y < box.y1;
          const std::uint32_t colour = inside ? Colour(image.At(x, y)) : background;
          for (int c = 0; c < 3; ++c) sum[c] += (colour >> (8 * c)) & 0xFF;
        }
      }
      std::uint8_t* o = &out[4 * (static_cast<std::size_t>(oy) * size + ox)];
      for (int c = 0; c < 3; ++c) o[c] = static_cast<std::uint8_t>(sum[c] / (kSamples * kSamples));
      o[3] = 255;
    }
  }
  return out;
}

int Main(int argc, char** argv) {
  const bool raw = argc == 9 && std::string_view(argv[8]) == "--rgba";
  if (argc != 8 && !raw) {
    std::fprintf(stderr, "usage: iconc PICTURE X Y COLUMNS ROWS SIZE OUT [--rgba]\n");
    return 2;
  }
  std::optional<int> numbers[5];
  for (int i = 0; i < 5; ++i) numbers[i] = ParseNumber(argv[2 + i]);
  if (!std::all_of(std::begin(numbers), std::end(numbers), [](const auto& n) { return n.has_value(); }) ||
      *numbers[4] < 1) {
    std::fprintf(stderr, "iconc: the cells and the size are numbers\n");
    return 2;
  }
  const std::optional<Image> picture = ReadPicture(argv[1]);
  if (!picture) {
    std::fprintf(stderr, "iconc: cannot read the picture %s\n", argv[1]);
    return 1;
  }
  const Box cells{*numbers[0] * kCellWidth, *numbers[1] * kCellHeight,
                  (*numbers[0] + *numbers[2]) * kCellWidth, (*numbers[1] + *numbers[3]) * kCellHeight};
  if (cells.x0 >= cells.x1 || cells.y0 >= cells.y1 || cells.x1 > picture->width ||
      cells.y1 > picture->height) {
    std::fprintf(stderr, "iconc: the cells are not inside the picture\n");
    return 1;
  }
  const std::uint32_t background = Commonest(*picture, cells);
  const std::optional<Box> drawn = Drawn(*picture, cells, background);
  if (!drawn) {
    std::fprintf(stderr, "iconc: nothing is drawn in those cells of %s\n", argv[1]);
    return 1;
  }
  const int size = *numbers[4];
  const std::vector<std::uint8_t> icon = Icon(*picture, *drawn, size, background);
  if (raw) {
    const std::string_view bytes(reinterpret_cast<const char*>(icon.data()), icon.size());
    if (const auto error = WriteOutput(argv[7], bytes, ": cannot write the icon")) {
      std::fprintf(stderr, "%s\n", error->c_str());
      return 1;
    }
    return 0;
  }
  if (const auto error = WritePng(argv[7], icon.data(), size, size)) {
    std::fprintf(stderr, "iconc: %s\n", error->c_str());
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace zepa::tools

int main(int argc, char** argv) { return zepa::tools::Main(argc, argv); }
