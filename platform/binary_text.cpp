/*
 * Copies cells to and from raw bytes unchanged; the bytes carry no dimensions, so decoding works
 * out the height from their count and the given width.
 */
#include "platform/binary_text.h"

#include <algorithm>

namespace zepa {

std::string EncodeBinaryText(const TextArt& art) { return std::string(art.cells.begin(), art.cells.end()); }

TextArt DecodeBinaryText(std::string_view content, int width) {
  const std::size_t row_bytes = kCellBytes * static_cast<std::size_t>(width);
  if (width <= 0 || content.empty() || content.size() % row_bytes != 0) {
    // Points at the start of the incomplete row: 330 bytes in rows of 160 give 320.
    throw ArtError{content.size() - content.size() % std::max<std::size_t>(row_bytes, 1),
                   std::to_string(content.size()) + " bytes are no whole number of " + std::to_string(width) +
                       "-column rows (" + std::to_string(row_bytes) + " bytes each)"};
  }
  TextArt art;
  art.width = width;
  art.height = static_cast<int>(content.size() / row_bytes);
  art.cells.assign(content.begin(), content.end());
  return art;
}

}  // namespace zepa
