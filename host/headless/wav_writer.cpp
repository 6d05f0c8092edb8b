#include "host/headless/wav_writer.h"

#include "host/headless/output_file.h"

namespace zepa {

namespace {
void Put16(OutputFile& out, std::uint16_t v) {
  const char bytes[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
  out.Write(bytes, 2);
}
void Put32(OutputFile& out, std::uint32_t v) {
  Put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
  Put16(out, static_cast<std::uint16_t>(v >> 16));
}
}  // namespace

std::optional<std::string> WriteWav(const std::string& path, const std::vector<std::int16_t>& stereo,
                                    int rate_hz) {
  constexpr int kChannels = 2;
  constexpr int kBytesPerSample = 2;
  OutputFile out(path);
  const auto data_bytes = static_cast<std::uint32_t>(stereo.size() * kBytesPerSample);
  out.Write("RIFF", 4);
  Put32(out, 36 + data_bytes);
  out.Write("WAVEfmt ", 8);
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, kChannels);
  Put32(out, static_cast<std::uint32_t>(rate_hz));
  Put32(out, static_cast<std::uint32_t>(rate_hz * kChannels * kBytesPerSample));
  Put16(out, kChannels * kBytesPerSample);
  Put16(out, 16);
  out.Write("data", 4);
  Put32(out, data_bytes);
  for (std::int16_t sample : stereo) Put16(out, static_cast<std::uint16_t>(sample));
  return out.Commit();
}

}  // namespace zepa
