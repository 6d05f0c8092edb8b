#pragma once
// SHA-256 digests, for comparing pictures, sound and files by a short name.
#include <cstdint>
#include <span>
#include <string>

namespace zepa {

// The digest of data as 64 lower-case hex digits.
std::string Sha256Hex(std::span<const std::uint8_t> data);

}  // namespace zepa
