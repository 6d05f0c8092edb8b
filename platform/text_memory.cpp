/*
 * Holds the text page and the font glyphs, each with a flag that records writing until a
 * TakeWritten call reads and clears it.
 */
#include "platform/text_memory.h"

#include <algorithm>

#include "platform/attribute.h"
#include "platform/rom_font.h"

namespace zepa {

namespace {

bool TakeFlag(bool& flag) {
  const bool was = flag;
  flag = false;
  return was;
}

}  // namespace

ScreenImage TextMemory::BlankScreen() {
  ScreenImage cells{};
  for (std::size_t i = 0; i < cells.size(); i += kCellBytes) {
    cells[i] = ' ';
    cells[i + 1] = attribute::kNormal;
  }
  return cells;
}

void TextMemory::Reset() {
  *this = {};
  // The assignment above puts the flag back to false, so it has to be raised afterwards for the
  // reset to count as a write.
  written_ = true;
}

bool TextMemory::TakeWritten() { return TakeFlag(written_); }

FontImage FontRam::RomFont() {
  FontImage glyphs{};
  std::copy_n(content::kRomFont.begin(), std::min(glyphs.size(), content::kRomFont.size()), glyphs.begin());
  return glyphs;
}

void FontRam::Load(std::span<const std::uint8_t> glyphs) {
  std::copy_n(glyphs.begin(), std::min(glyphs.size(), glyphs_.size()), glyphs_.begin());
  // Compares the whole font, as a short load keeps the later glyphs; loading the ROM glyphs back
  // makes this true again.
  is_rom_ = std::equal(glyphs_.begin(), glyphs_.end(), content::kRomFont.begin(), content::kRomFont.end());
  written_ = true;
}

void FontRam::Reset() {
  *this = {};
  written_ = true;
}

bool FontRam::TakeWritten() { return TakeFlag(written_); }

}  // namespace zepa
