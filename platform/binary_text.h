#pragma once
// Binary text (.bin): the cells as the adapter's memory holds them,
// character then attribute, row after row; the width comes from the SAUCE
// record (its FileType is half the width).
#include <string>
#include <string_view>

#include "platform/text_art.h"

namespace zepa {

std::string EncodeBinaryText(const TextArt& art);

// Throws ArtError when the content is no whole number of rows.
TextArt DecodeBinaryText(std::string_view content, int width);

}  // namespace zepa
