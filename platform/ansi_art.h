#pragma once
// ANSI art (.ans): code page 437 text with ANSI.SYS escape sequences for
// the colours (SGR) and the cursor, as ANSI editors save it for an 80
// column screen that wraps at its right edge.
#include <array>
#include <string>
#include <string_view>

#include "platform/text_art.h"

namespace zepa {

// The cells as ANSI art: every cell written, colours set where they
// change (bold for the bright foregrounds, blink for attribute bit 7),
// rows left to wrap. With `characters` each code is written as that
// Unicode character in UTF-8 (for terminals), else as its code page 437
// byte; the few bytes an ANSI reader acts upon (BEL, BS, TAB, LF, CR, the
// end-of-file byte and ESC) are then written as blanks.
std::string EncodeAnsi(const TextArt& art, const std::array<char32_t, 256>* characters = nullptr);

// Reads code page 437 ANSI art onto a screen of `width` x `rows` cells that
// starts blank in light grey on black. The sequences an ANSI editor saves
// are understood (SGR colours, bold, blink, reverse; cursor position and
// moves, save and restore; clearing the screen and the rest of a line);
// others are skipped. The end-of-file byte ends the picture. Throws
// ArtError where a character would land below the last row.
TextArt DecodeAnsi(std::string_view content, int width = kColumns, int rows = kRows);

}  // namespace zepa
