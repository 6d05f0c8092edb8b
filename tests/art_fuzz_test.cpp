// The text-art readers against broken files: the pack's own screens
// exported as XBin, binary text and ANSI, then mutated at random (flipped
// and random bytes, cuts, inserted runs, a SAUCE record's fields changed).
// Each read must give a picture that holds exactly its cells or refuse
// with an ArtError at an offset inside the file; a sanitizer build catches
// any read past the file. The same loop runs as a libFuzzer harness
// (fuzz/art_file_fuzzer.cpp).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/headless/art_export.h"
#include "platform/sauce.h"
#include "platform/text_art.h"
#include "platform/xbin.h"
#include "reader/content/reader_content.h"
#include "tests/test_support.h"

namespace zepa {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int kMutations = 4000;
#else
constexpr int kMutations = 40000;
#endif

using test::Random;

std::vector<std::pair<ArtFormat, std::string>> Seeds() {
  std::vector<std::pair<ArtFormat, std::string>> seeds;
  for (const char* stored : {"reader/content/screens/contents.bin", "appgen/content/menu.bin"}) {
    const std::string screen = test::ReadFile(std::string(ZEPA_BINARY_DIR) + "/" + stored);
    FrameCapture frame;
    std::copy_n(screen.begin(), std::min(screen.size(), frame.text.size()), frame.text.begin());
    std::copy(content::kMagazineFont.begin(), content::kMagazineFont.end(), frame.font.begin());
    const ArtCredits credits{"fuzz"};
    seeds.emplace_back(ArtFormat::kXBin, ExportArt(frame, ArtKind::kXBin, credits, GlyphCharacters{}));
    seeds.emplace_back(ArtFormat::kBinaryText,
                       ExportArt(frame, ArtKind::kBinaryText, credits, GlyphCharacters{}));
    seeds.emplace_back(ArtFormat::kAnsi, ExportArt(frame, ArtKind::kAnsi, credits, GlyphCharacters{}));
  }
  return seeds;
}

void Mutate(Random& rng, std::string& bytes) {
  if (bytes.empty()) return;
  switch (rng.Below(6)) {
    case 0:
      bytes[rng.Below(bytes.size())] ^= static_cast<char>(1 << rng.Below(8));
      return;
    case 1:
      bytes[rng.Below(bytes.size())] = static_cast<char>(rng.Below(256));
      return;
    case 2:
      bytes.resize(rng.Below(bytes.size() + 1));
      return;
    case 3:
      bytes.insert(rng.Below(bytes.size() + 1),
                   std::string(1 + rng.Below(16), static_cast<char>(rng.Below(256))));
      return;
    case 4:  // a field of the header or of the SAUCE record at the end
      for (std::size_t n = 1 + rng.Below(4); n > 0; --n) {
        const std::size_t at = rng.OneIn(2)
                                   ? rng.Below(std::min<std::size_t>(16, bytes.size()))
                                   : bytes.size() - 1 - rng.Below(std::min<std::size_t>(40, bytes.size()));
        bytes[at] = static_cast<char>(rng.OneIn(2) ? 0xFF : rng.Below(256));
      }
      return;
    default:  // escape sequences with large or missing parameters
      bytes.insert(rng.Below(bytes.size() + 1), rng.OneIn(2) ? "\x1b[99999;0H" : "\x1b[");
      return;
  }
}

TEST(ArtFuzz, EveryMutatedFileIsReadOrRefusedInsideIt) {
  const auto seeds = Seeds();
  ASSERT_EQ(seeds.size(), 6u);
  Random rng{0x5A5CE'F11E'2026ull};
  int accepted = 0, refused = 0;
  for (int n = 0; n < kMutations; ++n) {
    const auto& [format, seed] = seeds[rng.Below(seeds.size())];
    std::string file = seed;
    for (std::size_t k = 1 + rng.Below(3); k > 0; --k) Mutate(rng, file);
    try {
      const TextArt art = ReadArtFile(file, format);
      ASSERT_EQ(art.cells.size(), 2u * art.width * art.height) << "case " << n;
      ++accepted;
    } catch (const ArtError& error) {
      ASSERT_LE(error.offset, file.size()) << "case " << n << ": " << error.message;
      ASSERT_FALSE(error.message.empty()) << "case " << n;
      ++refused;
    }
  }
  // Both ways out are taken often, so the mutations reach past the first checks.
  EXPECT_GT(accepted, kMutations / 20);
  EXPECT_GT(refused, kMutations / 20);
}

}  // namespace
}  // namespace zepa
