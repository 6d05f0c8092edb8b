#pragma once
// A picture of text cells as the text-art world keeps it (XBin, binary
// text, ANSI), and reading one of those files as a screen.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/attribute.h"
#include "platform/sauce.h"
#include "platform/types.h"

namespace zepa {

struct TextArt {
  int width = kColumns, height = kRows;
  std::vector<std::uint8_t> cells;  // character, attribute, row by row
  // The 16 text colours as red, green, blue of 0..63 each; none: the standard ones.
  std::optional<std::array<std::uint8_t, text_colour::kCount * 3>> palette;
  int font_height = kCellLines;
  std::vector<std::uint8_t> font;  // 256 glyphs of font_height scan-line bytes; empty: none
  // Attribute bit 7 a bright background, not blink (SAUCE's iCE colours).
  bool non_blink = false;
};

enum class ArtFormat { kXBin, kBinaryText, kAnsi };

// By the file's extension, in either case: .xb, .bin, .ans.
std::optional<ArtFormat> ArtFormatOfPath(std::string_view path);

// The picture of a whole file: the SAUCE record split off and checked
// against the content (its data type and the width it gives). Throws
// ArtError with the byte offset of what is wrong.
TextArt ReadArtFile(std::string_view file, ArtFormat format);

// The picture as a ScreenImage; throws ArtError unless it is 80x25 (at
// `offset`, the place of the size in the file).
ScreenImage ScreenOfArt(const TextArt& art);

}  // namespace zepa
