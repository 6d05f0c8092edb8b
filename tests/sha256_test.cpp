/*
 * Checks Sha256Hex against known digests, then checks that flipping one bit of a 256-byte input
 * changes the result.
 */
#include "host/headless/sha256.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zepa {
namespace {

std::string HashOf(const std::string& text) {
  // The length comes from size(), not from a terminator, so zero bytes inside the text count and
  // an empty string is hashed as zero bytes.
  return Sha256Hex({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

struct Vector {
  std::string message;
  const char* digest;
};

// Published test vectors, and lengths around the padding boundaries
// (55 bytes fit one final block, 56 need two, 64 fill a block exactly).
TEST(Sha256, MatchesKnownDigests) {
  const Vector vectors[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopq"
       "rs"
       "tnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
      {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
      {std::string(1'000'000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& v : vectors) {
    // A failure names messages over 64 bytes by length, so the longest prints as "1000000 bytes"
    // instead of flooding the log.
    SCOPED_TRACE(v.message.size() > 64 ? std::to_string(v.message.size()) + " bytes" : v.message);
    // Compared as text, so case matters: the table's digests must stay lowercase.
    EXPECT_EQ(HashOf(v.message), v.digest);
  }
}

TEST(Sha256, EveryByteValueCounts) {
  std::vector<std::uint8_t> bytes(256);
  for (int i = 0; i < 256; ++i) bytes[i] = static_cast<std::uint8_t>(i);
  const std::string original = Sha256Hex(bytes);
  // Index 200 lies in the fourth 64-byte block (192-255); its value goes from 0xC8 to 0x48.
  bytes[200] ^= 0x80;
  EXPECT_NE(Sha256Hex(bytes), original);
  // 32 digest bytes, two hex digits each.
  EXPECT_EQ(original.size(), 64u);
}

}  // namespace
}  // namespace zepa
