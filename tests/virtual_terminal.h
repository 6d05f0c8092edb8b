// Just enough of an xterm to replay what the terminal host sends and look
// at the result: CUP, SGR (0, 38/48 in 2 and 5 forms), ED 2, cursor
// visibility and shape, CR, LF, BEL, UTF-8 text with autowrap. Anything
// else is recorded in `unknown`.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "host/terminal/screen_painter.h"

namespace zepa::test {

// Replay feeds the bytes to Step, which changes the grid, cursor and colours at once and returns
// the index after what it used up. This state carries over between Replay calls but a half-read
// sequence does not, so each string must hold whole sequences and characters.
class VirtualTerminal {
 public:
  // Lies outside both palette indices and 24-bit RGB values, so a cell in the default colour can
  // be told from one that was given a colour.
  static constexpr TerminalColour kDefault = 0xFFFFFFFF;
  struct Cell {
    char32_t glyph = U' ';
    TerminalColour fg = kDefault, bg = kDefault;
  };

  explicit VirtualTerminal(int width = kColumns, int height = kRows)
      : width(width), height(height), cells(static_cast<std::size_t>(width * height)) {}

  int width, height;
  std::vector<Cell> cells;
  int row = 0, column = 0;
  // Set when a glyph fills the last column: the cursor stays there and the wrap waits for the next
  // glyph, so the bottom right cell can be filled without scrolling.
  bool wrap_pending = false;
  bool cursor_visible = true;
  int cursor_style = 0;
  TerminalColour fg = kDefault, bg = kDefault;
  int scrolled = 0;
  int bells = 0;
  std::vector<std::string> unknown;

  void Replay(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size();) i = Step(bytes, i);
  }
  const Cell& At(int r, int c) const { return cells[static_cast<std::size_t>(r * width + c)]; }

 private:
  std::size_t Step(const std::string& b, std::size_t i) {
    const auto byte = static_cast<unsigned char>(b[i]);
    if (byte == 0x1B) return Escape(b, i);
    if (byte == '\r') {
      column = 0, wrap_pending = false;
      return i + 1;
    }
    if (byte == '\n') {
      LineFeed();
      return i + 1;
    }
    if (byte == '\a') {
      ++bells;
      return i + 1;
    }
    std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    // The mask keeps the lead byte's payload bits, and each further byte adds six: E2 94 80 gives
    // 2, then 0x94, then 0x2500.
    char32_t c = length == 1 ? byte : byte & (0x3F >> (length - 1));
    for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(b[i + k]) & 0x3F);
    Put(c);
    return i + length;
  }
  void LineFeed() {
    wrap_pending = false;
    if (row + 1 < height) {
      ++row;
    } else {
      ++scrolled;
      cells.erase(cells.begin(), cells.begin() + width);
      // The new bottom row takes the current background, not the default one, as does the erase in
      // Escape.
      cells.resize(static_cast<std::size_t>(width * height), Cell{U' ', kDefault, bg});
    }
  }
  void Put(char32_t c) {
    if (wrap_pending) {
      column = 0;
      LineFeed();
    }
    cells[static_cast<std::size_t>(row * width + column)] = Cell{c, fg, bg};
    if (column + 1 < width) {
      ++column;
    } else {
      wrap_pending = true;
    }
  }
  std::size_t Escape(const std::string& b, std::size_t i) {
    if (i + 1 >= b.size() || b[i + 1] != '[') {
      unknown.push_back(b.substr(i, 2));
      return i + 2;
    }
    std::size_t j = i + 2;
    std::string params, intermediates;
    while (j < b.size() && b[j] >= 0x30 && b[j] <= 0x3F) params += b[j++];
    while (j < b.size() && b[j] >= 0x20 && b[j] <= 0x2F) intermediates += b[j++];
    const char final = b[j];
    std::vector<int> n;
    // Skips the private marker. An empty field counts as 0, so n is never empty and a bare "m"
    // resets the colours.
    std::size_t at = params[0] == '?' ? 1 : 0;
    while (at <= params.size()) {
      const std::size_t semi = std::min(params.find(';', at), params.size());
      n.push_back(semi > at ? std::stoi(params.substr(at, semi - at)) : 0);
      at = semi + 1;
    }
    if (final == 'H' && intermediates.empty()) {
      // Positions count from 1, and 0 or a missing one means 1: "5;10" gives row 4, column 9, and
      // a bare "H" the top left.
      row = std::max(n[0], 1) - 1, column = (n.size() > 1 ? std::max(n[1], 1) : 1) - 1, wrap_pending = false;
    } else if (final == 'm') {
      Sgr(n);
    } else if (final == 'J' && n[0] == 2) {
      for (Cell& cell : cells) cell = Cell{U' ', kDefault, bg};
    } else if (params == "?25" && (final == 'h' || final == 'l')) {
      cursor_visible = final == 'h';
    } else if (intermediates == " " && final == 'q') {
      cursor_style = n[0];
    } else {
      unknown.push_back(b.substr(i, j + 1 - i));
    }
    return j + 1;
  }
  void Sgr(const std::vector<int>& n) {
    for (std::size_t k = 0; k < n.size(); ++k) {
      if (n[k] == 0) {
        fg = bg = kDefault;
      } else if ((n[k] == 38 || n[k] == 48) && n[k + 1] == 2) {
        (n[k] == 38 ? fg : bg) = static_cast<TerminalColour>(n[k + 2] << 16 | n[k + 3] << 8 | n[k + 4]);
        // Steps over the arguments, or the zeros of "48;2;0;0;0" would be taken for resets. The 2
        // form packs its colour, 1;2;3 into 0x010203, while the 5 form stores the bare index.
        k += 4;
      } else if ((n[k] == 38 || n[k] == 48) && n[k + 1] == 5) {
        (n[k] == 38 ? fg : bg) = static_cast<TerminalColour>(n[k + 2]);
        k += 2;
      } else {
        unknown.push_back("SGR " + std::to_string(n[k]));
      }
    }
  }
};

}  // namespace zepa::test
