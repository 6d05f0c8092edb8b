#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zepa {

class OutputFile;

// Interleaved stereo 16-bit samples as a PCM WAV file, written as they come
// (the sizes in the header are set at the end), so a recording of any
// length needs no more memory than a batch.
class WavWriter {
 public:
  WavWriter(OutputFile& out, int rate_hz);
  void Add(const std::int16_t* stereo, std::size_t count);
  // Sets the header's sizes. Returns why the file cannot hold the samples,
  // or nothing (the file is then for the caller to commit).
  std::optional<std::string> Finish();

 private:
  OutputFile& out_;
  std::uint64_t data_bytes_ = 0;
  std::string bytes_;
};

// Writes the samples as a WAV file at `path` (a regular file only; nothing
// is left of it when writing fails). Returns a message naming the file and
// the reason, or nothing.
std::optional<std::string> WriteWav(const std::string& path, const std::vector<std::int16_t>& stereo,
                                    int rate_hz);

}  // namespace zepa
