#pragma once
// Where the 80x25 picture sits in a terminal of any size, what the terminal
// shows while it is too small, and where the terminal's cursor is left
// when the program ends, so that the shell's prompt comes below the last
// screen without scrolling it away.
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"

namespace zepa {

struct TerminalSize {
  int columns = kColumns, rows = kRows;
  bool Fits() const { return columns >= kColumns && rows >= kRows; }
};

// 0-based, in the terminal.
struct TerminalPosition {
  int row = 0, column = 0;
  bool operator==(const TerminalPosition&) const = default;
};

enum class PicturePlace { kCentred, kTopLeft };

// ZEPA_ALIGN=top-left keeps the picture in the corner; anything else centres it.
PicturePlace PicturePlaceOf(const char* align);

// The terminal cell of the picture's top left corner.
TerminalPosition PictureOrigin(TerminalSize size, PicturePlace place);

// The text, wrapped at spaces to the terminal's width (a word longer than
// the width is cut), as many lines as the terminal has rows.
std::vector<std::string> WrapToWidth(const std::string& text, TerminalSize size);

// The cursor's place when the program has ended: on the row below the
// picture when the terminal has one; else where the program's cursor is,
// when it shows one; else at the start of the picture's last row.
// `cursor` is in the picture's cells.
TerminalPosition LeavePosition(TerminalSize size, TerminalPosition origin,
                               std::optional<TerminalPosition> cursor);

}  // namespace zepa
