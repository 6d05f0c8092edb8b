#pragma once
// XBin ("XBIN", 1Ah, width, height, font height, flags; then the palette,
// the font and the cells, the cells optionally compressed row by row).
#include <string>
#include <string_view>

#include "platform/text_art.h"

namespace zepa {

// The picture as an XBin file's content (no SAUCE record), its cells
// compressed where that is shorter.
std::string EncodeXBin(const TextArt& art);

// The content of an XBin file (the SAUCE record already split off).
// Throws ArtError at the offset of the first fault.
TextArt DecodeXBin(std::string_view content);

}  // namespace zepa
