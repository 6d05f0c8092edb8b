#pragma once
// Screenshots of the window host: the picture as the window shows it (the
// 4:3 shape at the window's size) and the 720x400 original beside it, as
// PNG, named after the program with a counter; each file is created new,
// never over an existing file and never through a link.
#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace zepa {

// The first of DIR/PROGRAM-001.png, -002.png ... that no file or link (a
// dangling one included) has yet, nor its original DIR/PROGRAM-NNN-720x400.png;
// "" when all 999 are taken.
std::filesystem::path NextScreenshotPath(const std::filesystem::path& dir, const std::string& program);
// The original's name beside a screenshot's.
std::filesystem::path OriginalPathOf(const std::filesystem::path& shot);

// Writes the picture (720x400 RGBA) scaled as shown to `shown`'s size, and
// the original, to the next free names in the current directory. Returns
// the files written, with full paths, or a message starting with "cannot"
// (and nothing is left of the pair).
std::string SaveScreenshot(const std::string& program, const std::uint8_t* rgba, SDL_Rect shown);

}  // namespace zepa
