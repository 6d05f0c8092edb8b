#pragma once
// The reader's built-in content, compiled from the sources beside this file.
#include <cstdint>
#include <span>

namespace zepa::content {

extern const std::span<const std::uint8_t> kContentsScreen;  // ScreenImage, 4000 bytes
extern const std::span<const std::uint8_t> kExitScreen;      // ScreenImage, 4000 bytes
extern const std::span<const std::uint8_t> kFrameScreen;     // ScreenImage, 4000 bytes
extern const std::span<const std::uint8_t> kIntroImage;      // CrunchedImage, at most 968 bytes
extern const std::span<const std::uint8_t> kMagazineFont;    // FontImage, 4096 bytes
extern const std::span<const std::uint8_t> kMusicModule;     // HSC module, 5043 bytes

// The characters the magazine font's source names, 256 little-endian code points (0: none).
extern const std::span<const std::uint8_t> kMagazineFontNames;

}  // namespace zepa::content
