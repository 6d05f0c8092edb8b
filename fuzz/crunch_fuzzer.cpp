// libFuzzer entry point for the crunched screen decoder: it must never read
// past its image nor write outside the screen (ASan watches both).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "effects/crunch.h"
#include "platform/text_mode_geometry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Exactly the input, in a buffer of its own, so a read past it is caught.
  std::vector<std::uint8_t> source(data, data + size);
  auto screen = std::make_unique<std::uint8_t[]>(zepa::kPageBytes);
  zepa::UncrunchScreen(source, std::span<std::uint8_t>(screen.get(), zepa::kPageBytes));
  return 0;
}
