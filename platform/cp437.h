#pragma once
// Code page 437, the adapter's character set, and its Unicode forms.
// Content sources and host text input are UTF-8; the screen holds cp437 bytes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zepa {

// The glyph's Unicode form: 0 -> U+0000, 1-31 and 127 their graphic symbols
// (1 -> U+263A, 127 -> U+2302), 32-126 ASCII, 128-255 the code page's letters,
// line drawings and symbols (255 -> U+00A0).
char32_t Cp437ToUnicode(std::uint8_t code);

// The reverse. Control characters other than U+0000 and characters the code
// page cannot show give nullopt. A few look-alikes are accepted too
// (Greek beta for sharp s, micro vs. mu, ohm vs. omega, n-ary sum vs. sigma).
std::optional<std::uint8_t> UnicodeToCp437(char32_t c);

// One character decoded from UTF-8 and the bytes it took.
struct Utf8Char {
  char32_t code;
  std::size_t length;
};

// Decodes the character that starts at utf8[pos] (pos < utf8.size());
// nullopt when the sequence is malformed: truncated, overlong, a surrogate
// or past U+10FFFF.
std::optional<Utf8Char> DecodeUtf8(std::string_view utf8, std::size_t pos);

// Appends c as UTF-8 (code points past U+10FFFF and surrogates as U+FFFD).
void AppendUtf8(std::string& out, char32_t c);

// Every byte through Cp437ToUnicode.
std::string Cp437ToUtf8(std::string_view cp437);

// Decodes UTF-8 and maps every character. On a malformed sequence or an
// unmappable character returns nullopt and, when bad_offset is given, stores
// the byte offset at which the offending character starts.
std::optional<std::string> Utf8ToCp437(std::string_view utf8, std::size_t* bad_offset = nullptr);

}  // namespace zepa
