#pragma once
// Which Unicode character a terminal should print for each glyph of a
// loaded font: the character whose standard shape looks most like what the
// font draws. A font that redraws a letter keeps the letter; a frame piece
// drawn into the code of a symbol becomes the box-drawing piece it looks
// like; a shape like no character becomes the block element that covers
// the same parts of the cell. Where a font's source names what a redrawn
// glyph shows (a logo's letters), that name wins.
#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "platform/types.h"

namespace zepa {

// One character per glyph code.
using GlyphCharacters = std::array<char32_t, kGlyphs>;

// A glyph as 16 scan-line bytes, most significant bit leftmost.
using GlyphBits = std::array<std::uint8_t, kCellLines>;

// A glyph whose font source names the character it shows.
struct NamedGlyph {
  std::uint8_t code;
  GlyphBits bits;
  char32_t character;
  bool operator==(const NamedGlyph&) const = default;
};

// A glyph drawn exactly as one of `named` at its code is that character;
// every other glyph is matched by its shape.
GlyphCharacters CharactersOfFont(const FontImage& font, std::span<const NamedGlyph> named = {});

// The standard shape of `c` as the terminal's reference: the ROM font's
// glyph for a code page 437 character, or one built here for the block
// elements and box-drawing pieces the code page lacks. A blank, or a
// character with no shape known here, gives all bits clear.
GlyphBits ReferenceShapeOf(char32_t c);

// Keeps the characters of the two fonts last given (programs switch
// between two), so that a font is matched when it is loaded, not on every
// frame.
class FontCharacterCache {
 public:
  explicit FontCharacterCache(std::vector<NamedGlyph> named = {}) : named_(std::move(named)) {}
  const GlyphCharacters& For(const FontImage& font);
  int fonts_matched() const { return fonts_matched_; }

 private:
  struct Entry {
    bool known = false;
    FontImage font{};
    GlyphCharacters characters{};
  };
  std::vector<NamedGlyph> named_;
  std::array<Entry, 2> entries_{};  // the newest first
  int fonts_matched_ = 0;
};

}  // namespace zepa
