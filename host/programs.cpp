/*
 * Maps a program's exact, case-sensitive name to the function that runs it; the message repeats
 * the accepted names, so change both together.
 */
#include "host/programs.h"

#include "appgen/generator.h"
#include "reader/reader.h"

namespace zepa {

std::optional<ProgramFn> ProgramByName(std::string_view name) {
  if (name == "zepamag") return ProgramFn(RunReader);
  if (name == "zepaapp") return ProgramFn(RunGenerator);
  return std::nullopt;
}

std::string UnknownProgramMessage(std::string_view name) {
  return "unknown program '" + std::string(name) + "' (expected zepamag or zepaapp)";
}

}  // namespace zepa
