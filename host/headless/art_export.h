#pragma once
// What is on screen as a file of the text-art world, with its SAUCE
// record: an XBin with the loaded font and the palette as the frame began,
// ANSI art (code page 437, or UTF-8 for terminals) or binary text. The
// attribute bytes are the screen's own: bit 7 blinks, as it does here.
#include <string>

#include "host/terminal/glyph_characters.h"
#include "platform/frame.h"

namespace zepa {

enum class ArtKind { kXBin, kAnsi, kAnsiUtf8, kBinaryText };

// The SAUCE record's words about the picture.
struct ArtCredits {
  std::string title;
  std::string author = "ZEPA staff";
  std::string group = "ZEPA";
  std::string date = "19960601";  // the month
};

// For kAnsiUtf8, `characters` says which character shows each code.
std::string ExportArt(const FrameCapture& frame, ArtKind kind, const ArtCredits& credits,
                      const GlyphCharacters& characters);

}  // namespace zepa
