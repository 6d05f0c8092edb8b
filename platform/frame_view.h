#pragma once
// What a captured frame shows, worked out once for every host that presents
// frames: the cursor, the blink phases, the text colours, and what differs
// between two frames, as a whole and line by line.
#include <bitset>
#include <cstdint>
#include <optional>

#include "platform/attribute.h"
#include "platform/frame.h"

namespace zepa {

// Both blinks count frames: the cursor shows for 8 and hides for 8,
// blinking text (attribute::Blinks) shows for 16 and hides for 16.
bool CursorBlinkShown(std::uint64_t frame_number);
bool BlinkingTextShown(std::uint64_t frame_number);
bool AnythingBlinks(const ScreenImage& text);

// The DAC entry that shows text colour 0-15 under the attribute palette that
// mode 3 leaves: 0-5 and 7 themselves, 6 entry 20 (brown), 8-15 entries 56-63.
std::uint8_t TextColourToDacIndex(int colour);

// The scan lines the cursor covers in its cell.
struct CursorSpan {
  int row = 0, column = 0;            // 0-based cell
  int first_line = 0, last_line = 0;  // 0..15, first <= last
  bool operator==(const CursorSpan&) const = default;
  bool Covers(int cell_row, int cell_column, int line) const {
    return cell_row == row && cell_column == column && line >= first_line && line <= last_line;
  }
};

struct CursorView {
  // The CRT controller has the cursor on: its off bit clear and its first
  // scan line not after its last.
  bool enabled = false;
  // Where the location registers put it, 0-based; it may lie past the screen.
  int row = 0, column = 0;
  int first_line = 0, last_line = 0;  // as the registers give them, 0..31
  // The cells and lines it covers when it is enabled, on the screen and
  // starts inside its cell; the picture shows it there in its blink's on phase.
  std::optional<CursorSpan> drawn;
};
CursorView CursorOf(std::uint8_t start_register, std::uint8_t end_register, std::uint16_t offset);
CursorView CursorOf(const FrameCapture& frame);
// The cursor as this frame's picture shows it: drawn, and in its on phase.
std::optional<CursorSpan> VisibleCursor(const FrameCapture& frame);

// What differs between two frames, by kind of state.
struct FrameDifference {
  bool text = false;          // characters or attributes
  bool font = false;          // glyph rows
  bool palette = false;       // the DAC at the frame's start, or its writes during the frame
  bool cursor = false;        // whether and where the cursor is drawn, its scan lines
  bool cursor_phase = false;  // the same cursor drawn in both, in different blink phases
  bool blink_phase = false;   // the text blink phase, where something blinks in either frame
  bool Any() const { return text || font || palette || cursor || cursor_phase || blink_phase; }
};
FrameDifference Difference(const FrameCapture& a, const FrameCapture& b);

// True when the two frames make the same picture: nothing that shows differs.
bool SamePicture(const FrameCapture& a, const FrameCapture& b);

// How many frames after `shown` its picture changes by itself, the screen
// left as it is (the next blink of the cursor or of blinking text), looking
// at most `horizon` frames ahead.
std::optional<std::uint64_t> FramesUntilBlink(const FrameCapture& shown, std::uint64_t horizon);

// The displayed lines (0..399) whose pixels may differ between the two
// frames: the line's text row, its glyph rows, the text colours at its start
// (the frame's DAC with the writes up to it), the cursor's lines and the
// lines of blinking cells when the phase changed.
using LineSet = std::bitset<kDisplayedLines>;
LineSet ChangedLines(const FrameCapture& a, const FrameCapture& b);

}  // namespace zepa
