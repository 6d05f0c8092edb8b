// libFuzzer entry point for the text-art readers (XBin, binary text, ANSI,
// each behind its SAUCE record): any bytes are read as each format; a
// reader may refuse them only with an ArtError inside the file, and a
// picture it accepts holds exactly its cells. ASan watches every read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/sauce.h"
#include "platform/text_art.h"
#include "platform/xbin.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Exactly the input, in a buffer of its own, so a read past it is caught.
  const std::vector<char> bytes(data, data + size);
  const std::string_view file(bytes.data(), bytes.size());
  for (const zepa::ArtFormat format :
       {zepa::ArtFormat::kXBin, zepa::ArtFormat::kBinaryText, zepa::ArtFormat::kAnsi}) {
    try {
      const zepa::TextArt art = zepa::ReadArtFile(file, format);
      if (art.cells.size() != 2 * static_cast<std::size_t>(art.width) * art.height) std::abort();
      if (format == zepa::ArtFormat::kXBin && zepa::DecodeXBin(zepa::EncodeXBin(art)).cells != art.cells) {
        std::abort();
      }
    } catch (const zepa::ArtError& error) {
      if (error.offset > size || error.message.empty()) std::abort();
    }
  }
  return 0;
}
