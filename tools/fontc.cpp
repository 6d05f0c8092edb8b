// fontc SHEET BASE.bin OUT.bin [--names OUT.names]: compiles a glyph sheet
// into a FontImage (256 glyphs x 16 scan-line bytes, 4096 bytes, leftmost
// pixel in bit 7), and with --names the characters the sheet names, 256
// little-endian 32-bit Unicode code points (0 where a glyph has no name).
// fontc --sheet ART.xb BASE.bin OUT.txt: writes the font of an XBin drawn
// in an ANSI editor as a sheet of the glyphs in which it differs from BASE.
//
// A SHEET named *.xb is such an XBin: its font (256 glyphs of 16 rows) is
// the FontImage as it stands; a fault in it is reported as "file: byte N:
// message".
//
// BASE.bin is a 4096-byte FontImage (the adapter's ROM font); every glyph the
// sheet does not list is copied from it.
//
// Sheet format, UTF-8 or plain ASCII text:
//   - lines starting with '#' and blank lines are ignored outside a glyph;
//   - `glyph N` starts a glyph, N decimal (65) or hexadecimal (0x41), 0-255;
//     anything after N on the line is a comment (`glyph 0x41 A`), except a
//     first word that is one character in double quotes: the character the
//     glyph shows, where its code's own character is not it (`glyph 0xC1 "M"
//     logo M`); a terminal prints that character for the glyph;
//   - exactly 16 rows follow, top row first, each exactly 8 characters:
//     '#' a set pixel, '.' a clear one. Trailing blanks and a CR are ignored.
// A glyph may be listed only once. Any error is reported as
// "file:line: message" with exit code 1, and no output file is written.
#include <array>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/text_art.h"
#include "platform/text_mode_geometry.h"
#include "tools/tool_support.h"

namespace {

constexpr std::size_t kGlyphCount = zepa::kGlyphs;
constexpr std::size_t kGlyphRows = zepa::kCellLines;
constexpr std::size_t kGlyphWidth = zepa::kGlyphDots;
constexpr std::size_t kFontBytes = zepa::kFontBytes;

using FontBytes = std::array<std::uint8_t, kFontBytes>;
using GlyphNames = std::array<char32_t, kGlyphCount>;  // 0: no name

using zepa::tools::SourceError;

std::string_view TrimRight(std::string_view line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) {
    line.remove_suffix(1);
  }
  return line;
}

bool IsIgnorable(std::string_view line) { return line.empty() || line.front() == '#'; }

std::optional<unsigned> ParseCode(std::string_view word) {
  const auto value = zepa::tools::ParseNumber(word);
  if (!value || *value >= static_cast<int>(kGlyphCount)) return std::nullopt;
  return static_cast<unsigned>(*value);
}

struct GlyphHeader {
  unsigned code;
  char32_t name;  // 0: none
};

// The name in `"C"` at the start of `rest`, or 0 when rest starts otherwise.
char32_t ParseName(std::string_view rest, std::size_t line_number) {
  if (rest.size() < 3 || rest.front() != '"') return 0;
  const auto decoded = zepa::DecodeUtf8(rest, 1);
  if (!decoded) throw SourceError{line_number, "glyph name is not valid UTF-8"};
  const std::size_t close = 1 + decoded->length;
  if (close >= rest.size() || rest[close] != '"') return 0;
  if (close + 1 < rest.size() && rest[close + 1] != ' ' && rest[close + 1] != '\t') return 0;
  if (decoded->code < 0x20 || (decoded->code >= 0x7F && decoded->code < 0xA0)) {
    throw SourceError{line_number, "glyph name is a control character"};
  }
  return decoded->code;
}

// `glyph N ["C"] ...`: the glyph's code and name.
GlyphHeader ParseGlyphHeader(std::string_view line, std::size_t line_number) {
  constexpr std::string_view kKeyword = "glyph";
  if (line.substr(0, kKeyword.size()) != kKeyword ||
      (line.size() > kKeyword.size() && line[kKeyword.size()] != ' ' && line[kKeyword.size()] != '\t')) {
    throw SourceError{line_number, "expected `glyph N`, found \"" + std::string(line) + "\""};
  }
  std::string_view rest = line.substr(kKeyword.size());
  const auto start = rest.find_first_not_of(" \t");
  if (start == std::string_view::npos) throw SourceError{line_number, "glyph without a number"};
  rest.remove_prefix(start);
  const std::string_view word = rest.substr(0, rest.find_first_of(" \t"));
  const auto code = ParseCode(word);
  if (!code) {
    throw SourceError{line_number, "bad glyph number \"" + std::string(word) + "\" (0-255, decimal or 0xNN)"};
  }
  rest.remove_prefix(word.size());
  rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
  return GlyphHeader{*code, ParseName(rest, line_number)};
}

std::uint8_t ParseRow(std::string_view row, std::size_t line_number) {
  if (row.size() != kGlyphWidth) {
    throw SourceError{line_number, "glyph row must be exactly 8 characters of '#' and '.', found " +
                                       std::to_string(row.size())};
  }
  std::uint8_t bits = 0;
  for (std::size_t x = 0; x < kGlyphWidth; ++x) {
    if (row[x] != '#' && row[x] != '.') {
      throw SourceError{line_number,
                        std::string("glyph row holds '") + row[x] + "': only '#' and '.' are allowed"};
    }
    if (row[x] == '#') bits |= static_cast<std::uint8_t>(0x80 >> x);
  }
  return bits;
}

void CompileSheet(const std::vector<std::string>& lines, FontBytes& font, GlyphNames& names) {
  std::array<std::size_t, kGlyphCount> defined_at{};  // 0 = not listed yet
  std::size_t i = 0;
  while (i < lines.size()) {
    const std::string_view line = TrimRight(lines[i]);
    const std::size_t line_number = i + 1;
    ++i;
    if (IsIgnorable(line)) continue;
    const auto [code, name] = ParseGlyphHeader(line, line_number);
    names[code] = name;
    if (defined_at[code] != 0) {
      throw SourceError{line_number, "glyph " + std::to_string(code) + " already defined at line " +
                                         std::to_string(defined_at[code])};
    }
    defined_at[code] = line_number;
    for (std::size_t y = 0; y < kGlyphRows; ++y, ++i) {
      if (i >= lines.size()) {
        throw SourceError{lines.size(), "glyph " + std::to_string(code) + " has only " + std::to_string(y) +
                                            " of " + std::to_string(kGlyphRows) + " rows"};
      }
      const std::string_view row = TrimRight(lines[i]);
      if (row.empty() || row.front() == 'g') {
        throw SourceError{i + 1, "glyph " + std::to_string(code) + " has only " + std::to_string(y) + " of " +
                                     std::to_string(kGlyphRows) + " rows"};
      }
      font[code * kGlyphRows + y] = ParseRow(row, i + 1);
    }
  }
}

std::string NamesBytes(const GlyphNames& names) {
  std::string bytes;
  for (const char32_t name : names) {
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>(name >> (8 * i) & 0xFF);
  }
  return bytes;
}

// Where an XBin keeps its font height.
constexpr std::size_t kXBinFontHeightAt = 9;

FontBytes FontOfXBin(const std::string& file) {
  const zepa::TextArt art = zepa::ReadArtFile(file, zepa::ArtFormat::kXBin);
  if (art.font.empty()) throw zepa::ArtError{kXBinFontHeightAt + 1, "the XBin holds no font"};
  if (art.font_height != static_cast<int>(kGlyphRows) || art.font.size() != kFontBytes) {
    throw zepa::ArtError{kXBinFontHeightAt, "font of " + std::to_string(art.font.size() / art.font_height) +
                                                " glyphs of " + std::to_string(art.font_height) +
                                                " rows; the adapter's are 256 of 16"};
  }
  FontBytes font{};
  std::copy(art.font.begin(), art.font.end(), font.begin());
  return font;
}

// The glyphs of `font` that differ from `base`, as a sheet fontc reads back.
std::string SheetOf(const FontBytes& font, const std::string& base) {
  std::string sheet = "# Glyphs taken from an XBin's font; every other glyph is the base font's.\n";
  for (std::size_t code = 0; code < kGlyphCount; ++code) {
    if (std::equal(font.begin() + code * kGlyphRows, font.begin() + (code + 1) * kGlyphRows,
                   base.begin() + static_cast<long>(code * kGlyphRows))) {
      continue;
    }
    sheet += "\nglyph " + std::to_string(code) + "\n";
    for (std::size_t y = 0; y < kGlyphRows; ++y) {
      for (std::size_t x = 0; x < kGlyphWidth; ++x)
        sheet += font[code * kGlyphRows + y] & (0x80 >> x) ? '#' : '.';
      sheet += '\n';
    }
  }
  return sheet;
}

int Usage() {
  std::cerr << "usage: fontc SHEET BASE.bin OUT.bin [--names OUT.names]\n"
               "       fontc --sheet ART.xb BASE.bin OUT.txt\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const bool to_sheet = !args.empty() && args[0] == "--sheet";
  if (to_sheet) args.erase(args.begin());
  std::string names_path;
  if (!to_sheet && args.size() == 5 && args[3] == "--names") {
    names_path = args[4];
    args.resize(3);
  }
  if (args.size() != 3) return Usage();
  const auto base = zepa::tools::ReadFile(args[1]);
  if (!base || base->size() != kFontBytes) {
    std::cerr << args[1] << ": base font must be a readable file of exactly " << kFontBytes << " bytes\n";
    return 1;
  }
  const bool from_xbin = zepa::ArtFormatOfPath(args[0]) == zepa::ArtFormat::kXBin;
  if (to_sheet) {
    if (!from_xbin) return Usage();
    return zepa::tools::CompileSourceToFile(
        args[0], args[2], [&](const std::string& file) { return SheetOf(FontOfXBin(file), *base); });
  }
  GlyphNames names{};
  const int status = zepa::tools::CompileSourceToFile(args[0], args[2], [&](const std::string& sheet) {
    FontBytes font{};
    if (from_xbin) {
      font = FontOfXBin(sheet);
    } else {
      std::copy(base->begin(), base->end(), font.begin());
      CompileSheet(zepa::tools::SplitLines(sheet), font, names);
    }
    return std::string(reinterpret_cast<const char*>(font.data()), font.size());
  });
  if (status != 0 || names_path.empty()) return status;
  if (const auto error =
          zepa::tools::WriteOutput(names_path, NamesBytes(names), ": cannot write the glyph names")) {
    std::cerr << *error << "\n";
    std::remove(args[2].c_str());
    return 1;
  }
  return 0;
}
