#include "host/terminal/screen_painter.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/cp437.h"
#include "platform/dac_walker.h"
#include "platform/frame_view.h"
#include "platform/renderer.h"

namespace zepa {

namespace {

// A cursor starting this low in the cell is drawn as an underline.
constexpr int kUnderlineFromLine = 8;
// Unchanged cells this close before a changed one are written again rather
// than jumped over: cheaper than a cursor move.
constexpr int kWriteThroughCells = 3;

constexpr std::array<int, 6> kCubeLevels{0, 95, 135, 175, 215, 255};

int NearestCubeStep(int v) {
  int best = 0;
  for (int i = 1; i < 6; ++i) {
    if (std::abs(kCubeLevels[i] - v) < std::abs(kCubeLevels[best] - v)) best = i;
  }
  return best;
}

int DistanceSquared(int r1, int g1, int b1, int r2, int g2, int b2) {
  return (r1 - r2) * (r1 - r2) + (g1 - g2) * (g1 - g2) + (b1 - b2) * (b1 - b2);
}

TerminalColour ColourOf(const Palette& dac, int text_colour, ColourDepth depth) {
  const int entry = TextColourToDacIndex(text_colour) * 3;
  const std::uint8_t r = DacTo8Bit(dac[entry]), g = DacTo8Bit(dac[entry + 1]), b = DacTo8Bit(dac[entry + 2]);
  if (depth == ColourDepth::kXterm256) return NearestXterm256(r, g, b);
  return (TerminalColour{r} << 16) | (TerminalColour{g} << 8) | b;
}

// The terminal blinks its cursor itself: only where the frame draws it counts.
TerminalCursor TerminalCursorOf(const FrameCapture& frame) {
  const std::optional<CursorSpan> drawn = CursorOf(frame).drawn;
  if (!drawn) return TerminalCursor{};
  TerminalCursor cursor;
  cursor.visible = true;
  cursor.row = drawn->row;
  cursor.column = drawn->column;
  cursor.shape = drawn->first_line >= kUnderlineFromLine ? CursorShape::kUnderline : CursorShape::kBlock;
  return cursor;
}

void AppendNumber(int n, std::string& out) { out += std::to_string(n); }

// Whether the terminal shows two frames alike; cheaper than building the
// picture. The terminal blinks its cursor itself.
bool SameTerminalPicture(const FrameCapture& a, const FrameCapture& b) {
  const FrameDifference d = Difference(a, b);
  return !(d.text || d.font || d.palette || d.cursor || d.blink_phase);
}

// Whether `frame` can only show as `shown` does: nothing was written to the
// machine's video state since, and no blinking text changed its phase. This
// spares comparing whole frames at a still screen. A snapshot taken between
// frames (the last screen) carries no version of its own and says it changed.
bool NothingWrittenSince(const FrameCapture& frame, const FrameCapture& shown) {
  if (frame.picture_changed || frame.picture_version != shown.picture_version) return false;
  return BlinkingTextShown(frame.number) == BlinkingTextShown(shown.number) || !AnythingBlinks(frame.text);
}

}  // namespace

ColourDepth ColourDepthOf(const char* colorterm) {
  const std::string_view value = colorterm ? colorterm : "";
  return (value == "truecolor" || value == "24bit") ? ColourDepth::kTrueColour : ColourDepth::kXterm256;
}

std::uint8_t NearestXterm256(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  const int ri = NearestCubeStep(r), gi = NearestCubeStep(g), bi = NearestCubeStep(b);
  const int cube = 16 + 36 * ri + 6 * gi + bi;
  const int cube_distance = DistanceSquared(r, g, b, kCubeLevels[ri], kCubeLevels[gi], kCubeLevels[bi]);
  int best_grey = 0, grey_distance = INT32_MAX;
  for (int i = 0; i < 24; ++i) {
    const int level = 8 + 10 * i;
    const int d = DistanceSquared(r, g, b, level, level, level);
    if (d < grey_distance) grey_distance = d, best_grey = i;
  }
  return static_cast<std::uint8_t>(grey_distance < cube_distance ? 232 + best_grey : cube);
}

TerminalPicture PictureOfFrame(const FrameCapture& frame, ColourDepth depth,
                               const GlyphCharacters& characters) {
  TerminalPicture picture;
  DacWalker dac(frame);
  const bool blink_hidden = !BlinkingTextShown(frame.number);
  std::array<TerminalColour, text_colour::kCount> colours;
  for (int row = 0; row < kRows; ++row) {
    const int middle_line = row * kCellLines + kCellLines / 2;
    if (dac.AdvanceTo(middle_line) || row == 0) {
      for (int c = 0; c < text_colour::kCount; ++c) colours[c] = ColourOf(dac.Dac(), c, depth);
    }
    for (int column = 0; column < kColumns; ++column) {
      const int cell = row * kColumns + column;
      const std::uint8_t attr = frame.text[cell * kCellBytes + 1];
      TerminalCell& look = picture.cells[cell];
      look.glyph = characters[frame.text[cell * kCellBytes]];
      look.bg = colours[attribute::Background(attr)];
      look.fg = attribute::Blinks(attr) && blink_hidden ? look.bg : colours[attribute::Foreground(attr)];
    }
  }
  picture.cursor = TerminalCursorOf(frame);
  return picture;
}

void ScreenPainter::Paint(const FrameCapture& frame, std::string& out) {
  // A still screen is the common case (menus, pages waiting for a key).
  if (valid_ && NothingWrittenSince(frame, last_frame_)) return;
  if (valid_ && SameTerminalPicture(frame, last_frame_)) {
    last_frame_.number = frame.number;
    last_frame_.picture_version = frame.picture_version;
    return;
  }
  last_frame_.number = frame.number;
  last_frame_.picture_version = frame.picture_version;
  last_frame_.text = frame.text;
  last_frame_.font = frame.font;
  last_frame_.dac = frame.dac;
  last_frame_.dac_writes.assign(frame.dac_writes.begin(), frame.dac_writes.end());
  last_frame_.cursor_start = frame.cursor_start;
  last_frame_.cursor_end = frame.cursor_end;
  last_frame_.cursor_offset = frame.cursor_offset;
  const TerminalPicture picture = PictureOfFrame(frame, depth_, characters_.For(frame.font));
  const bool all = !valid_;
  if (all) {
    out += kClearScreen;
    // The clear leaves the terminal's cursor in its own corner, the picture's only at origin 0,0.
    at_ = origin_ == TerminalPosition{} ? Position{0, 0} : Position{};
    pen_fg_known_ = pen_bg_known_ = false;
    cursor_shown_ = false;
    shape_known_ = false;
    valid_ = true;
  }
  for (int row = 0; row < kRows; ++row) PaintRow(picture, row, all, out);
  shown_.cells = picture.cells;
  shown_.cursor = picture.cursor;
  PaintCursor(picture.cursor, out);
}

void ScreenPainter::PaintRow(const TerminalPicture& picture, int row, bool all, std::string& out) {
  const TerminalCell* want = &picture.cells[row * kColumns];
  const TerminalCell* have = &shown_.cells[row * kColumns];
  auto changed = [&](int column) { return all || !want[column].LooksLike(have[column]); };
  for (int column = 0; column < kColumns; ++column) {
    if (changed(column)) {
      PutCell(want[column], row, column, out);
      continue;
    }
    // Write through a short stretch of unchanged cells in the current pen
    // when a changed cell follows and the cursor is already here.
    if (!(at_ == Position{row, column})) continue;
    int end = column;
    while (end < kColumns && end - column < kWriteThroughCells && !changed(end) && PenDraws(want[end])) ++end;
    if (end < kColumns && end > column && changed(end)) {
      for (; column < end; ++column) PutCell(want[column], row, column, out);
      --column;
    }
  }
}

void ScreenPainter::PutCell(const TerminalCell& cell, int row, int column, std::string& out) {
  MoveTo(row, column, out);
  SetPen(cell, out);
  AppendUtf8(out, cell.glyph);
  // After the last column the terminal holds its cursor there until the next
  // character wraps it: its place is better taken as unknown.
  at_ = column + 1 < kColumns ? Position{row, column + 1} : Position{};
}

void ScreenPainter::MoveTo(int row, int column, std::string& out) {
  if (at_ == Position{row, column}) return;
  out += "\x1b[";
  AppendNumber(origin_.row + row + 1, out);
  out += ';';
  AppendNumber(origin_.column + column + 1, out);
  out += 'H';
  at_ = Position{row, column};
}

bool ScreenPainter::PenDraws(const TerminalCell& cell) const {
  return (!cell.ShowsForeground() || (pen_fg_known_ && pen_fg_ == cell.fg)) &&
         (!cell.ShowsBackground() || (pen_bg_known_ && pen_bg_ == cell.bg));
}

void ScreenPainter::SetPen(const TerminalCell& cell, std::string& out) {
  const bool fg = cell.ShowsForeground() && (!pen_fg_known_ || cell.fg != pen_fg_);
  const bool bg = cell.ShowsBackground() && (!pen_bg_known_ || cell.bg != pen_bg_);
  if (!fg && !bg) return;
  out += "\x1b[";
  if (fg) AppendColour(true, cell.fg, out);
  if (fg && bg) out += ';';
  if (bg) AppendColour(false, cell.bg, out);
  out += 'm';
  if (fg) pen_fg_known_ = true, pen_fg_ = cell.fg;
  if (bg) pen_bg_known_ = true, pen_bg_ = cell.bg;
}

void ScreenPainter::AppendColour(bool foreground, TerminalColour colour, std::string& out) const {
  out += foreground ? "38;" : "48;";
  if (depth_ == ColourDepth::kXterm256) {
    out += "5;";
    AppendNumber(static_cast<int>(colour), out);
    return;
  }
  out += "2;";
  AppendNumber(static_cast<int>(colour >> 16), out);
  out += ';';
  AppendNumber(static_cast<int>((colour >> 8) & 0xFF), out);
  out += ';';
  AppendNumber(static_cast<int>(colour & 0xFF), out);
}

void ScreenPainter::PaintCursor(const TerminalCursor& cursor, std::string& out) {
  if (!cursor.visible) {
    if (cursor_shown_) out += "\x1b[?25l";
    cursor_shown_ = false;
    return;
  }
  if (!shape_known_ || shape_ != cursor.shape) {
    // DECSCUSR: 1 blinking block, 3 blinking underline; the terminal blinks it.
    out += cursor.shape == CursorShape::kBlock ? "\x1b[1 q" : "\x1b[3 q";
    shape_known_ = true;
    shape_ = cursor.shape;
  }
  MoveTo(cursor.row, cursor.column, out);
  if (!cursor_shown_) out += "\x1b[?25h";
  cursor_shown_ = true;
}

std::string LeaveSequence(std::optional<TerminalPosition> at) {
  std::string out = "\x1b[0m\x1b[0 q\x1b[?25h";
  if (at) {
    out += "\x1b[";
    AppendNumber(at->row + 1, out);
    out += ';';
    AppendNumber(at->column + 1, out);
    out += 'H';
  }
  return out;
}

}  // namespace zepa
