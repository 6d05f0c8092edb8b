/*
 * Translates between code page bytes, Unicode code points and UTF-8. Going to Unicode is an index
 * into two glyph tables; going back is a binary search in a table built from those same tables at
 * compile time, so the two directions cannot drift apart. The string functions pair these lookups
 * with the UTF-8 encoder and decoder, one character at a time. Nothing here keeps state between
 * calls.
 */
#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace zepa {
namespace {

// Glyph forms of the codes below 32 and of 127, then of 128-255.
constexpr std::array<char32_t, 32> kLowGlyphs = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  //
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  //
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  //
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
constexpr char32_t kHouse = 0x2302;  // code 127

// Indexed by code - 128: code E1h is element 97, U+00DF.
constexpr std::array<char32_t, 128> kHighGlyphs = {
    // 80h: accented letters
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  //
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
    // 90h
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  //
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  //
    // A0h
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  //
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
    // B0h: shades and box drawing
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  //
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
    // C0h
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  //
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
    // D0h: box drawing and blocks
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  //
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
    // E0h: Greek and mathematics
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  //
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  //
    // F0h
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  //
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  //
};

// Other spellings of glyphs the code page has, as typed by people and fonts.
constexpr std::array<std::pair<char32_t, std::uint8_t>, 7> kLookAlikes = {{
    {0x03B2, 0xE1},  // Greek beta, shown by the sharp s
    {0x03BC, 0xE6},  // Greek mu, the micro sign
    {0x2126, 0xEA},  // ohm sign
    {0x2211, 0xE4},  // n-ary summation
    {0x03D5, 0xED},  // phi symbol
    {0x2205, 0xED},  // empty set, drawn like phi
    {0x2208, 0xEE},  // element of, drawn like epsilon
}};

// One reverse mapping; table order depends on the code point alone.
struct Entry {
  char32_t unicode;
  std::uint8_t code;
};

// Codes 1-31, 127, 128-255 and the look-alikes: 167 entries. It must match what BuildReverseTable
// stores; too small a count would index past the array, which constant evaluation rejects. Code 0
// is left out because UnicodeToCp437 answers it directly.
constexpr std::size_t kNonAsciiCount = 31 + 1 + 128 + kLookAlikes.size();

// Everything outside plain ASCII, sorted by code point for binary search.
constexpr std::array<Entry, kNonAsciiCount> BuildReverseTable() {
  std::array<Entry, kNonAsciiCount> table{};
  std::size_t n = 0;
  for (int code = 1; code < 32; ++code) table[n++] = {kLowGlyphs[code], static_cast<std::uint8_t>(code)};
  table[n++] = {kHouse, 127};
  for (int code = 128; code < 256; ++code) {
    table[n++] = {kHighGlyphs[code - 128], static_cast<std::uint8_t>(code)};
  }
  for (const auto& [unicode, code] : kLookAlikes) table[n++] = {unicode, code};
  std::sort(table.begin(), table.end(), [](const Entry& a, const Entry& b) { return a.unicode < b.unicode; });
  return table;
}

constexpr auto kReverse = BuildReverseTable();

constexpr bool HasNoDuplicates() {
  // Equal code points are neighbours after the sort, so comparing adjacent entries is enough. A
  // duplicate would leave the code found to chance, as std::sort does not keep the order of
  // equals.
  for (std::size_t i = 1; i < kReverse.size(); ++i) {
    if (kReverse[i - 1].unicode == kReverse[i].unicode) return false;
  }
  return true;
}
static_assert(HasNoDuplicates(), "a code point maps to two codes");

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

char32_t Cp437ToUnicode(std::uint8_t code) {
  if (code < 32) return kLowGlyphs[code];
  if (code < 127) return code;
  // Must come before the last return, where 127 would give index -1.
  if (code == 127) return kHouse;
  return kHighGlyphs[code - 128];
}

std::optional<std::uint8_t> UnicodeToCp437(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return static_cast<std::uint8_t>(c);
  if (c == 0) return std::uint8_t{0};
  // The graphic symbols of these codes are reached through their own code points: U+2302 gives
  // 127, but U+007F gives nothing.
  if (c < 0x20 || c == 0x7F) return std::nullopt;
  const auto it = std::lower_bound(kReverse.begin(), kReverse.end(), c,
                                   [](const Entry& e, char32_t value) { return e.unicode < value; });
  // lower_bound stops at the first entry not below c, which may be another character: U+0080 lands
  // on U+00A0 and is refused. Look-alikes do not round-trip: U+03B2 gives E1h, which converts back
  // to U+00DF.
  if (it == kReverse.end() || it->unicode != c) return std::nullopt;
  return it->code;
}

void AppendUtf8(std::string& out, char32_t c) {
  // Replaced before the length is chosen, so the substitute is written as an ordinary three-byte
  // sequence.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // U+263A becomes E2 98 BA: the top four bits, then two groups of six.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string out;
  // Only a lower bound, since codes from 128 up take two or three bytes each.
  out.reserve(cp437.size());
  for (const char byte : cp437) AppendUtf8(out, Cp437ToUnicode(static_cast<std::uint8_t>(byte)));
  return out;
}

std::optional<Utf8Char> DecodeUtf8(std::string_view utf8, std::size_t pos) {
  const auto lead = static_cast<unsigned char>(utf8[pos]);
  std::size_t length;
  char32_t value;
  // The smallest value that needs this length; anything below it is an overlong form.
  char32_t minimum;
  if (lead < 0x80) {
    return Utf8Char{lead, 1};
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    // A continuation byte in lead position, or F8h and above.
    return std::nullopt;
  }
  // Checked before the loop reads further bytes. The subtraction relies on pos lying inside the
  // text; otherwise it would wrap.
  if (utf8.size() - pos < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(utf8[pos + i]);
    if (!IsContinuation(byte)) return std::nullopt;
    value = (value << 6) | (byte & 0x3F);
  }
  // C0 80 decodes to 0, below the minimum 80h, and is refused; so are ED A0 80 (U+D800) and F4 90
  // 80 80 (U+110000).
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
  return Utf8Char{value, length};
}

std::optional<std::string> Utf8ToCp437(std::string_view utf8, std::size_t* bad_offset) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    const auto c = DecodeUtf8(utf8, pos);
    // Malformed and unmappable input both end up as an empty code. C3 A9 decodes to U+00E9 and
    // gives 82h.
    const auto code = c ? UnicodeToCp437(c->code) : std::nullopt;
    if (!code) {
      // pos has not moved past the failing character: "A" followed by U+4E00 reports 1. On success
      // bad_offset is not written.
      if (bad_offset) *bad_offset = pos;
      return std::nullopt;
    }
    out += static_cast<char>(*code);
    pos += c->length;
  }
  return out;
}

}  // namespace zepa
