// fontc SHEET BASE.bin OUT.bin: compiles a glyph sheet into a FontImage
// (256 glyphs x 16 scan-line bytes, 4096 bytes, leftmost pixel in bit 7).
//
// BASE.bin is a 4096-byte FontImage (the adapter's ROM font); every glyph the
// sheet does not list is copied from it.
//
// Sheet format, UTF-8 or plain ASCII text:
//   - lines starting with '#' and blank lines are ignored outside a glyph;
//   - `glyph N` starts a glyph, N decimal (65) or hexadecimal (0x41), 0-255;
//     anything after N on the line is a comment (`glyph 0x41 A`);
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

#include "platform/text_mode_geometry.h"
#include "tools/tool_support.h"

namespace {

constexpr std::size_t kGlyphCount = zepa::kGlyphs;
constexpr std::size_t kGlyphRows = zepa::kCellLines;
constexpr std::size_t kGlyphWidth = zepa::kGlyphDots;
constexpr std::size_t kFontBytes = zepa::kFontBytes;

using FontBytes = std::array<std::uint8_t, kFontBytes>;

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

// `glyph N ...`: the glyph's code.
unsigned ParseGlyphHeader(std::string_view line, std::size_t line_number) {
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
  return *code;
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

void CompileSheet(const std::vector<std::string>& lines, FontBytes& font) {
  std::array<std::size_t, kGlyphCount> defined_at{};  // 0 = not listed yet
  std::size_t i = 0;
  while (i < lines.size()) {
    const std::string_view line = TrimRight(lines[i]);
    const std::size_t line_number = i + 1;
    ++i;
    if (IsIgnorable(line)) continue;
    const unsigned code = ParseGlyphHeader(line, line_number);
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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: fontc SHEET BASE.bin OUT.bin\n";
    return 2;
  }
  const auto base = zepa::tools::ReadFile(argv[2]);
  if (!base || base->size() != kFontBytes) {
    std::cerr << argv[2] << ": base font must be a readable file of exactly " << kFontBytes << " bytes\n";
    return 1;
  }
  return zepa::tools::CompileSourceToFile(argv[1], argv[3], [&](const std::string& sheet) {
    FontBytes font{};
    std::copy(base->begin(), base->end(), font.begin());
    CompileSheet(zepa::tools::SplitLines(sheet), font);
    return std::string(reinterpret_cast<const char*>(font.data()), font.size());
  });
}
