// libFuzzer entry point for the terminal's key parser: any bytes, split at
// any points and at any times, must be parsed without hanging or crashing,
// and once everything has expired nothing may be left waiting.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "host/terminal/key_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zepa::KeyParser parser;
  std::vector<zepa::KeyEvent> keys;
  std::int64_t now_ms = 0;
  std::size_t at = 0;
  // The first byte of each piece says how long it is and how much later it arrives.
  while (at < size) {
    const std::uint8_t control = data[at++];
    const std::size_t length = std::min<std::size_t>(control & 0x0F, size - at);
    now_ms += control >> 4;
    parser.Feed(std::string_view(reinterpret_cast<const char*>(data + at), length), now_ms, keys);
    parser.Expire(now_ms, keys);
    at += length;
  }
  parser.Expire(now_ms + 1000, keys);
  if (parser.Waiting()) std::abort();
  return 0;
}
