#pragma once
// Presents frame captures on a terminal: each cell as the Unicode character
// that looks like its glyph in the loaded font, in UTF-8, with its colours
// from the DAC, and the text cursor. Only what changed since the last paint
// is sent, so a still screen costs nothing.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/terminal/glyph_characters.h"
#include "host/terminal/glyph_names.h"
#include "host/terminal/terminal_layout.h"
#include "platform/frame.h"

namespace zepa {

enum class ColourDepth { kTrueColour, kXterm256 };

// 24-bit colour when COLORTERM says the terminal has it, else the xterm 256.
ColourDepth ColourDepthOf(const char* colorterm);

// The index of the xterm 256-colour entry (cube 16-231 or grey ramp
// 232-255; the themeable first 16 are never chosen) nearest to r, g, b.
std::uint8_t NearestXterm256(std::uint8_t r, std::uint8_t g, std::uint8_t b);

// A colour as the painter sends it: 0xRRGGBB, or an xterm index.
using TerminalColour = std::uint32_t;

struct TerminalCell {
  char32_t glyph = U' ';
  TerminalColour fg = 0, bg = 0;
  bool operator==(const TerminalCell&) const = default;
  // A blank shows no foreground and a full block no background: those
  // colours need not be sent, which keeps fades and raster bands cheap.
  bool ShowsForeground() const { return glyph != U' '; }
  bool ShowsBackground() const { return glyph != U'\u2588'; }
  // Whether the terminal shows the two cells the same.
  bool LooksLike(const TerminalCell& other) const {
    return glyph == other.glyph && (!ShowsForeground() || fg == other.fg) &&
           (!ShowsBackground() || bg == other.bg);
  }
};

enum class CursorShape { kUnderline, kBlock };

struct TerminalCursor {
  bool visible = false;
  int row = 0, column = 0;  // 0-based
  CursorShape shape = CursorShape::kUnderline;
  bool operator==(const TerminalCursor&) const = default;
};

// What the terminal should show for one frame.
struct TerminalPicture {
  std::array<TerminalCell, kColumns * kRows> cells{};
  TerminalCursor cursor;
};

// Each row takes its colours from the DAC as it stood at the row's middle
// scan line, so a raster band rewriting an entry line by line shows as a
// band of row colours. Blinking text loses its foreground in the
// blink's off phase. Each code shows as `characters` (of the frame's font) says.
TerminalPicture PictureOfFrame(const FrameCapture& frame, ColourDepth depth,
                               const GlyphCharacters& characters);

class ScreenPainter {
 public:
  explicit ScreenPainter(ColourDepth depth) : depth_(depth) {}

  // The terminal's contents are unknown (first frame, resize, a message
  // drawn over the screen): the next Paint clears it and draws everything.
  void Invalidate() { valid_ = false; }
  // Where the picture's top left cell is in the terminal; redraws it there.
  void SetOrigin(TerminalPosition origin) {
    origin_ = origin;
    Invalidate();
  }
  // The cursor as the last paint left it, in the picture's cells.
  const TerminalCursor& ShownCursor() const { return shown_.cursor; }
  // Appends to `out` what brings the terminal to `frame`.
  void Paint(const FrameCapture& frame, std::string& out);

 private:
  struct Position {
    int row = -1, column = -1;  // -1: unknown
    bool operator==(const Position&) const = default;
  };
  void PaintRow(const TerminalPicture& picture, int row, bool all, std::string& out);
  void PaintCursor(const TerminalCursor& cursor, std::string& out);
  void MoveTo(int row, int column, std::string& out);
  void SetPen(const TerminalCell& cell, std::string& out);
  void PutCell(const TerminalCell& cell, int row, int column, std::string& out);
  void AppendColour(bool foreground, TerminalColour colour, std::string& out) const;

  ColourDepth depth_;
  TerminalPosition origin_;
  FontCharacterCache characters_{NamedGlyphsOfThePack()};
  bool valid_ = false;
  FrameCapture last_frame_;  // what shown_ was made from
  TerminalPicture shown_{};
  Position at_;
  bool pen_fg_known_ = false, pen_bg_known_ = false;
  TerminalColour pen_fg_ = 0, pen_bg_ = 0;
  bool PenDraws(const TerminalCell& cell) const;
  bool cursor_shown_ = false;
  bool shape_known_ = false;
  CursorShape shape_ = CursorShape::kUnderline;
};

// Plain colours, the cursor hidden, everything cleared: where a whole
// picture or message is drawn afresh.
inline constexpr std::string_view kClearScreen = "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";

// Puts the terminal's colours and cursor back as they were found, leaving
// the last screen in place, with the cursor moved to `at` when given.
std::string LeaveSequence(std::optional<TerminalPosition> at = std::nullopt);

}  // namespace zepa
