#pragma once
// The generator's built-in pictures and font, compiled from the sources beside this file.
#include <cstdint>
#include <span>

namespace zepa::content {

extern const std::span<const std::uint8_t> kGeneratorFont;   // FontImage, 4096 bytes
extern const std::span<const std::uint8_t> kMenuScreen;      // CrunchedImage, at most 2056 bytes
extern const std::span<const std::uint8_t> kFormScreen;      // CrunchedImage, at most 1074 bytes
extern const std::span<const std::uint8_t> kMailScreen;      // CrunchedImage, at most 1146 bytes
extern const std::span<const std::uint8_t> kFarewellScreen;  // CrunchedImage, at most 309 bytes

// The characters the generator font's source names, 256 little-endian code points (0: none).
extern const std::span<const std::uint8_t> kGeneratorFontNames;

}  // namespace zepa::content
