#pragma once
// The characters the pack's font sources name for their redrawn glyphs (the
// magazine's logo letters, the generator's slashed ring), as fontc compiled
// them beside each font.
#include <cstdint>
#include <span>
#include <vector>

#include "host/terminal/glyph_characters.h"

namespace zepa {

// The named glyphs of a compiled font: 256 little-endian 32-bit code points
// (0 where a glyph has none) beside its 4096 bytes.
std::vector<NamedGlyph> NamedGlyphsOf(std::span<const std::uint8_t> font,
                                      std::span<const std::uint8_t> names);

// Those of both programs' fonts.
const std::vector<NamedGlyph>& NamedGlyphsOfThePack();

}  // namespace zepa
