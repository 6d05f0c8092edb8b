#include "platform/renderer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "platform/dac_walker.h"

namespace zepa {
namespace {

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
  // Holds one colour per entry, so TextColourToDacIndex has to give each colour an entry of its
  // own for Apply to reach them all.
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

// One cell on one scan line, as the attribute controller hands it on: the
// glyph's dots (none while blinking text is off), its two colours, and
// whether the cursor covers it.
struct CellDots {
  std::uint8_t ch;
  std::uint8_t bits;
  Pixel fg, bg;
  bool cursor;
};

// The cells of one scan line, decoded one at a time.
class LineCells {
 public:
  LineCells(const FrameCapture& frame, const TextColours& colours, const std::optional<CursorSpan>& cursor,
            bool blink_off, int y)
      : cells_(frame.text.data() + (y / kCellLines) * kRowBytes),
        glyph_lines_(frame.font.data() + y % kCellLines),
        pixel_(colours.pixel.data()),
        cursor_column_(
            cursor && cursor->Covers(y / kCellLines, cursor->column, y % kCellLines) ? cursor->column : -1),
        blink_off_(blink_off) {}

  CellDots Cell(int column) const {
    const std::uint8_t ch = cells_[column * kCellBytes];
    const std::uint8_t attribute = cells_[column * kCellBytes + 1];
    const bool hide_glyph = blink_off_ && attribute::Blinks(attribute);
    return CellDots{ch, hide_glyph ? std::uint8_t{0} : glyph_lines_[ch * kCellLines],
                    pixel_[attribute::Foreground(attribute)], pixel_[attribute::Background(attribute)],
                    column == cursor_column_};
  }

 private:
  const std::uint8_t* cells_;
  const std::uint8_t* glyph_lines_;  // line y % 16 of glyph 0
  const Pixel* pixel_;
  int cursor_column_;  // -1 when the cursor is not on this line
  bool blink_off_;
};

// A frame's lines, top to bottom, each with the text colours as it began.
class FrameLines {
 public:
  explicit FrameLines(const FrameCapture& frame)
      : frame_(frame),
        dac_(frame),
        colours_(frame.dac),
        cursor_(VisibleCursor(frame)),
        blink_off_(!BlinkingTextShown(frame.number)) {}

  // Calls visit(cells, y) for each line y of `lines`; the DAC writes of the
  // lines before are applied, whether those lines are drawn or not.
  template <class Visit>
  void ForEach(const LineSet& lines, Visit&& visit) {
    for (int y = 0; y < kPictureHeight; ++y) {
      dac_.AdvanceTo(y, [this](const DacWrite& w) { colours_.Apply(w); });
      if (lines[static_cast<std::size_t>(y)]) visit(LineCells(frame_, colours_, cursor_, blink_off_, y), y);
    }
  }

 private:
  const FrameCapture& frame_;
  DacWalker dac_;
  TextColours colours_;
  std::optional<CursorSpan> cursor_;
  bool blink_off_;
};

void DrawCell(const CellDots& c, Pixel* out) {
  const Pixel diff = c.fg ^ c.bg;
  const auto& masks = kGlyphMasks.rows[c.bits];
  for (int x = 0; x < kGlyphDots; ++x) out[x] = c.bg ^ (diff & masks[x]);
  out[kGlyphDots] = RepeatsEighthColumn(c.ch) ? out[kGlyphDots - 1] : c.bg;
  if (c.cursor) std::fill_n(out, kCellWidth, c.fg);
}

void DrawLine(const LineCells& cells, Pixel* out) {
  for (int column = 0; column < kColumns; ++column, out += kCellWidth) DrawCell(cells.Cell(column), out);
}

// Runs of one line, neighbours joined when they have the same pixel.
class RunBuilder {
 public:
  explicit RunBuilder(PixelRun* runs) : runs_(runs) {}
  // Ends must come in ascending order; a run starts where the one before it ends, so extending it
  // only moves its end.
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

// The same pixels as DrawCell, as runs: a blank or solid cell is one.
void AddCellRuns(const CellDots& c, int x, RunBuilder& out) {
  if (c.cursor) {
    out.Add(x + kCellWidth, c.fg);
  } else if (c.bits == 0 || c.fg == c.bg) {
    out.Add(x + kCellWidth, c.bg);
  } else {
    // The nine dots, leftmost in the top bit, taken a run of equal dots at a time.
    const unsigned ninth = RepeatsEighthColumn(c.ch) ? (c.bits & 1u) : 0u;
    std::uint32_t dots = ((std::uint32_t{c.bits} << 1) | ninth) << (32 - kCellWidth);
    for (int dot = 0; dot < kCellWidth;) {
      const bool on = (dots >> 31) != 0;
      const int length = std::min(on ? std::countl_one(dots) : std::countl_zero(dots), kCellWidth - dot);
      dot += length;
      out.Add(x + dot, on ? c.fg : c.bg);
      dots <<= length;
    }
  }
}

int DrawLineRuns(const LineCells& cells, PixelRun* runs) {
  RunBuilder out(runs);
  for (int column = 0; column < kColumns; ++column) AddCellRuns(cells.Cell(column), column * kCellWidth, out);
  return out.count();
}

}  // namespace

std::uint8_t DacTo8Bit(std::uint8_t v6) {
  const int v = v6 & 0x3F;
  // Adding 31 before dividing by 63 rounds to the nearest value: 32 gives 8191 / 63 = 130, and 63
  // gives 255.
  return static_cast<std::uint8_t>((v * 255 + 31) / 63);
}

void RenderFrame(const FrameCapture& frame, std::uint8_t* rgba) { RenderLines(frame, LineSet().set(), rgba); }

void RenderLines(const FrameCapture& frame, const LineSet& lines, std::uint8_t* rgba) {
  FrameLines frame_lines(frame);
  Pixel line_pixels[kPictureWidth];
  frame_lines.ForEach(lines, [&](const LineCells& cells, int y) {
    DrawLine(cells, line_pixels);
    std::memcpy(rgba + static_cast<std::size_t>(y) * kPictureWidth * 4, line_pixels, sizeof line_pixels);
  });
}

void RenderLineRuns(const FrameCapture& frame, const LineSet& lines, const LineRunsFn& each) {
  FrameLines frame_lines(frame);
  PixelRun runs[kPictureWidth];
  frame_lines.ForEach(lines, [&](const LineCells& cells, int y) {
    const int count = DrawLineRuns(cells, runs);
    each(y, std::span<const PixelRun>(runs, static_cast<std::size_t>(count)));
  });
}

std::vector<std::uint8_t> RenderFrame(const FrameCapture& frame) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kPictureWidth) * kPictureHeight * 4);
  RenderFrame(frame, rgba.data());
  return rgba;
}

}  // namespace zepa
