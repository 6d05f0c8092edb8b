#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zepa {

// Writes interleaved stereo 16-bit samples as a PCM WAV file (a regular
// file only; nothing is left of it when writing fails). Returns a message
// naming the file and the reason, or nothing.
std::optional<std::string> WriteWav(const std::string& path, const std::vector<std::int16_t>& stereo,
                                    int rate_hz);

}  // namespace zepa
