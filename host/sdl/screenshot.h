#pragma once
// Screenshots of the window host: the raw 720x400 picture as PNG, named after
// the program with a counter, never over an existing file.
#include <cstdint>
#include <filesystem>
#include <string>

namespace zepa {

// The first of DIR/PROGRAM-001.png, -002.png ... that does not exist yet;
// "" when all 999 are taken.
std::filesystem::path NextScreenshotPath(const std::filesystem::path& dir, const std::string& program);

// Writes the picture to the next free name in the current directory. Returns
// the path written, or a message starting with "cannot".
std::string SaveScreenshot(const std::string& program, const std::uint8_t* rgba);

}  // namespace zepa
