#include "platform/renderer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace zepa {
namespace {

constexpr int kDacEntries = 256;

// A pixel as it lies in memory: R, G, B, A bytes, whatever the host's byte order.
using Pixel = std::uint32_t;

Pixel PackPixel(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  const std::uint8_t bytes[4] = {r, g, b, 255};
  Pixel pixel;
  std::memcpy(&pixel, bytes, sizeof pixel);
  return pixel;
}

// Each glyph row byte as eight all-ones / all-zeros masks, leftmost pixel first.
struct GlyphMasks {
  std::array<std::array<Pixel, kGlyphDots>, 256> rows{};
};

constexpr GlyphMasks BuildGlyphMasks() {
  GlyphMasks masks;
  for (int bits = 0; bits < 256; ++bits) {
    for (int x = 0; x < kGlyphDots; ++x) masks.rows[bits][x] = (bits & (0x80 >> x)) ? ~Pixel{0} : Pixel{0};
  }
  return masks;
}
constexpr GlyphMasks kGlyphMasks = BuildGlyphMasks();

constexpr bool RepeatsEighthColumn(std::uint8_t ch) { return ch >= 0xC0 && ch <= 0xDF; }

// The 16 text colours as pixels, following the DAC as writes are applied.
struct TextColours {
  std::array<Pixel, text_colour::kCount> pixel{};
  std::array<std::int8_t, kDacEntries> colour_of_entry{};  // -1: no text colour shows it

  explicit TextColours(const Palette& dac) {
    colour_of_entry.fill(-1);
    for (int colour = 0; colour < text_colour::kCount; ++colour) {
      const int entry = TextColourToDacIndex(colour);
      colour_of_entry[entry] = static_cast<std::int8_t>(colour);
      pixel[colour] =
          PackPixel(DacTo8Bit(dac[entry * 3]), DacTo8Bit(dac[entry * 3 + 1]), DacTo8Bit(dac[entry * 3 + 2]));
    }
  }

  void Apply(const DacWrite& write) {
    const int colour = colour_of_entry[write.index];
    if (colour >= 0) pixel[colour] = PackPixel(DacTo8Bit(write.r), DacTo8Bit(write.g), DacTo8Bit(write.b));
  }
};

void DrawCell(std::uint8_t ch, std::uint8_t glyph_bits, Pixel fg, Pixel bg, Pixel* out) {
  const Pixel diff = fg ^ bg;
  const auto& masks = kGlyphMasks.rows[glyph_bits];
  for (int x = 0; x < kGlyphDots; ++x) out[x] = bg ^ (diff & masks[x]);
  out[kGlyphDots] = RepeatsEighthColumn(ch) ? out[kGlyphDots - 1] : bg;
}

void DrawLine(const FrameCapture& frame, const TextColours& colours, const std::optional<CursorSpan>& cursor,
              bool blink_off, int y, Pixel* out) {
  const int row = y / kCellLines;
  const int line = y % kCellLines;
  const std::uint8_t* cells = frame.text.data() + row * kRowBytes;
  for (int column = 0; column < kColumns; ++column, out += kCellWidth) {
    const std::uint8_t ch = cells[column * kCellBytes];
    const std::uint8_t attribute = cells[column * kCellBytes + 1];
    const Pixel fg = colours.pixel[attribute::Foreground(attribute)];
    const Pixel bg = colours.pixel[attribute::Background(attribute)];
    const bool hide_glyph = blink_off && attribute::Blinks(attribute);
    const std::uint8_t bits = hide_glyph ? 0 : frame.font[ch * kCellLines + line];
    DrawCell(ch, bits, fg, bg, out);
    if (cursor && cursor->Covers(row, column, line)) {
      for (int x = 0; x < kCellWidth; ++x) out[x] = fg;
    }
  }
}

// Runs of one line, neighbours joined when they have the same pixel.
class RunBuilder {
 public:
  explicit RunBuilder(PixelRun* runs) : runs_(runs) {}
  void Add(int end, Pixel pixel) {
    if (count_ > 0 && runs_[count_ - 1].rgba == pixel) {
      runs_[count_ - 1].end = static_cast<std::uint16_t>(end);
    } else {
      runs_[count_++] = PixelRun{static_cast<std::uint16_t>(end), pixel};
    }
  }
  int count() const { return count_; }

 private:
  PixelRun* runs_;
  int count_ = 0;
};

// The same pixels as DrawLine, as runs: a blank or solid cell row is one.
int DrawLineRuns(const FrameCapture& frame, const TextColours& colours,
                 const std::optional<CursorSpan>& cursor, bool blink_off, int y, PixelRun* runs) {
  const int row = y / kCellLines;
  const int line = y % kCellLines;
  const std::uint8_t* cells = frame.text.data() + row * kRowBytes;
  RunBuilder out(runs);
  for (int column = 0, x = 0; column < kColumns; ++column, x += kCellWidth) {
    const std::uint8_t ch = cells[column * kCellBytes];
    const std::uint8_t attribute = cells[column * kCellBytes + 1];
    const Pixel fg = colours.pixel[attribute::Foreground(attribute)];
    const Pixel bg = colours.pixel[attribute::Background(attribute)];
    const bool hide_glyph = blink_off && attribute::Blinks(attribute);
    const std::uint8_t bits = hide_glyph ? 0 : frame.font[ch * kCellLines + line];
    if (cursor && cursor->Covers(row, column, line)) {
      out.Add(x + kCellWidth, fg);
    } else if (bits == 0 || fg == bg) {
      out.Add(x + kCellWidth, bg);
    } else {
      // The nine dots, leftmost in the top bit, taken a run of equal dots at a time.
      const unsigned ninth = RepeatsEighthColumn(ch) ? (bits & 1u) : 0u;
      std::uint32_t dots = ((std::uint32_t{bits} << 1) | ninth) << (32 - kCellWidth);
      for (int dot = 0; dot < kCellWidth;) {
        const bool on = (dots >> 31) != 0;
        const int length = std::min(on ? std::countl_one(dots) : std::countl_zero(dots), kCellWidth - dot);
        dot += length;
        out.Add(x + dot, on ? fg : bg);
        dots <<= length;
      }
    }
  }
  return out.count();
}

}  // namespace

std::uint8_t DacTo8Bit(std::uint8_t v6) {
  const int v = v6 & 0x3F;
  return static_cast<std::uint8_t>((v * 255 + 31) / 63);
}

void RenderFrame(const FrameCapture& frame, std::uint8_t* rgba) { RenderLines(frame, LineSet().set(), rgba); }

void RenderLines(const FrameCapture& frame, const LineSet& lines, std::uint8_t* rgba) {
  TextColours colours(frame.dac);
  const std::optional<CursorSpan> cursor = VisibleCursor(frame);
  const bool blink_off = !BlinkingTextShown(frame.number);
  auto next_write = frame.dac_writes.begin();
  Pixel line_pixels[kPictureWidth];
  for (int y = 0; y < kPictureHeight; ++y) {
    for (; next_write != frame.dac_writes.end() && next_write->line <= y; ++next_write) {
      colours.Apply(*next_write);
    }
    if (!lines[static_cast<std::size_t>(y)]) continue;
    DrawLine(frame, colours, cursor, blink_off, y, line_pixels);
    std::memcpy(rgba + static_cast<std::size_t>(y) * kPictureWidth * 4, line_pixels, sizeof line_pixels);
  }
}

void RenderLineRuns(const FrameCapture& frame, const LineSet& lines, const LineRunsFn& each) {
  TextColours colours(frame.dac);
  const std::optional<CursorSpan> cursor = VisibleCursor(frame);
  const bool blink_off = !BlinkingTextShown(frame.number);
  auto next_write = frame.dac_writes.begin();
  PixelRun runs[kPictureWidth];
  for (int y = 0; y < kPictureHeight; ++y) {
    for (; next_write != frame.dac_writes.end() && next_write->line <= y; ++next_write) {
      colours.Apply(*next_write);
    }
    if (!lines[static_cast<std::size_t>(y)]) continue;
    const int count = DrawLineRuns(frame, colours, cursor, blink_off, y, runs);
    each(y, std::span<const PixelRun>(runs, static_cast<std::size_t>(count)));
  }
}

std::vector<std::uint8_t> RenderFrame(const FrameCapture& frame) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kPictureWidth) * kPictureHeight * 4);
  RenderFrame(frame, rgba.data());
  return rgba;
}

}  // namespace zepa
