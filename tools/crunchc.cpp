// crunchc IN.bin OUT.bin --rows N [--max-bytes M]: encodes a 4000-byte
// ScreenImage as a CrunchedImage with new-row codes after rows 1..N. Nothing
// is written when the screen is malformed, has content below row N or
// crunches to more than M bytes.
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "effects/crunch_encoder.h"
#include "tools/tool_support.h"

namespace {

struct Options {
  std::string in_path, out_path;
  int rows = -1;
  std::optional<long> max_bytes;
};

int Usage() {
  std::cerr << "usage: crunchc IN.bin OUT.bin --rows N [--max-bytes M]\n";
  return 2;
}

// A count on the command line: decimal digits only, at most nine of them.
std::optional<long> ParseCount(std::string_view text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::optional<Options> ParseOptions(int argc, char** argv) {
  Options o;
  std::vector<std::string_view> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if ((arg == "--rows" || arg == "--max-bytes") && i + 1 < argc) {
      const auto value = ParseCount(argv[++i]);
      if (!value) return std::nullopt;
      if (arg == "--rows")
        o.rows = static_cast<int>(*value);
      else
        o.max_bytes = *value;
    } else if (arg.starts_with("--")) {
      return std::nullopt;
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() != 2 || o.rows < 0) return std::nullopt;
  o.in_path = positional[0];
  o.out_path = positional[1];
  return o;
}

int Fail(const std::string& path, const std::string& message) {
  std::cerr << path << ": " << message << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = ParseOptions(argc, argv);
  if (!options) return Usage();
  const Options& o = *options;

  const auto source = zepa::tools::ReadFile(o.in_path);
  if (!source) return Fail(o.in_path, "cannot read");
  const std::vector<std::uint8_t> screen(source->begin(), source->end());

  std::vector<std::uint8_t> crunched;
  try {
    crunched = zepa::CrunchScreen(screen, o.rows);
  } catch (const zepa::CrunchError& e) {
    return Fail(o.in_path, e.what());
  }
  if (o.max_bytes && static_cast<long>(crunched.size()) > *o.max_bytes) {
    return Fail(o.in_path, "crunches to " + std::to_string(crunched.size()) + " bytes, more than the " +
                               std::to_string(*o.max_bytes) + " allowed");
  }

  const std::string_view bytes(reinterpret_cast<const char*>(crunched.data()), crunched.size());
  if (const auto error = zepa::tools::WriteOutput(o.out_path, bytes, ": cannot write")) {
    std::cerr << *error << "\n";
    return 1;
  }
  return 0;
}
