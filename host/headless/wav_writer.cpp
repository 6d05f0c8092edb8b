/*
 * Writes 16-bit stereo sound as a WAV file whose length is not known at the start. The constructor
 * writes a header with both sizes 0, Add appends samples and counts their bytes, and Finish goes
 * back to fill in the sizes. Finish must therefore come before the output file is committed.
 */
#include "host/headless/wav_writer.h"

#include "host/headless/output_file.h"

namespace zepa {

namespace {

constexpr int kChannels = 2;
constexpr int kBytesPerSample = 2;
constexpr std::size_t kHeaderBytes = 44;
// Byte offsets of the two size fields in the header the constructor writes; a change to its layout
// must change them and kHeaderBytes too.
constexpr std::size_t kRiffSizeAt = 4, kDataSizeAt = 40;
// The RIFF size field counts the file less its first 8 bytes in 32 bits.
constexpr std::uint64_t kMostDataBytes = 0xFFFFFFFFu - (kHeaderBytes - 8);

// Low byte first, as WAV requires, whatever the byte order of the host.
void Put16(std::string& out, std::uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}
void Put32(std::string& out, std::uint32_t v) {
  Put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
  Put16(out, static_cast<std::uint16_t>(v >> 16));
}

}  // namespace

WavWriter::WavWriter(OutputFile& out, int rate_hz) : out_(out) {
  std::string header = "RIFF";
  Put32(header, 0);  // set by Finish
  header += "WAVEfmt ";
  Put32(header, 16);
  Put16(header, 1);  // PCM
  Put16(header, kChannels);
  Put32(header, static_cast<std::uint32_t>(rate_hz));
  // Bytes per second: 48000 Hz gives 48000 * 2 * 2 = 192000.
  Put32(header, static_cast<std::uint32_t>(rate_hz * kChannels * kBytesPerSample));
  Put16(header, kChannels * kBytesPerSample);
  Put16(header, 16);
  header += "data";
  Put32(header, 0);  // set by Finish
  out_.Write(header);
}

// `count` is in single samples, not left and right pairs.
void WavWriter::Add(const std::int16_t* stereo, std::size_t count) {
  data_bytes_ += count * kBytesPerSample;
  // The total keeps growing past the limit although nothing more is written, and that is how
  // Finish learns of the overflow.
  if (data_bytes_ > kMostDataBytes) return;
  bytes_.clear();
  for (std::size_t i = 0; i < count; ++i) Put16(bytes_, static_cast<std::uint16_t>(stereo[i]));
  out_.Write(bytes_);
}

std::optional<std::string> WavWriter::Finish() {
  if (data_bytes_ > kMostDataBytes) return "more sound than a WAV file holds (4 GiB)";
  std::string size;
  // The header's 36 bytes after this field, plus the samples: 1000 bytes of sound give 1036.
  Put32(size, static_cast<std::uint32_t>(kHeaderBytes - 8 + data_bytes_));
  out_.WriteAt(kRiffSizeAt, size.data(), size.size());
  size.clear();
  Put32(size, static_cast<std::uint32_t>(data_bytes_));
  out_.WriteAt(kDataSizeAt, size.data(), size.size());
  return std::nullopt;
}

std::optional<std::string> WriteWav(const std::string& path, const std::vector<std::int16_t>& stereo,
                                    int rate_hz) {
  OutputFile out(path);
  WavWriter wav(out, rate_hz);
  wav.Add(stereo.data(), stereo.size());
  // Returning here leaves `out` uncommitted, so its destructor removes the file.
  if (std::optional<std::string> failure = wav.Finish()) return "cannot write " + path + ": " + *failure;
  return out.Commit();
}

}  // namespace zepa
