#include "host/programs.h"

#ifdef ZEPA_HAVE_READER
#include "reader/reader.h"
#endif
#ifdef ZEPA_HAVE_GENERATOR
#include "appgen/generator.h"
#endif

namespace zepa {

std::optional<ProgramFn> ProgramByName(std::string_view name) {
#ifdef ZEPA_HAVE_READER
  if (name == "zepamag") return ProgramFn(RunReader);
#endif
#ifdef ZEPA_HAVE_GENERATOR
  if (name == "zepaapp") return ProgramFn(RunGenerator);
#endif
  return std::nullopt;
}

std::string ProgramUnavailableReason(std::string_view name) {
  if (name == "zepamag" || name == "zepaapp") return std::string(name) + " is not available in this build yet";
  return "unknown program '" + std::string(name) + "' (expected zepamag or zepaapp)";
}

}  // namespace zepa
