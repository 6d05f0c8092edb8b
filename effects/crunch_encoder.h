#pragma once
// The CrunchedImage encoder used by the build tool crunchc.
//
// What the encoder may leave out: the programs clear the screen (ClrScr, in a
// black-background attribute) before decoding, so a cell the image does not
// cover shows a blank on black. A cell is therefore "clear" when its
// character is 32 and its background is black (attribute bits 4-6 zero);
// its foreground and blink bit cannot be seen on a blank. Clear cells at the
// end of a row are left out; every other cell is written with exactly its
// character and attribute. Decoding the result with UncrunchScreen onto a
// screen of blanks on black thus shows the same picture: every written cell
// equal, every omitted cell clear.
//
// Layout of the result: a foreground code, then 16 (black background); then
// for each of the rows 1..rows the row's cells up to its last non-clear cell
// and a new-row code. Colour codes appear only where the attribute changes
// (foreground, background, blink toggle, each only if it differs); a run of
// equal cells becomes a blank run (25) or a character run (26) where that is
// shorter than literals; characters 0-31, which cannot be literals, are
// written as character runs.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

#include "platform/attribute.h"
#include "platform/text_mode_geometry.h"

namespace zepa {

// Bad input to the encoder; what() says what and where (1-based row, column).
struct CrunchError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// True for a cell the encoder may omit (see above).
constexpr bool IsClearCell(std::uint8_t character, std::uint8_t attribute) {
  return character == ' ' && attribute::Background(attribute) == text_colour::kBlack;
}

// Encodes a 4000-byte screen. rows is 0..25; rows after `rows` must be
// clear. Throws CrunchError when the screen is not 4000 bytes, rows is out of
// range or a cell below row `rows` is not clear.
std::vector<std::uint8_t> CrunchScreen(std::span<const std::uint8_t> screen, int rows);

}  // namespace zepa
