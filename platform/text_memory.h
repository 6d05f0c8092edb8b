#pragma once
// Video memory as the text mode uses it: the colour text page at B800:0000
// (character and attribute per cell) and, in plane 2, the font RAM the
// character generator draws the glyphs from.
#include <cstdint>
#include <span>

#include "platform/types.h"

namespace zepa {

class TextMemory {
 public:
  const ScreenImage& Image() const { return cells_; }
  // For writing: the picture counts as written from here on.
  std::span<std::uint8_t, kPageBytes> Cells() {
    written_ = true;
    return cells_;
  }
  // What the mode set leaves: spaces in light grey on black.
  void Reset();
  bool TakeWritten();

 private:
  static ScreenImage BlankScreen();

  ScreenImage cells_ = BlankScreen();
  bool written_ = false;
};

class FontRam {
 public:
  const FontImage& Glyphs() const { return glyphs_; }
  // Whether the glyphs are the adapter's own ROM font.
  bool IsRom() const { return is_rom_; }
  // Up to 256 glyphs of 16 lines, from glyph 0.
  void Load(std::span<const std::uint8_t> glyphs);
  // The mode set copies the ROM font in.
  void Reset();
  bool TakeWritten();

 private:
  static FontImage RomFont();

  FontImage glyphs_ = RomFont();
  bool is_rom_ = true;
  bool written_ = false;
};

}  // namespace zepa
