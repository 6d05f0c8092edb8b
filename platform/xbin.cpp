/*
 * Turns a text picture into XBin bytes and back. EncodeXBin writes the header, palette and font,
 * has CompressRow pack the cells row by row, and falls back to plain cells when packing saves
 * nothing. DecodeXBin goes through the same order with one Reader, whose offset moves on with each
 * read and tells ArtError where a fault lies. The cell count in the header is weighed against the
 * bytes left before memory is taken for the cells, and reading must end exactly at the content's
 * last byte.
 */
#include "platform/xbin.h"

#include <algorithm>

namespace zepa {

namespace {

constexpr std::string_view kXBinId = "XBIN\x1a";
constexpr std::size_t kPaletteBytes = text_colour::kCount * 3;  // red, green, blue
constexpr int kMostFontHeight = 32;

// Header flags.
constexpr std::uint8_t kHasPalette = 0x01;
constexpr std::uint8_t kHasFont = 0x02;
constexpr std::uint8_t kCompressed = 0x04;
constexpr std::uint8_t kNonBlink = 0x08;
constexpr std::uint8_t kFont512 = 0x10;

// A compressed run: the top two bits of its count byte say what repeats,
// the low six one less than its length (1-64 cells). Runs end at a row's end.
constexpr std::uint8_t kRunPairs = 0x00;      // count pairs follow
constexpr std::uint8_t kRunCharacter = 0x40;  // one character, count attributes
constexpr std::uint8_t kRunAttribute = 0x80;  // one attribute, count characters
constexpr std::uint8_t kRunBoth = 0xC0;       // one pair for count cells
constexpr int kLongestRun = 64;

// Low byte first: 80 goes out as 50h 00h. Only the low 16 bits are written, so a width or height
// must not exceed 65535.
void PutWord(std::string& out, int value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8 & 0xFF);
}

// The length of the run of cells from `at` (at most `left`) in which
// character and/or attribute stay the same.
int RunLength(const std::uint8_t* cells, int left, bool same_character, bool same_attribute) {
  // The first cell counts itself, so the result is at least 1 and the caller's x moves on; `left`
  // must be 1 or more. Later cells are compared with the first one, not with their neighbour.
  int n = 1;
  while (n < left && n < kLongestRun && (!same_character || cells[2 * n] == cells[0]) &&
         (!same_attribute || cells[2 * n + 1] == cells[1])) {
    ++n;
  }
  return n;
}

// One row in runs: a cell repeating both bytes for 2 or more cells makes a
// run of both, one repeating one byte for 3 or more a run of that byte;
// anything else collects into a run of pairs.
void CompressRow(const std::uint8_t* row, int width, std::string& out) {
  std::string pairs;
  auto flush_pairs = [&] {
    // With nothing waiting, 0 / 2 - 1 would wrap round and a count byte without cells would go
    // out.
    if (pairs.empty()) return;
    out += static_cast<char>(kRunPairs | (pairs.size() / 2 - 1));
    out += pairs;
    pairs.clear();
  };
  for (int x = 0; x < width;) {
    const std::uint8_t* cell = row + kCellBytes * x;
    const int left = width - x;
    const int both = RunLength(cell, left, true, true);
    const int chars = RunLength(cell, left, true, false);
    const int attrs = RunLength(cell, left, false, true);
    // Two equal cells take 3 bytes here against 4 as pairs. `both` can't exceed `chars` or
    // `attrs`, so this holds only when neither single-byte run reaches further: five A's with
    // attributes 7, 7, 8, 8, 9 have both 2 and chars 5, and go out as one character run of 7
    // bytes.
    if (both >= 2 && both >= chars && both >= attrs) {
      flush_pairs();
      out += static_cast<char>(kRunBoth | (both - 1));
      out += static_cast<char>(cell[0]);
      out += static_cast<char>(cell[1]);
      x += both;
    } else if (std::max(chars, attrs) >= 3) {
      // The waiting pairs stand before this run in the row, so they go out first. A run of n cells
      // takes n + 2 bytes against 2n as pairs: 5 against 6 for three cells, but no gain for two.
      flush_pairs();
      const bool by_character = chars >= attrs;
      const int n = by_character ? chars : attrs;
      out += static_cast<char>((by_character ? kRunCharacter : kRunAttribute) | (n - 1));
      out += static_cast<char>(by_character ? cell[0] : cell[1]);
      for (int i = 0; i < n; ++i) out += static_cast<char>(by_character ? cell[2 * i + 1] : cell[2 * i]);
      x += n;
    } else {
      pairs += static_cast<char>(cell[0]);
      pairs += static_cast<char>(cell[1]);
      ++x;
      // 64 cells are stored as 63, the most that six bits hold; one more would spill into the bits
      // that tell the kind of run.
      if (pairs.size() == 2 * kLongestRun) flush_pairs();
    }
  }
  flush_pairs();
}

// A read position that never passes the end of `bytes`: both Byte and Take check before they move
// it.
struct Reader {
  std::string_view bytes;
  std::size_t at = 0;

  std::uint8_t Byte(std::string_view what) {
    if (at >= bytes.size()) throw ArtError{at, "file ends inside " + std::string(what)};
    return static_cast<std::uint8_t>(bytes[at++]);
  }
  int Word(std::string_view what) {
    // Read in a statement of its own, because the operands of | may be evaluated in either order
    // and the low byte has to come first.
    const int low = Byte(what);
    return low | Byte(what) << 8;
  }
  std::string_view Take(std::size_t n, std::string_view what) {
    // Compared by subtraction, which can't wrap while `at` is within the bytes; at + n could for a
    // huge n.
    if (bytes.size() - at < n) {
      throw ArtError{bytes.size(), "file ends inside " + std::string(what) + " (" +
                                       std::to_string(n - (bytes.size() - at)) + " bytes missing)"};
    }
    const std::string_view taken = bytes.substr(at, n);
    at += n;
    return taken;
  }
};

void DecodeCompressedRow(Reader& in, std::uint8_t* row, int width) {
  for (int x = 0; x < width;) {
    // Kept before the count byte is read, so that the error points at that byte and not behind it.
    const std::size_t run_at = in.at;
    const std::uint8_t count = in.Byte("the compressed cells");
    // 42h, for example, is a character run of 2 + 1 = 3 cells: one character and three attributes
    // follow.
    const int n = (count & 0x3F) + 1;
    // Checked before the run is written, since a longer one would spill into the next row or, on
    // the last row, past the end of the cells.
    if (n > width - x) {
      throw ArtError{run_at, "a run of " + std::to_string(n) + " cells passes the row's end (" +
                                 std::to_string(width - x) + " cells left)"};
    }
    std::uint8_t* cell = row + kCellBytes * x;
    switch (count & 0xC0) {
      case kRunPairs:
        for (int i = 0; i < 2 * n; ++i) cell[i] = in.Byte("the compressed cells");
        break;
      case kRunCharacter: {
        const std::uint8_t character = in.Byte("the compressed cells");
        for (int i = 0; i < n; ++i)
          cell[2 * i] = character, cell[2 * i + 1] = in.Byte("the compressed cells");
        break;
      }
      case kRunAttribute: {
        const std::uint8_t attribute = in.Byte("the compressed cells");
        for (int i = 0; i < n; ++i)
          cell[2 * i + 1] = attribute, cell[2 * i] = in.Byte("the compressed cells");
        break;
      }
      // The mask leaves four possible values, so this is kRunBoth: two bytes fill all n cells.
      default: {
        const std::uint8_t character = in.Byte("the compressed cells");
        const std::uint8_t attribute = in.Byte("the compressed cells");
        for (int i = 0; i < n; ++i) cell[2 * i] = character, cell[2 * i + 1] = attribute;
        break;
      }
    }
    x += n;
  }
}

}  // namespace

std::string EncodeXBin(const TextArt& art) {
  std::string out(kXBinId);
  PutWord(out, art.width);
  PutWord(out, art.height);
  out += static_cast<char>(art.font_height);
  std::uint8_t flags = kCompressed;
  if (art.palette) flags |= kHasPalette;
  if (!art.font.empty()) flags |= kHasFont;
  if (art.non_blink) flags |= kNonBlink;
  // The flags byte's place is remembered because whether the cells stay compressed is known only
  // after they have been packed.
  const std::size_t flags_at = out.size();
  out += static_cast<char>(flags);
  if (art.palette) out.append(art.palette->begin(), art.palette->end());
  out.append(art.font.begin(), art.font.end());
  const std::size_t cells_at = out.size();
  for (int y = 0; y < art.height; ++y)
    CompressRow(art.cells.data() + kCellBytes * y * art.width, art.width, out);
  // At equal length the plain cells win too. The packed ones are cut off, and the flag is cleared
  // so that a decoder reads the cells as they stand.
  if (out.size() - cells_at >= art.cells.size()) {
    out.resize(cells_at);
    out.append(art.cells.begin(), art.cells.end());
    out[flags_at] = static_cast<char>(flags & ~kCompressed);
  }
  return out;
}

TextArt DecodeXBin(std::string_view content) {
  Reader in{content};
  // substr stops at the end of shorter content, so a file of fewer than five bytes fails here as
  // well.
  if (content.substr(0, kXBinId.size()) != kXBinId) throw ArtError{0, "not an XBin file (no \"XBIN\" id)"};
  in.at = kXBinId.size();
  TextArt art;
  art.width = in.Word("the header");
  art.height = in.Word("the header");
  const std::size_t font_height_at = in.at;
  art.font_height = in.Byte("the header");
  const std::uint8_t flags = in.Byte("the header");
  if (art.width == 0 || art.height == 0) {
    throw ArtError{kXBinId.size(), "picture of " + std::to_string(art.width) + "x" +
                                       std::to_string(art.height) + " cells has no cells"};
  }
  if (flags & kHasPalette) {
    const std::size_t palette_at = in.at;
    const std::string_view palette = in.Take(kPaletteBytes, "the palette");
    art.palette.emplace();
    for (std::size_t i = 0; i < kPaletteBytes; ++i) {
      const auto value = static_cast<std::uint8_t>(palette[i]);
      if (value > 63) {
        throw ArtError{palette_at + i, "palette value " + std::to_string(value) + " is more than 6 bits"};
      }
      (*art.palette)[i] = value;
    }
  }
  if (flags & kHasFont) {
    // The height matters only as the size of a font that follows; without one, whatever the header
    // says is passed on unchecked.
    if (art.font_height < 1 || art.font_height > kMostFontHeight) {
      throw ArtError{font_height_at, "font height " + std::to_string(art.font_height) + " (1-32 fit)"};
    }
    const std::size_t glyphs = flags & kFont512 ? 2 * kGlyphs : kGlyphs;
    const std::string_view font = in.Take(glyphs * art.font_height, "the font");
    art.font.assign(font.begin(), font.end());
  }
  art.non_blink = flags & kNonBlink;
  // Widened before multiplying: 65535 x 65535 is 4294836225, more than a 32-bit int holds.
  const std::size_t cell_count = static_cast<std::size_t>(art.width) * art.height;
  // For 80x25, 2000 cells, compressed content needs at least 32 bytes here (31 x 64 is only 1984)
  // and plain content 4000. The compressed bound is rough; a file that passes it can still run out
  // in Reader::Byte.
  const std::size_t left = content.size() - in.at;
  // A compressed byte stands for at most 64 cells: a size past that is a lie,
  // caught before it costs memory.
  if ((flags & kCompressed) ? cell_count > left * kLongestRun : cell_count * kCellBytes > left) {
    throw ArtError{content.size(), "file ends before the " + std::to_string(art.width) + "x" +
                                       std::to_string(art.height) + " cells the header promises"};
  }
  art.cells.assign(cell_count * kCellBytes, 0);
  if (flags & kCompressed) {
    for (int y = 0; y < art.height; ++y) {
      DecodeCompressedRow(in, art.cells.data() + kCellBytes * static_cast<std::size_t>(y) * art.width,
                          art.width);
    }
  } else {
    const std::string_view cells = in.Take(cell_count * kCellBytes, "the cells");
    std::copy(cells.begin(), cells.end(), art.cells.begin());
  }
  // A SAUCE record still attached to the content would end up here as surplus bytes.
  if (in.at != content.size()) {
    throw ArtError{in.at, std::to_string(content.size() - in.at) + " bytes after the last cell"};
  }
  return art;
}

}  // namespace zepa
