#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zepa {

// Writes interleaved stereo 16-bit samples as a PCM WAV file. Returns "" on
// success, else a message naming the file and the reason.
std::string WriteWav(const std::string& path, const std::vector<std::int16_t>& stereo, int rate_hz);

}  // namespace zepa
