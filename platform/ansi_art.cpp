/*
 * Converts a grid of character and attribute cells to an ANSI byte stream and back. Decoding walks
 * the input byte by byte: plain bytes are drawn by Put, while an ESC goes to ReadSequence, which
 * collects the parameters and hands them to Control, and colours go on to ApplySgr. They share one
 * Screen, whose cursor, pen and pending wrap carry over from byte to byte. Encoding remembers just
 * the last attribute sent and writes no line breaks, so a reader must wrap at the same width.
 */
#include "platform/ansi_art.h"

#include <algorithm>

#include "platform/attribute.h"
#include "platform/cp437.h"

namespace zepa {

namespace {

constexpr char kEscape = '\x1b';
constexpr char kEndOfFile = '\x1a';
constexpr std::uint8_t kDefaultAttribute = attribute::kNormal;
constexpr std::uint8_t kBrightBit = 0x08;  // the foreground's intensity, ANSI's bold

// ANSI numbers its colours red first, the adapter blue first; swapping
// red and blue maps either way.
constexpr std::array<int, 8> kOtherColourOrder = {0, 4, 2, 6, 1, 5, 3, 7};

// These are the codes DecodeAnsi consumes instead of drawing, so the two lists have to stay in
// step.
bool ActsInAnsi(std::uint8_t code) {
  return code == 0x07 || code == 0x08 || code == 0x09 || code == 0x0A || code == 0x0D ||
         code == static_cast<std::uint8_t>(kEndOfFile) || code == static_cast<std::uint8_t>(kEscape);
}

// Resets and sets the whole pen, so no earlier bold or blink lingers.
std::string SgrOf(std::uint8_t attribute) {
  std::string sgr = "\x1b[0";
  if (attribute & kBrightBit) sgr += ";1";
  if (attribute::Blinks(attribute)) sgr += ";5";
  // Attribute 0x1E has foreground 6 plus the bright bit on background 1, which gives
  // ESC[0;1;33;44m.
  sgr += ";3" + std::to_string(kOtherColourOrder[attribute & 7]);
  sgr += ";4" + std::to_string(kOtherColourOrder[attribute::Background(attribute)]) + "m";
  return sgr;
}

// Reverse stays a flag and the colours are not swapped in place, so code 27 can undo it and
// colours set meanwhile land in the right field.
struct Pen {
  int fg = 7, bg = 0;  // adapter colour numbers 0-7
  bool bold = false, blink = false, reverse = false;

  std::uint8_t Attribute() const {
    // Bold brightens whichever colour ends up in front: the default pen with bold and reverse
    // gives 0x78.
    const int f = reverse ? bg : fg, b = reverse ? fg : bg;
    return attribute::Make(f | (bold ? kBrightBit : 0), b, blink);
  }
};

void ApplySgr(const std::vector<int>& params, Pen& pen) {
  // ESC[m without parameters is a full reset, like ESC[0m.
  if (params.empty()) pen = Pen{};
  for (const int p : params) {
    if (p == 0) {
      pen = Pen{};
    } else if (p == 1) {
      pen.bold = true;
    } else if (p == 5 || p == 6) {
      pen.blink = true;
    } else if (p == 7) {
      pen.reverse = true;
    } else if (p == 21 || p == 22) {
      pen.bold = false;
    } else if (p == 25) {
      pen.blink = false;
    } else if (p == 27) {
      pen.reverse = false;
    } else if (p >= 30 && p <= 37) {
      pen.fg = kOtherColourOrder[p - 30];
    } else if (p == 39) {
      pen.fg = 7;
    } else if (p >= 40 && p <= 47) {
      pen.bg = kOtherColourOrder[p - 40];
    } else if (p == 49) {
      pen.bg = 0;
    }
  }
}

struct Screen {
  TextArt art;
  int x = 0, y = 0;
  int saved_x = 0, saved_y = 0;
  bool wrap_pending = false;  // the last column was written; the next character wraps first
  Pen pen;

  // Cursor commands stop at the screen's edges; only a line feed leaves the
  // last row, for the row after it, where nothing may be drawn.
  void Clamp(int lowest_row) {
    x = std::clamp(x, 0, art.width - 1);
    y = std::clamp(y, 0, lowest_row);
  }
  void Put(std::uint8_t character, std::size_t offset) {
    // The wrap waits for the next character, so a full row followed by CR LF moves down one row,
    // not two, and filling the last cell does not leave the screen.
    if (wrap_pending) x = 0, ++y, wrap_pending = false;
    if (y >= art.height) {
      throw ArtError{offset, "a character lands on row " + std::to_string(y + 1) + ", the screen has " +
                                 std::to_string(art.height)};
    }
    const std::size_t cell = 2 * (static_cast<std::size_t>(y) * art.width + x);
    art.cells[cell] = character;
    art.cells[cell + 1] = pen.Attribute();
    if (x + 1 == art.width) {
      wrap_pending = true;
    } else {
      ++x;
    }
  }
  // Fills columns from..to-1 in the pen's current colours; the cursor stays. The row is not
  // checked, so callers must pass one on the screen.
  void Blank(int row, int from, int to) {
    for (int column = from; column < to; ++column) {
      const std::size_t cell = 2 * (static_cast<std::size_t>(row) * art.width + column);
      art.cells[cell] = ' ';
      art.cells[cell + 1] = pen.Attribute();
    }
  }
};

// A parameter beyond any screen is as good as the screen's edge.
constexpr int kLargestParameter = 9999;

void Control(Screen& s, char final, const std::vector<int>& params) {
  // For the moves, a missing or zero count means 1.
  const int n = params.empty() || params[0] == 0 ? 1 : params[0];
  // A colour change must keep the pending wrap: EncodeAnsi may put one between the last cell of a
  // row and the first of the next.
  if (final != 'm') s.wrap_pending = false;
  switch (final) {
    case 'm':
      ApplySgr(params, s.pen);
      return;
    case 'A':
      // After a line feed off the last row y equals the height, so it is pulled back first: on 25
      // rows, up 1 from y = 25 gives 23.
      s.y = std::min(s.y, s.art.height - 1) - n;
      break;
    case 'B':
      s.y += n;
      break;
    case 'C':
      s.x += n;
      break;
    case 'D':
      s.x -= n;
      break;
    case 'H':
    case 'f':
      // Row and column arrive 1-based, row first: ESC[5;10H gives y = 4, x = 9.
      s.y = (params.size() > 0 && params[0] > 0 ? params[0] : 1) - 1;
      s.x = (params.size() > 1 && params[1] > 0 ? params[1] : 1) - 1;
      break;
    case 's':
      s.saved_x = s.x, s.saved_y = s.y;
      return;
    case 'u':
      s.x = s.saved_x, s.y = s.saved_y;
      break;
    case 'J':
      if (!params.empty() && params[0] == 2) {
        for (int row = 0; row < s.art.height; ++row) s.Blank(row, 0, s.art.width);
        s.x = s.y = 0;
      }
      return;
    case 'K':
      // Below the last row there is nothing to clear, and Blank would write past the cells.
      if (s.y < s.art.height) s.Blank(s.y, s.x, s.art.width);
      return;
    default:
      return;
  }
  s.Clamp(s.art.height - 1);
}

// Reads ESC [ params final from `at` (at the ESC); returns where it ends.
std::size_t ReadSequence(std::string_view content, std::size_t at, Screen& s) {
  std::size_t i = at + 1;
  // An ESC without '[' is dropped alone; the byte after it is read as text.
  if (i >= content.size() || content[i] != '[') return i;
  ++i;
  std::vector<int> params;
  bool private_mode = false;
  int value = 0;
  bool has_value = false;
  for (; i < content.size(); ++i) {
    const char c = content[i];
    if (c >= '0' && c <= '9') {
      // Capping at each digit keeps a long run of digits from overflowing the int.
      value = std::min(kLargestParameter, value * 10 + (c - '0'));
      has_value = true;
    } else if (c == ';') {
      // An empty parameter counts as 0, so ESC[;5H means row 1, column 5.
      params.push_back(has_value ? value : 0);
      value = 0, has_value = false;
    } else if (c == '?' || c == '=' || c == '>' || c == '<') {
      private_mode = true;
    } else if (c >= 0x40 && c <= 0x7E) {
      if (has_value) params.push_back(value);
      if (!private_mode) Control(s, c, params);
      return i + 1;
    } else if (!(c >= 0x20 && c <= 0x2F)) {
      return i;  // not a sequence after all: the byte is read as text
    }
  }
  // The content ended inside a sequence: it has no effect, and the caller's loop ends too.
  return i;
}

}  // namespace

std::string EncodeAnsi(const TextArt& art, const std::array<char32_t, 256>* characters) {
  // The reset puts the reader's pen at kDefaultAttribute, which the first comparison below relies
  // on.
  std::string out = "\x1b[0m";
  std::uint8_t pen = kDefaultAttribute;
  for (std::size_t cell = 0; cell + 1 < art.cells.size(); cell += 2) {
    const std::uint8_t code = art.cells[cell], attribute = art.cells[cell + 1];
    if (attribute != pen) out += SgrOf(attribute), pen = attribute;
    if (characters) {
      AppendUtf8(out, (*characters)[code]);
    } else {
      // A blank keeps the later cells in their columns.
      out += ActsInAnsi(code) ? ' ' : static_cast<char>(code);
    }
  }
  out += "\x1b[0m";
  return out;
}

TextArt DecodeAnsi(std::string_view content, int width, int rows) {
  Screen s;
  s.art.width = width;
  s.art.height = rows;
  s.art.cells.resize(2 * static_cast<std::size_t>(width) * rows);
  for (int row = 0; row < rows; ++row) s.Blank(row, 0, width);
  // No step in the loop header: ReadSequence returns its own next position, which is past the ESC
  // in each case, so the loop always advances.
  for (std::size_t i = 0; i < content.size();) {
    const char c = content[i];
    if (c == kEndOfFile) break;
    if (c == kEscape) {
      i = ReadSequence(content, i, s);
      continue;
    }
    if (c == '\r') {
      s.x = 0, s.wrap_pending = false;
    } else if (c == '\n') {
      ++s.y;
      s.x = 0, s.wrap_pending = false;
      // One row below the last is allowed here, so a final line feed is harmless; Put throws if a
      // character follows there.
      s.Clamp(s.art.height);
    } else if (c == '\t') {
      // Tab stops are every 8 columns: x = 3 goes to 8, x = 8 to 16. The cells passed over keep
      // their contents.
      s.x = std::min(width - 1, (s.x / 8 + 1) * 8);
      s.wrap_pending = false;
    } else if (c == '\b') {
      s.x = std::max(0, s.x - 1);
      s.wrap_pending = false;
    } else if (c != '\a') {
      s.Put(static_cast<std::uint8_t>(c), i);
    }
    ++i;
  }
  return s.art;
}

}  // namespace zepa
