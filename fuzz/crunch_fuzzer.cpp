// libFuzzer entry point for the crunched screen decoder: it must never read
// past its length nor write outside the screen (ASan watches both).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "effects/crunch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Exactly the input, in a buffer of its own, so a read past it is caught.
  std::vector<std::uint8_t> source(data, data + size);
  auto screen = std::make_unique<std::uint8_t[]>(4000);
  zepa::UncrunchScreen(source, std::span<std::uint8_t>(screen.get(), 4000),
                       static_cast<std::uint16_t>(size > 0xFFFF ? 0xFFFF : size));
  return 0;
}
