/*
 * Works out the positions and wrapped text for fitting the fixed-size picture into a terminal,
 * from the arguments alone and with no state kept.
 */
#include "host/terminal/terminal_layout.h"

#include <algorithm>
#include <string_view>

namespace zepa {

PicturePlace PicturePlaceOf(const char* align) {
  return std::string_view(align ? align : "") == "top-left" ? PicturePlace::kTopLeft : PicturePlace::kCentred;
}

TerminalPosition PictureOrigin(TerminalSize size, PicturePlace place) {
  if (place == PicturePlace::kTopLeft) return {};
  // A terminal of 100x30 puts the corner at row 2, column 10; an odd spare row or column falls
  // below or to the right.
  return TerminalPosition{std::max(0, (size.rows - kRows) / 2), std::max(0, (size.columns - kColumns) / 2)};
}

std::vector<std::string> WrapToWidth(const std::string& text, TerminalSize size) {
  std::vector<std::string> lines;
  const std::size_t width = static_cast<std::size_t>(std::max(1, size.columns));
  std::string_view rest = text;
  while (!rest.empty() && static_cast<int>(lines.size()) < size.rows) {
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    if (rest.empty()) break;
    std::size_t cut = rest.size();
    if (cut > width) {
      // The search includes the position just past the width, so a word that exactly fills the
      // line stays whole: "hello world" at width 5 is cut at 5, giving "hello".
      const std::size_t space = rest.rfind(' ', width);
      cut = space == std::string_view::npos || space == 0 ? width : space;
    }
    std::string_view line = rest.substr(0, cut);
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    lines.emplace_back(line);
    rest.remove_prefix(cut);
  }
  return lines;
}

TerminalPosition LeavePosition(TerminalSize size, TerminalPosition origin,
                               std::optional<TerminalPosition> cursor) {
  // With 30 rows and the origin on row 2, row 27 is free below the picture.
  if (origin.row + kRows < size.rows) return TerminalPosition{origin.row + kRows, 0};
  if (cursor) return TerminalPosition{origin.row + cursor->row, origin.column + cursor->column};
  return TerminalPosition{origin.row + kRows - 1, 0};
}

}  // namespace zepa
