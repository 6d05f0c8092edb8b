/*
 * Joins each font's bitmaps to its table of code points, so that a glyph's code, bits and
 * character travel together in one list covering both fonts.
 */
#include "host/terminal/glyph_names.h"

#include <algorithm>

#include "appgen/content/appgen_content.h"
#include "reader/content/reader_content.h"

namespace zepa {

std::vector<NamedGlyph> NamedGlyphsOf(std::span<const std::uint8_t> font,
                                      std::span<const std::uint8_t> names) {
  constexpr std::size_t kGlyphs = 256, kRowsPerGlyph = 16;
  std::vector<NamedGlyph> named;
  // The loop indexes both spans unchecked, so a wrong size gives an empty list here.
  if (font.size() != kGlyphs * kRowsPerGlyph || names.size() != 4 * kGlyphs) return named;
  for (std::size_t code = 0; code < kGlyphs; ++code) {
    char32_t character = 0;
    // Starts from the highest byte: 58 25 00 00 gives 0x2558.
    for (int i = 3; i >= 0; --i) character = character << 8 | names[4 * code + i];
    if (character == 0) continue;
    NamedGlyph glyph{static_cast<std::uint8_t>(code), {}, character};
    std::copy_n(font.begin() + static_cast<long>(code * kRowsPerGlyph), kRowsPerGlyph, glyph.bits.begin());
    named.push_back(glyph);
  }
  return named;
}

const std::vector<NamedGlyph>& NamedGlyphsOfThePack() {
  // Built on the first call only; later calls return the same list.
  static const std::vector<NamedGlyph> named = [] {
    std::vector<NamedGlyph> all = NamedGlyphsOf(content::kMagazineFont, content::kMagazineFontNames);
    const std::vector<NamedGlyph> generator =
        NamedGlyphsOf(content::kGeneratorFont, content::kGeneratorFontNames);
    // A code named in both fonts keeps both entries, told apart by their bits.
    all.insert(all.end(), generator.begin(), generator.end());
    return all;
  }();
  return named;
}

}  // namespace zepa
