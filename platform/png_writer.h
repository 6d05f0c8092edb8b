#pragma once
// Screenshots and golden pictures as PNG files.
#include <cstdint>
#include <string>

namespace zepa {

// Writes an 8-bit RGBA PNG of width x height pixels (rows top first, no
// padding) with libpng. Returns "" on success, else a message naming the
// file and the reason.
std::string WritePng(const std::string& path, const std::uint8_t* rgba, int width, int height);

}  // namespace zepa
