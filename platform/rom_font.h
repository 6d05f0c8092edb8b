#pragma once
// The adapter's built-in 8x16 code page 437 font.
#include <cstdint>
#include <span>

namespace zepa::content {
extern const std::span<const std::uint8_t> kRomFont;  // FontImage, 4096 bytes
}
