#pragma once
// Screenshots and golden pictures as PNG files.
#include <cstdint>
#include <optional>
#include <string>

namespace zepa {

// Writes an 8-bit RGBA PNG of width x height pixels (rows top first, no
// padding) with libpng. Nothing on success, else a message naming the file
// and the reason.
std::optional<std::string> WritePng(const std::string& path, const std::uint8_t* rgba, int width, int height);

}  // namespace zepa
