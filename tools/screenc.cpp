// screenc SOURCE OUT.bin [--set NAME=VALUE]...: compiles a screen source into
// a ScreenImage (80x25 cells, character byte then attribute byte, 4000 bytes).
//
// The source is UTF-8 text made of these parts, in this order:
//
//   default fg=F bg=B     optional, before any layer: the attribute of every
//                         cell a layer leaves open. F 0-15, B 0-7 (decimal, or
//                         0xN); without the line fg=7 bg=0.
//   chars                 a layer: the header line, then up to 25 rows, one
//   fg                    per screen row from the top. Fewer rows leave the
//   bg                    remaining rows at their defaults. Each layer may
//   blink                 appear once, in any order; all are optional.
//   text ROW COL FG BG "string"
//                         overlay lines, written over the layers in the order
//                         they stand, after all layers.
//
// Layer rows hold up to 80 cells. A row may end with a single '|' marker,
// which is dropped: it makes trailing blanks visible ("  ZEPA  |") and lets a
// row end in a literal '|' ("a||"). A trailing CR is dropped as well.
//   chars  every character is the Unicode form of one code page 437 code
//          (░▒▓█▄▀▌▐ ╔═╗ é ÷ ...); short rows are padded with blanks (32).
//   fg     one hex digit 0-f per cell; '.' or ' ' or past the end: the default.
//   bg     one digit 0-7 per cell; '.' or ' ' or past the end: the default.
//   blink  '*' sets attribute bit 7; '.' or ' ' or past the end: no blink.
// A layer ends after its 25th row or at the next line that is exactly a layer
// name or starts with "text "; a chars row that must read like one of those
// cannot be written. Blank lines inside a layer are rows (blank rows).
//
// Outside the layers, lines starting with '#' are comments and blank lines
// are ignored. In an overlay line ROW is 1-25, COL 1-80 or `center` (the
// text's first column is (80 - length) / 2 + 1), FG 0-15 and BG 0-7; the
// cells get attribute BG * 16 + FG. The string is UTF-8 between double
// quotes, with \" and \\ for a quote and a backslash, and ${NAME} replaced by
// the value given with --set NAME=VALUE. It must fit in its row.
//
// Any error is reported as "file:line: message" with exit code 1, and no
// output file is written.
//
// A source named *.xb, *.bin or *.ans is a picture drawn in an ANSI editor
// instead: an XBin, binary text or ANSI art file (code page 437), with or
// without a SAUCE record, of exactly 80x25 cells; its cells are the screen
// as they stand (attribute bit 7 blinks). Its palette and font are not the
// screen's: the program sets those (fontc takes an XBin's font). --set has
// nothing to fill in there. A fault in such a file is reported as
// "file: byte N: message".
#include <array>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/attribute.h"
#include "platform/cp437.h"
#include "platform/text_art.h"
#include "platform/text_mode_geometry.h"
#include "tools/tool_support.h"

namespace {

using zepa::kCellBytes;
using zepa::kColumns;
using zepa::kRows;

using ScreenBytes = std::array<std::uint8_t, zepa::kPageBytes>;
using Variables = std::map<std::string, std::string, std::less<>>;

using zepa::tools::IsBlank;
using zepa::tools::ParseNumber;
using zepa::tools::SourceError;
using zepa::tools::SplitWords;

enum class Layer { kChars, kFg, kBg, kBlink };

struct LayerName {
  std::string_view name;
  Layer layer;
};
constexpr std::array<LayerName, 4> kLayerNames{
    {{"chars", Layer::kChars}, {"fg", Layer::kFg}, {"bg", Layer::kBg}, {"blink", Layer::kBlink}}};

// One row of a layer: code page 437 bytes (chars) or the layer's symbols.
struct LayerRows {
  bool present = false;
  std::size_t header_line = 0;
  std::vector<std::string> rows;
};

struct Overlay {
  std::size_t line_number;
  int row;
  std::optional<int> column;  // nullopt: centred
  std::uint8_t attribute;
  std::string text;  // code page 437
};

struct Source {
  bool default_seen = false;
  std::uint8_t default_fg = 7;
  std::uint8_t default_bg = 0;
  std::array<LayerRows, 4> layers;
  std::vector<Overlay> overlays;
};

std::string_view StripLineEnd(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

std::optional<Layer> LayerHeader(std::string_view line) {
  for (const auto& entry : kLayerNames) {
    if (line == entry.name) return entry.layer;
  }
  return std::nullopt;
}

bool IsOverlayLine(std::string_view line) { return line.substr(0, 5) == "text "; }

bool EndsLayer(std::string_view line) { return LayerHeader(line) || IsOverlayLine(line); }

int ParseRanged(std::string_view word, int low, int high, std::string_view what, std::size_t line_number) {
  const auto value = ParseNumber(word);
  if (!value || *value < low || *value > high) {
    throw SourceError{line_number, std::string(what) + " must be " + std::to_string(low) + "-" +
                                       std::to_string(high) + ", found \"" + std::string(word) + "\""};
  }
  return *value;
}

void ParseDefault(std::string_view line, std::size_t line_number, Source& source) {
  if (source.default_seen) throw SourceError{line_number, "second `default` line"};
  for (const auto& layer : source.layers) {
    if (layer.present) throw SourceError{line_number, "`default` must come before the layers"};
  }
  source.default_seen = true;
  const auto words = SplitWords(line);
  if (words.size() != 3 || words[1].substr(0, 3) != "fg=" || words[2].substr(0, 3) != "bg=") {
    throw SourceError{line_number, "expected `default fg=F bg=B`"};
  }
  source.default_fg = static_cast<std::uint8_t>(ParseRanged(words[1].substr(3), 0, 15, "fg", line_number));
  source.default_bg = static_cast<std::uint8_t>(ParseRanged(words[2].substr(3), 0, 7, "bg", line_number));
}

// The text of a layer row: the optional '|' end marker removed.
std::string_view RowText(std::string_view line) {
  if (!line.empty() && line.back() == '|') line.remove_suffix(1);
  return line;
}

std::string CompileCharsRow(std::string_view text, std::size_t line_number) {
  std::size_t bad_offset = 0;
  const auto cp437 = zepa::Utf8ToCp437(text, &bad_offset);
  if (!cp437) {
    throw SourceError{line_number, "character at byte " + std::to_string(bad_offset + 1) +
                                       " is not valid UTF-8 or has no code page 437 code"};
  }
  if (cp437->size() > kColumns) {
    throw SourceError{line_number, "row has " + std::to_string(cp437->size()) + " cells, at most " +
                                       std::to_string(kColumns) + " fit"};
  }
  return *cp437;
}

bool IsLayerSymbol(Layer layer, char c) {
  if (c == '.' || c == ' ') return true;
  switch (layer) {
    case Layer::kFg:
      return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    case Layer::kBg:
      return c >= '0' && c <= '7';
    case Layer::kBlink:
      return c == '*';
    case Layer::kChars:
      break;
  }
  return false;
}

std::string_view LayerSymbolsHint(Layer layer) {
  switch (layer) {
    case Layer::kFg:
      return "hex digits 0-f";
    case Layer::kBg:
      return "digits 0-7";
    default:
      return "'*'";
  }
}

std::string CompileAttributeRow(Layer layer, std::string_view text, std::size_t line_number) {
  if (text.size() > kColumns) {
    throw SourceError{line_number, "row has " + std::to_string(text.size()) + " cells, at most " +
                                       std::to_string(kColumns) + " fit"};
  }
  for (std::size_t x = 0; x < text.size(); ++x) {
    if (!IsLayerSymbol(layer, text[x])) {
      throw SourceError{line_number, "column " + std::to_string(x + 1) + ": '" + std::string(1, text[x]) +
                                         "' is not allowed here (" + std::string(LayerSymbolsHint(layer)) +
                                         ", '.' or ' ')"};
    }
  }
  return std::string(text);
}

std::string ExpandVariables(std::string_view text, const Variables& variables, std::size_t line_number) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '$' || i + 1 >= text.size() || text[i + 1] != '{') {
      out += text[i];
      continue;
    }
    const std::size_t close = text.find('}', i + 2);
    if (close == std::string_view::npos) throw SourceError{line_number, "unclosed ${ in text"};
    const std::string_view name = text.substr(i + 2, close - i - 2);
    const auto found = variables.find(name);
    if (found == variables.end()) {
      throw SourceError{line_number, "${" + std::string(name) + "} is not defined (use --set NAME=VALUE)"};
    }
    out += found->second;
    i = close;
  }
  return out;
}

// The quoted string at the end of an overlay line, escapes resolved.
std::string ParseQuoted(std::string_view rest, std::size_t line_number) {
  rest = rest.substr(std::min(rest.find_first_not_of(" \t"), rest.size()));
  if (rest.empty() || rest.front() != '"') {
    throw SourceError{line_number, "expected a quoted string after the colours"};
  }
  std::string out;
  std::size_t i = 1;
  for (; i < rest.size() && rest[i] != '"'; ++i) {
    if (rest[i] == '\\' && i + 1 < rest.size() && (rest[i + 1] == '"' || rest[i + 1] == '\\')) {
      ++i;
    }
    out += rest[i];
  }
  if (i >= rest.size()) throw SourceError{line_number, "unterminated string"};
  if (!IsBlank(rest.substr(i + 1))) {
    throw SourceError{line_number, "text after the closing quote"};
  }
  return out;
}

Overlay ParseOverlay(std::string_view line, std::size_t line_number, const Variables& variables) {
  // text ROW COL FG BG "string": four words after the keyword, then the string.
  std::string_view rest = line.substr(5);
  std::vector<std::string_view> words;
  for (int n = 0; n < 4; ++n) {
    const std::size_t start = rest.find_first_not_of(" \t");
    if (start == std::string_view::npos || rest[start] == '"') {
      throw SourceError{line_number, "expected `text ROW COL FG BG \"string\"`"};
    }
    const std::size_t end = std::min(rest.find_first_of(" \t", start), rest.size());
    words.push_back(rest.substr(start, end - start));
    rest.remove_prefix(end);
  }
  Overlay overlay{line_number, ParseRanged(words[0], 1, kRows, "row", line_number), std::nullopt, 0, {}};
  if (words[1] != "center") {
    overlay.column = ParseRanged(words[1], 1, kColumns, "column", line_number);
  }
  const int fg = ParseRanged(words[2], 0, zepa::text_colour::kCount - 1, "fg", line_number);
  const int bg = ParseRanged(words[3], 0, zepa::text_colour::kBackgrounds - 1, "bg", line_number);
  overlay.attribute = zepa::attribute::Make(fg, bg);
  const std::string utf8 = ExpandVariables(ParseQuoted(rest, line_number), variables, line_number);
  std::size_t bad_offset = 0;
  const auto cp437 = zepa::Utf8ToCp437(utf8, &bad_offset);
  if (!cp437) {
    throw SourceError{line_number, "text character at byte " + std::to_string(bad_offset + 1) +
                                       " is not valid UTF-8 or has no code page 437 code"};
  }
  overlay.text = *cp437;
  const int first = overlay.column.value_or(1);
  if (first - 1 + static_cast<int>(overlay.text.size()) > kColumns) {
    throw SourceError{line_number, "text of " + std::to_string(overlay.text.size()) +
                                       " cells does not fit from column " + std::to_string(first)};
  }
  return overlay;
}

Source ParseSource(const std::vector<std::string>& lines, const Variables& variables) {
  Source source;
  std::size_t i = 0;
  while (i < lines.size()) {
    const std::string_view line = StripLineEnd(lines[i]);
    const std::size_t line_number = ++i;
    if (IsBlank(line) || line.front() == '#') continue;
    if (line.substr(0, 8) == "default " || line == "default") {
      ParseDefault(line, line_number, source);
    } else if (IsOverlayLine(line)) {
      source.overlays.push_back(ParseOverlay(line, line_number, variables));
    } else if (const auto layer = LayerHeader(line)) {
      LayerRows& rows = source.layers[static_cast<std::size_t>(*layer)];
      if (rows.present) {
        throw SourceError{line_number, "second `" + std::string(line) + "` layer (first at line " +
                                           std::to_string(rows.header_line) + ")"};
      }
      rows.present = true;
      rows.header_line = line_number;
      while (i < lines.size() && rows.rows.size() < kRows) {
        const std::string_view row = StripLineEnd(lines[i]);
        if (EndsLayer(row)) break;
        ++i;
        rows.rows.push_back(*layer == Layer::kChars ? CompileCharsRow(RowText(row), i)
                                                    : CompileAttributeRow(*layer, RowText(row), i));
      }
    } else {
      throw SourceError{line_number,
                        "expected `default`, a layer (chars, fg, bg, blink) or "
                        "`text`, found \"" +
                            std::string(line.substr(0, 40)) + "\""};
    }
  }
  return source;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// The layer's symbol at (row, column), or '.' when the layer leaves it open.
char LayerSymbol(const LayerRows& layer, int row, int column) {
  if (row >= static_cast<int>(layer.rows.size())) return '.';
  const std::string& text = layer.rows[row];
  if (column >= static_cast<int>(text.size()) || text[column] == ' ') return '.';
  return text[column];
}

ScreenBytes Render(const Source& source) {
  ScreenBytes screen{};
  const auto& chars = source.layers[static_cast<std::size_t>(Layer::kChars)];
  const auto& fg = source.layers[static_cast<std::size_t>(Layer::kFg)];
  const auto& bg = source.layers[static_cast<std::size_t>(Layer::kBg)];
  const auto& blink = source.layers[static_cast<std::size_t>(Layer::kBlink)];
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      std::uint8_t character = ' ';
      if (row < static_cast<int>(chars.rows.size()) && column < static_cast<int>(chars.rows[row].size())) {
        character = static_cast<std::uint8_t>(chars.rows[row][column]);
      }
      const char f = LayerSymbol(fg, row, column);
      const char b = LayerSymbol(bg, row, column);
      const int fg_value = f == '.' ? source.default_fg : HexValue(f);
      const int bg_value = b == '.' ? source.default_bg : b - '0';
      const bool blinks = LayerSymbol(blink, row, column) == '*';
      const std::size_t cell = (static_cast<std::size_t>(row) * kColumns + column) * kCellBytes;
      screen[cell] = character;
      screen[cell + 1] = zepa::attribute::Make(fg_value, bg_value, blinks);
    }
  }
  for (const Overlay& overlay : source.overlays) {
    const int length = static_cast<int>(overlay.text.size());
    const int first = overlay.column ? *overlay.column - 1 : (kColumns - length) / 2;
    for (int x = 0; x < length; ++x) {
      const std::size_t cell =
          (static_cast<std::size_t>(overlay.row - 1) * kColumns + first + x) * kCellBytes;
      screen[cell] = static_cast<std::uint8_t>(overlay.text[x]);
      screen[cell + 1] = overlay.attribute;
    }
  }
  return screen;
}

bool IsName(std::string_view name) {
  if (name.empty()) return false;
  for (const char c : name) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

// Where an XBin keeps its width and height; other formats take their size
// from the SAUCE record or the content as a whole.
constexpr std::size_t kXBinSizeAt = 5;

zepa::ScreenImage ScreenOfArtFile(const std::string& file, zepa::ArtFormat format) {
  const zepa::TextArt art = zepa::ReadArtFile(file, format);
  try {
    return zepa::ScreenOfArt(art);
  } catch (zepa::ArtError& error) {
    if (format == zepa::ArtFormat::kXBin) error.offset = kXBinSizeAt;
    throw;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: screenc SOURCE OUT.bin [--set NAME=VALUE]...\n";
    return 2;
  }
  Variables variables;
  for (int a = 3; a < argc; ++a) {
    const std::string_view arg = argv[a];
    std::string_view assignment;
    if (arg == "--set" && a + 1 < argc) {
      assignment = argv[++a];
    } else if (arg.substr(0, 6) == "--set=") {
      assignment = arg.substr(6);
    } else {
      std::cerr << "screenc: unknown argument \"" << arg << "\"\n";
      return 2;
    }
    const std::size_t equals = assignment.find('=');
    if (equals == std::string_view::npos || !IsName(assignment.substr(0, equals))) {
      std::cerr << "screenc: --set needs NAME=VALUE, found \"" << assignment << "\"\n";
      return 2;
    }
    variables[std::string(assignment.substr(0, equals))] = std::string(assignment.substr(equals + 1));
  }
  if (const auto format = zepa::ArtFormatOfPath(argv[1])) {
    return zepa::tools::CompileSourceToFile(argv[1], argv[2], [&](const std::string& file) {
      const zepa::ScreenImage screen = ScreenOfArtFile(file, *format);
      return std::string(reinterpret_cast<const char*>(screen.data()), screen.size());
    });
  }
  return zepa::tools::CompileSourceToFile(argv[1], argv[2], [&](const std::string& text) {
    const ScreenBytes screen = Render(ParseSource(zepa::tools::SplitLines(text), variables));
    return std::string(reinterpret_cast<const char*>(screen.data()), screen.size());
  });
}
