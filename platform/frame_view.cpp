/*
 * Works out what a captured frame shows and how two captures differ, keeping no state between
 * calls. Blink phases come from the frame number alone, and the cursor's place and shape from the
 * CRTC values stored in the capture. Difference names the reasons two frames differ, while
 * ChangedLines finds the scan lines affected, replaying both frames' DAC writes down the screen.
 * FramesUntilBlink runs the same comparison against copies of a frame moved ahead in time.
 */
#include "platform/frame_view.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/crtc.h"
#include "platform/dac_walker.h"

namespace zepa {

namespace {

constexpr std::uint64_t kCursorBlinkFrames = 8;
constexpr std::uint64_t kTextBlinkFrames = 16;

// Starts in the on phase at frame 0: with a period of 8, frames 0-7 are on, 8-15 off, and 16 is on
// again.
bool OnPhase(std::uint64_t frame_number, std::uint64_t frames) { return (frame_number / frames) % 2 == 0; }

bool SameWrite(const DacWrite& x, const DacWrite& y) {
  return x.line == y.line && x.index == y.index && x.r == y.r && x.g == y.g && x.b == y.b;
}

bool SameWrites(const FrameCapture& a, const FrameCapture& b) {
  // The order of the writes counts, and lists of different lengths are unequal.
  return std::equal(a.dac_writes.begin(), a.dac_writes.end(), b.dac_writes.begin(), b.dac_writes.end(),
                    SameWrite);
}

bool RowBlinks(const ScreenImage& text, int row) {
  for (int column = 0; column < kColumns; ++column) {
    if (attribute::Blinks(text[row * kRowBytes + column * kCellBytes + 1])) return true;
  }
  return false;
}

// Whether the 16 text colours are the same in both DACs.
bool SameTextColours(const Palette& a, const Palette& b) {
  for (int colour = 0; colour < text_colour::kCount; ++colour) {
    const int entry = TextColourToDacIndex(colour) * 3;
    if (std::memcmp(&a[entry], &b[entry], 3) != 0) return false;
  }
  return true;
}

void MarkCursor(const std::optional<CursorSpan>& span, LineSet& lines) {
  // The span's lines count from the top of its cell, so the row's first scan line is added to
  // each.
  if (!span) return;
  for (int line = span->first_line; line <= span->last_line; ++line) lines.set(span->row * kCellLines + line);
}

void MarkRow(int row, LineSet& lines) {
  for (int line = 0; line < kCellLines; ++line) lines.set(row * kCellLines + line);
}

}  // namespace

bool CursorBlinkShown(std::uint64_t frame_number) { return OnPhase(frame_number, kCursorBlinkFrames); }

bool BlinkingTextShown(std::uint64_t frame_number) { return OnPhase(frame_number, kTextBlinkFrames); }

bool AnythingBlinks(const ScreenImage& text) {
  for (std::size_t i = 1; i < text.size(); i += kCellBytes) {
    if (attribute::Blinks(text[i])) return true;
  }
  return false;
}

// The 16 text colours do not sit side by side in the DAC: brown is entry 20 and the bright half
// ends at 63 (white, 15: 56 + 15 - 8).
std::uint8_t TextColourToDacIndex(int colour) {
  colour &= attribute::kForegroundBits;
  if (colour == text_colour::kBrown) return 20;
  if (colour >= text_colour::kDarkGrey)
    return static_cast<std::uint8_t>(56 + colour - text_colour::kDarkGrey);
  return static_cast<std::uint8_t>(colour);
}

CursorView CursorOf(std::uint8_t start_register, std::uint8_t end_register, std::uint16_t offset) {
  CursorView view;
  view.first_line = start_register & crtc::kScanLineMask;
  view.last_line = end_register & crtc::kScanLineMask;
  view.enabled = (start_register & crtc::kCursorOffBit) == 0 && view.first_line <= view.last_line;
  view.row = offset / kColumns;
  view.column = offset % kColumns;
  // A cursor can be enabled yet not drawn, when its offset lies past the last cell or it starts
  // below the cell. An end line past the cell is cut to the cell's last line.
  if (view.enabled && offset < kColumns * kRows && view.first_line < kCellLines) {
    view.drawn = CursorSpan{view.row, view.column, view.first_line, std::min(view.last_line, kCellLines - 1)};
  }
  return view;
}

CursorView CursorOf(const FrameCapture& frame) {
  return CursorOf(frame.cursor_start, frame.cursor_end, frame.cursor_offset);
}

std::optional<CursorSpan> VisibleCursor(const FrameCapture& frame) {
  if (!CursorBlinkShown(frame.number)) return std::nullopt;
  return CursorOf(frame).drawn;
}

FrameDifference Difference(const FrameCapture& a, const FrameCapture& b) {
  FrameDifference d;
  d.text = a.text != b.text;
  d.font = a.font != b.font;
  // Stricter than ChangedLines: a change to any DAC entry counts here, even one no text colour
  // uses.
  d.palette = a.dac != b.dac || !SameWrites(a, b);
  const std::optional<CursorSpan> cursor_a = CursorOf(a).drawn, cursor_b = CursorOf(b).drawn;
  d.cursor = cursor_a != cursor_b;
  // Reported only for an unchanged, drawn cursor; a moved or reshaped one is already covered by
  // d.cursor.
  d.cursor_phase = !d.cursor && cursor_a && CursorBlinkShown(a.number) != CursorBlinkShown(b.number);
  d.blink_phase = BlinkingTextShown(a.number) != BlinkingTextShown(b.number) &&
                  (AnythingBlinks(a.text) || AnythingBlinks(b.text));
  return d;
}

bool SamePicture(const FrameCapture& a, const FrameCapture& b) { return !Difference(a, b).Any(); }

LineSet ChangedLines(const FrameCapture& a, const FrameCapture& b) {
  LineSet lines;
  const bool same_font = a.font == b.font;
  const bool blink_flips = BlinkingTextShown(a.number) != BlinkingTextShown(b.number);
  for (int row = 0; row < kRows; ++row) {
    const std::uint8_t* cells_a = a.text.data() + row * kRowBytes;
    const std::uint8_t* cells_b = b.text.data() + row * kRowBytes;
    // Looking at a's row alone is enough, since the blink test is reached only when both rows hold
    // the same bytes.
    if (std::memcmp(cells_a, cells_b, kRowBytes) != 0 || (blink_flips && RowBlinks(a.text, row))) {
      MarkRow(row, lines);
      continue;
    }
    if (same_font) continue;
    for (int line = 0; line < kCellLines; ++line) {
      for (int column = 0; column < kColumns; ++column) {
        const int glyph_row = cells_a[column * kCellBytes] * kCellLines + line;
        if (a.font[glyph_row] != b.font[glyph_row]) {
          lines.set(row * kCellLines + line);
          break;
        }
      }
    }
  }
  DacWalker dac_a(a), dac_b(b);
  bool same_colours = SameTextColours(dac_a.Dac(), dac_b.Dac());
  for (int line = 0; line < kDisplayedLines; ++line) {
    // Both walkers must advance on every line, so the calls stay outside the || below, which would
    // skip the second. Between writes the last result still holds.
    const bool moved_a = dac_a.AdvanceTo(line);
    const bool moved_b = dac_b.AdvanceTo(line);
    if (moved_a || moved_b) same_colours = SameTextColours(dac_a.Dac(), dac_b.Dac());
    if (!same_colours) lines.set(line);
  }
  const std::optional<CursorSpan> cursor_a = VisibleCursor(a), cursor_b = VisibleCursor(b);
  if (cursor_a != cursor_b) {
    // The old place needs redrawing as well as the new one; on a blink flip just one of the two is
    // present.
    MarkCursor(cursor_a, lines);
    MarkCursor(cursor_b, lines);
  }
  return lines;
}

std::optional<std::uint64_t> FramesUntilBlink(const FrameCapture& shown, std::uint64_t horizon) {
  FrameCapture later = shown;
  for (std::uint64_t ahead = 1; ahead <= horizon; ++ahead) {
    // Only number and start change, so any difference found is a blink phase. From frame 5 a drawn
    // cursor gives 3 (frame 8); blinking text without a cursor gives 11 (frame 16).
    later.number = shown.number + ahead;
    later.start = shown.start + static_cast<Dots>(ahead) * kDotsPerFrame;
    if (!SamePicture(shown, later)) return ahead;
  }
  return std::nullopt;
}

}  // namespace zepa
