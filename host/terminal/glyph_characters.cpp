#include "host/terminal/glyph_characters.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <span>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "platform/rom_font.h"
#include "platform/text_mode_geometry.h"

namespace zepa {

namespace {

constexpr int kGlyphRows = kCellLines, kGlyphColumns = kGlyphDots;
constexpr int kGlyphPixels = kGlyphRows * kGlyphColumns;

// A glyph seen slightly out of focus: each pixel weighs itself 4, its four
// neighbours 2 and its diagonal neighbours 1. Two strokes a pixel apart
// then differ a little instead of entirely, so that a restyled letter stays
// near the letter it was.
using SoftShape = std::array<std::uint8_t, kGlyphPixels>;

bool PixelOf(const GlyphBits& bits, int row, int column) {
  if (row < 0 || row >= kGlyphRows || column < 0 || column >= kGlyphColumns) return false;
  return (bits[row] >> (7 - column)) & 1;
}

SoftShape SoftenShape(const GlyphBits& bits) {
  SoftShape soft{};
  for (int row = 0; row < kGlyphRows; ++row) {
    for (int column = 0; column < kGlyphColumns; ++column) {
      int weight = 0;
      for (int dr = -1; dr <= 1; ++dr) {
        for (int dc = -1; dc <= 1; ++dc) {
          if (!PixelOf(bits, row + dr, column + dc)) continue;
          weight += dr == 0 && dc == 0 ? 4 : (dr == 0 || dc == 0) ? 2 : 1;
        }
      }
      soft[row * kGlyphColumns + column] = static_cast<std::uint8_t>(weight);
    }
  }
  return soft;
}

int Distance(const SoftShape& a, const SoftShape& b) {
  int sum = 0;
  for (int i = 0; i < kGlyphPixels; ++i) sum += std::abs(a[i] - b[i]);
  return sum;
}

int InkOf(const GlyphBits& bits) {
  int ink = 0;
  for (std::uint8_t row : bits) ink += std::popcount(row);
  return ink;
}

GlyphBits Shifted(const GlyphBits& bits, int down, int right) {
  GlyphBits out{};
  for (int row = 0; row < kGlyphRows; ++row) {
    const int from = row - down;
    if (from < 0 || from >= kGlyphRows) continue;
    out[row] = static_cast<std::uint8_t>(right >= 0 ? bits[from] >> right : bits[from] << -right);
  }
  return out;
}

// Fonts place their letters a little apart from the ROM's (a face on rows
// 2-11 in columns 0-6, a tilde centred on its line): a glyph is compared in
// each position up to a column and three rows from its own, each step
// costing a little.
constexpr int kShiftCost = 8;
constexpr int kMostRowsShifted = 3, kMostColumnsShifted = 1;
struct ShiftedSoft {
  SoftShape unshifted;
  // Only the positions that keep the whole glyph inside the cell.
  std::vector<SoftShape> shapes;
  std::vector<int> costs;
};

ShiftedSoft SoftenShifts(const GlyphBits& bits) {
  ShiftedSoft shifted{};
  shifted.unshifted = SoftenShape(bits);
  const int ink = InkOf(bits);
  for (int down = -kMostRowsShifted; down <= kMostRowsShifted; ++down) {
    for (int right = -kMostColumnsShifted; right <= kMostColumnsShifted; ++right) {
      if (down == 0 && right == 0) continue;
      const GlyphBits moved = Shifted(bits, down, right);
      if (InkOf(moved) < ink) continue;
      shifted.shapes.push_back(SoftenShape(moved));
      shifted.costs.push_back(kShiftCost * (std::abs(down) + std::abs(right)));
    }
  }
  return shifted;
}

int Distance(const ShiftedSoft& glyph, const SoftShape& reference) {
  int best = Distance(glyph.unshifted, reference);
  for (std::size_t i = 0; i < glyph.shapes.size(); ++i) {
    if (glyph.costs[i] < best) best = std::min(best, glyph.costs[i] + Distance(glyph.shapes[i], reference));
  }
  return best;
}

int Mass(const SoftShape& soft) {
  int sum = 0;
  for (std::uint8_t v : soft) sum += v;
  return sum;
}

GlyphBits GlyphAt(std::span<const std::uint8_t> font, int code) {
  GlyphBits bits{};
  std::copy_n(font.begin() + code * kGlyphRows, kGlyphRows, bits.begin());
  return bits;
}

void FillRect(GlyphBits& bits, int top, int bottom, int left, int right) {
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) bits[row] |= static_cast<std::uint8_t>(0x80 >> column);
  }
}

// Box-drawing pieces as the ROM font draws its light lines: a horizontal
// stroke on row 7, a vertical one in columns 3-4, meeting there. Heavy
// strokes are rows 6-8 and columns 2-5 around the same centre.
enum class Arm : std::uint8_t { kNone, kLight, kHeavy };
struct BoxPiece {
  char32_t character;
  Arm left, right, up, down;
};

GlyphBits ShapeOfBox(const BoxPiece& piece) {
  GlyphBits bits{};
  auto rows = [](Arm arm) { return arm == Arm::kHeavy ? std::pair{6, 8} : std::pair{7, 7}; };
  auto columns = [](Arm arm) { return arm == Arm::kHeavy ? std::pair{2, 5} : std::pair{3, 4}; };
  if (piece.left != Arm::kNone) FillRect(bits, rows(piece.left).first, rows(piece.left).second, 0, 4);
  if (piece.right != Arm::kNone) FillRect(bits, rows(piece.right).first, rows(piece.right).second, 3, 7);
  if (piece.up != Arm::kNone) FillRect(bits, 0, 8, columns(piece.up).first, columns(piece.up).second);
  if (piece.down != Arm::kNone) FillRect(bits, 6, 15, columns(piece.down).first, columns(piece.down).second);
  return bits;
}

constexpr Arm N = Arm::kNone, L = Arm::kLight, H = Arm::kHeavy;
// Every piece with a heavy stroke, and the light half lines: the light
// lines and their joints are in the code page already.
constexpr BoxPiece kBoxPieces[] = {
    {U'━', H, H, N, N}, {U'┃', N, N, H, H}, {U'┍', N, H, N, L}, {U'┎', N, L, N, H}, {U'┏', N, H, N, H},
    {U'┑', H, N, N, L}, {U'┒', L, N, N, H}, {U'┓', H, N, N, H}, {U'┕', N, H, L, N}, {U'┖', N, L, H, N},
    {U'┗', N, H, H, N}, {U'┙', H, N, L, N}, {U'┚', L, N, H, N}, {U'┛', H, N, H, N}, {U'┝', N, H, L, L},
    {U'┞', N, L, H, L}, {U'┟', N, L, L, H}, {U'┠', N, L, H, H}, {U'┡', N, H, H, L}, {U'┢', N, H, L, H},
    {U'┣', N, H, H, H}, {U'┥', H, N, L, L}, {U'┦', L, N, H, L}, {U'┧', L, N, L, H}, {U'┨', L, N, H, H},
    {U'┩', H, N, H, L}, {U'┪', H, N, L, H}, {U'┫', H, N, H, H}, {U'┭', H, L, N, L}, {U'┮', L, H, N, L},
    {U'┯', H, H, N, L}, {U'┰', L, L, N, H}, {U'┱', H, L, N, H}, {U'┲', L, H, N, H}, {U'┳', H, H, N, H},
    {U'┵', H, L, L, N}, {U'┶', L, H, L, N}, {U'┷', H, H, L, N}, {U'┸', L, L, H, N}, {U'┹', H, L, H, N},
    {U'┺', L, H, H, N}, {U'┻', H, H, H, N}, {U'┽', H, L, L, L}, {U'┾', L, H, L, L}, {U'┿', H, H, L, L},
    {U'╀', L, L, H, L}, {U'╁', L, L, L, H}, {U'╂', L, L, H, H}, {U'╃', H, L, H, L}, {U'╄', L, H, H, L},
    {U'╅', H, L, L, H}, {U'╆', L, H, L, H}, {U'╇', H, H, H, L}, {U'╈', H, H, L, H}, {U'╉', H, L, H, H},
    {U'╊', L, H, H, H}, {U'╋', H, H, H, H}, {U'╴', L, N, N, N}, {U'╵', N, N, L, N}, {U'╶', N, L, N, N},
    {U'╷', N, N, N, L}, {U'╸', H, N, N, N}, {U'╹', N, N, H, N}, {U'╺', N, H, N, N}, {U'╻', N, N, N, H},
    {U'╼', L, H, N, N}, {U'╽', N, N, L, H}, {U'╾', H, L, N, N}, {U'╿', N, N, H, L},
};

// Block elements as rectangles of the 8x16 cell (rows and columns inclusive).
struct BlockPiece {
  char32_t character;
  int top, bottom, left, right;
};
constexpr BlockPiece kBlockPieces[] = {
    {U'▀', 0, 7, 0, 7},  {U'▁', 14, 15, 0, 7}, {U'▂', 12, 15, 0, 7}, {U'▃', 10, 15, 0, 7},
    {U'▄', 8, 15, 0, 7}, {U'▅', 6, 15, 0, 7},  {U'▆', 4, 15, 0, 7},  {U'▇', 2, 15, 0, 7},
    {U'█', 0, 15, 0, 7}, {U'▉', 0, 15, 0, 6},  {U'▊', 0, 15, 0, 5},  {U'▋', 0, 15, 0, 4},
    {U'▌', 0, 15, 0, 3}, {U'▍', 0, 15, 0, 2},  {U'▎', 0, 15, 0, 1},  {U'▏', 0, 15, 0, 0},
    {U'▐', 0, 15, 4, 7}, {U'▔', 0, 1, 0, 7},   {U'▕', 0, 15, 7, 7},  {U'▖', 8, 15, 0, 3},
    {U'▗', 8, 15, 4, 7}, {U'▘', 0, 7, 0, 3},   {U'▝', 0, 7, 4, 7},
};
// Quadrant blocks made of more than one quadrant: upper left, upper right,
// lower left, lower right.
struct QuadrantPiece {
  char32_t character;
  bool ul, ur, ll, lr;
};
constexpr QuadrantPiece kQuadrantPieces[] = {
    {U'▙', true, false, true, true}, {U'▚', true, false, false, true}, {U'▛', true, true, true, false},
    {U'▜', true, true, false, true}, {U'▞', false, true, true, false}, {U'▟', false, true, true, true},
};

GlyphBits ShapeOfQuadrants(const QuadrantPiece& piece) {
  GlyphBits bits{};
  if (piece.ul) FillRect(bits, 0, 7, 0, 3);
  if (piece.ur) FillRect(bits, 0, 7, 4, 7);
  if (piece.ll) FillRect(bits, 8, 15, 0, 3);
  if (piece.lr) FillRect(bits, 8, 15, 4, 7);
  return bits;
}

// Rounded corners: the light corner with its bend cut by a step each way.
struct RoundedPiece {
  char32_t character;
  bool right, down;  // which way each of its arms goes
};
constexpr RoundedPiece kRoundedPieces[] = {
    {U'╭', true, true}, {U'╮', false, true}, {U'╯', false, false}, {U'╰', true, false}};

GlyphBits ShapeOfRounded(const RoundedPiece& piece) {
  GlyphBits bits{};
  if (piece.right) {
    FillRect(bits, 7, 7, 5, 7);
  } else {
    FillRect(bits, 7, 7, 0, 2);
  }
  const int step_row = piece.down ? 8 : 6;
  if (piece.right) {
    FillRect(bits, step_row, step_row, 4, 5);
  } else {
    FillRect(bits, step_row, step_row, 2, 3);
  }
  if (piece.down) {
    FillRect(bits, 9, 15, 3, 4);
  } else {
    FillRect(bits, 0, 5, 3, 4);
  }
  return bits;
}

struct Reference {
  char32_t character;
  GlyphBits bits;
  SoftShape soft;
  int mass;
};

Reference MakeReference(char32_t character, const GlyphBits& bits) {
  const SoftShape soft = SoftenShape(bits);
  return Reference{character, bits, soft, Mass(soft)};
}

// The shade characters, which the code page has, stand for a uniformly
// partial cover in the coverage fallback.
bool IsBlockElement(char32_t c) { return c >= U'\u2580' && c <= U'\u259F'; }

char32_t StandardCharacterOf(int code) {
  const char32_t c = Cp437ToUnicode(static_cast<std::uint8_t>(code));
  return c == U'\0' || c == U'\u00A0' ? U' ' : c;
}

struct References {
  std::vector<Reference> all;     // the ROM font's glyphs, then the pieces built here
  std::vector<Reference> blocks;  // the block elements among them, for the coverage fallback
};

const References& TheReferences() {
  static const References references = [] {
    References r;
    for (int code = 0; code < 256; ++code) {
      const GlyphBits bits = GlyphAt(content::kRomFont, code);
      if (InkOf(bits) > 0) r.all.push_back(MakeReference(StandardCharacterOf(code), bits));
    }
    for (const BoxPiece& piece : kBoxPieces)
      r.all.push_back(MakeReference(piece.character, ShapeOfBox(piece)));
    for (const BlockPiece& piece : kBlockPieces) {
      GlyphBits bits{};
      FillRect(bits, piece.top, piece.bottom, piece.left, piece.right);
      r.all.push_back(MakeReference(piece.character, bits));
    }
    for (const RoundedPiece& piece : kRoundedPieces) {
      r.all.push_back(MakeReference(piece.character, ShapeOfRounded(piece)));
    }
    for (const QuadrantPiece& piece : kQuadrantPieces) {
      r.all.push_back(MakeReference(piece.character, ShapeOfQuadrants(piece)));
    }
    for (const Reference& reference : r.all) {
      if (IsBlockElement(reference.character)) r.blocks.push_back(reference);
    }
    return r;
  }();
  return references;
}

// How much of each of eight regions (two columns of four rows of 4x4
// pixels) a shape covers, in pixels.
using Coverage = std::array<int, 8>;

Coverage CoverageOf(const GlyphBits& bits) {
  Coverage coverage{};
  for (int row = 0; row < kGlyphRows; ++row) {
    for (int column = 0; column < kGlyphColumns; ++column) {
      if (PixelOf(bits, row, column)) ++coverage[(row / 4) * 2 + column / 4];
    }
  }
  return coverage;
}

int CoverageDistance(const Coverage& a, const Coverage& b) {
  int sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
  return sum;
}

// A code's own character is kept while the new glyph is still near its
// standard shape: their difference under this share of what the two weigh
// together. Letters, digits and symbols restyled by a font stay well
// under it; a frame piece drawn into a symbol's code is far over.
constexpr double kOwnShare = 0.42;
// A nearest shape further than this share is not like the glyph at all.
constexpr double kNearShare = 0.35;

// The code page's line and block range: a font that redraws these draws
// pieces of a picture (a logo, an emblem, a frame), which read best as the
// lines and blocks covering the same parts of the cell.
bool InLineAndBlockRange(int code) { return code >= 0xB0 && code <= 0xDF; }

bool IsLineOrBlock(char32_t c) { return c >= U'\u2500' && c <= U'\u259F'; }

// Shares of tiny glyphs (a dot a pixel off) are measured against at least
// the weight of sixteen lone pixels, so that they are not all difference.
constexpr int kLeastMass = 16 * 16;

double ShareOf(int distance, int mass_a, int mass_b) {
  return static_cast<double>(distance) / static_cast<double>(std::max(kLeastMass, mass_a + mass_b));
}

char32_t NearestBlockByCoverage(const GlyphBits& bits) {
  const Coverage coverage = CoverageOf(bits);
  const Reference* best = nullptr;
  int best_distance = 0;
  for (const Reference& reference : TheReferences().blocks) {
    const int d = CoverageDistance(coverage, CoverageOf(reference.bits));
    if (!best || d < best_distance) best = &reference, best_distance = d;
  }
  // A nearly blank glyph is nearer to no cover at all than to any block.
  return CoverageDistance(coverage, Coverage{}) < best_distance ? U' ' : best->character;
}

struct Nearest {
  const Reference* reference = nullptr;
  int distance = 0;
};

Nearest NearestOf(const ShiftedSoft& glyph, bool lines_and_blocks_only) {
  Nearest nearest;
  for (const Reference& reference : TheReferences().all) {
    if (lines_and_blocks_only && !IsLineOrBlock(reference.character)) continue;
    const int d = Distance(glyph, reference.soft);
    if (!nearest.reference || d < nearest.distance) nearest = Nearest{&reference, d};
  }
  return nearest;
}

char32_t CharacterOfGlyph(const GlyphBits& bits, int code) {
  const GlyphBits standard = GlyphAt(content::kRomFont, code);
  if (bits == standard) return StandardCharacterOf(code);
  const int ink = InkOf(bits);
  if (ink == 0) return U' ';
  if (ink == kGlyphPixels) return U'█';
  const ShiftedSoft glyph = SoftenShifts(bits);
  const int mass = Mass(glyph.unshifted);
  const bool pictures = InLineAndBlockRange(code);
  const Nearest nearest = NearestOf(glyph, pictures);
  // A glyph drawn exactly as another character's shape (a block in the
  // code of a letter) is that character.
  if (nearest.distance == 0) return nearest.reference->character;
  if (!pictures && InkOf(standard) > 0) {
    const SoftShape own = SoftenShape(standard);
    if (ShareOf(Distance(glyph, own), mass, Mass(own)) < kOwnShare) return StandardCharacterOf(code);
  }
  if (ShareOf(nearest.distance, mass, nearest.reference->mass) < kNearShare)
    return nearest.reference->character;
  return NearestBlockByCoverage(bits);
}

}  // namespace

GlyphCharacters CharactersOfFont(const FontImage& font, std::span<const NamedGlyph> named) {
  GlyphCharacters characters{};
  for (int code = 0; code < 256; ++code) characters[code] = CharacterOfGlyph(GlyphAt(font, code), code);
  for (const NamedGlyph& glyph : named) {
    if (GlyphAt(font, glyph.code) == glyph.bits) characters[glyph.code] = glyph.character;
  }
  return characters;
}

GlyphBits ReferenceShapeOf(char32_t c) {
  if (c == U' ') return {};
  for (const Reference& reference : TheReferences().all) {
    if (reference.character == c) return reference.bits;
  }
  return {};
}

const GlyphCharacters& FontCharacterCache::For(const FontImage& font) {
  if (entries_[0].known && entries_[0].font == font) return entries_[0].characters;
  std::swap(entries_[0], entries_[1]);
  if (!entries_[0].known || entries_[0].font != font) {
    entries_[0].known = true;
    entries_[0].font = font;
    entries_[0].characters = CharactersOfFont(font, named_);
    ++fonts_matched_;
  }
  return entries_[0].characters;
}

}  // namespace zepa
