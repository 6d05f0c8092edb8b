// Random CrunchedImages, weighted toward the code bytes 0-31, decoded into a
// screen inside a guarded buffer: the decoder must never write outside the
// screen and never read past its length (the source span ends exactly at
// the length, so a sanitizer build catches any read beyond it), and bytes
// past the length must not change the result.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "effects/crunch.h"
#include "tests/test_support.h"

namespace zepa {
namespace {

constexpr std::size_t kScreenBytes = 4000;
constexpr std::size_t kGuardBytes = 256;
constexpr std::uint8_t kGuard = 0xA5;
constexpr int kInputs = 1'000'000;
constexpr std::size_t kMaxLength = 600;

using test::Random;

void FillRandom(Random& rng, std::span<std::uint8_t> bytes) {
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    const std::uint64_t r = rng.Next();
    for (std::size_t k = 0; k < 4 && i + k < bytes.size(); ++k) {
      const auto word = static_cast<std::uint16_t>(r >> (16 * k));
      // Half the bytes are codes 0-31, so runs, rows and colours are frequent.
      bytes[i + k] =
          (word & 0x100) ? static_cast<std::uint8_t>(word & 0x1F) : static_cast<std::uint8_t>(word);
    }
  }
}

bool GuardsIntact(const std::vector<std::uint8_t>& buffer) {
  static const std::vector<std::uint8_t> guard(kGuardBytes, kGuard);
  return std::memcmp(buffer.data(), guard.data(), kGuardBytes) == 0 &&
         std::memcmp(buffer.data() + buffer.size() - kGuardBytes, guard.data(), kGuardBytes) == 0;
}

TEST(CrunchFuzz, RandomImagesStayInsideTheScreenAndTheirLength) {
  Random rng{20261222};
  std::vector<std::uint8_t> guarded(kGuardBytes + kScreenBytes + kGuardBytes, kGuard);
  const std::span<std::uint8_t> screen = std::span(guarded).subspan(kGuardBytes, kScreenBytes);
  // Inputs sit at the very end of this allocation.
  std::vector<std::uint8_t> source_storage(kMaxLength + 8);
  std::vector<std::uint8_t> check_screen(kScreenBytes), reference_screen(kScreenBytes);

  for (int n = 0; n < kInputs; ++n) {
    const std::size_t length = rng.Next() % (kMaxLength + 1);
    const std::span<std::uint8_t> source = std::span(source_storage).last(length);
    FillRandom(rng, source);
    UncrunchScreen(source, screen);
    if (!GuardsIntact(guarded))
      FAIL() << "input " << n << " of length " << length << " wrote outside the screen";

    if (n % 64 == 0 && length > 0) {
      // Bytes past the image change nothing: decode a prefix of a longer
      // source and compare with a copy of the prefix alone.
      const std::size_t prefix = rng.Next() % length;
      const std::vector<std::uint8_t> alone(source.begin(),
                                            source.begin() + static_cast<std::ptrdiff_t>(prefix));
      std::fill(check_screen.begin(), check_screen.end(), 0);
      std::fill(reference_screen.begin(), reference_screen.end(), 0);
      UncrunchScreen(source.first(prefix), check_screen);
      UncrunchScreen(alone, reference_screen);
      if (check_screen != reference_screen)
        FAIL() << "input " << n << ": bytes past the image's " << prefix << " were decoded";
    }
  }
}

}  // namespace
}  // namespace zepa
