#pragma once
// The pack's programs by name, for the runners and launchers.
#include <optional>
#include <string>
#include <string_view>

#include "host/base/program.h"

namespace zepa {

std::optional<ProgramFn> ProgramByName(std::string_view name);
// What to tell someone who asked for a program by a name that is not one.
std::string UnknownProgramMessage(std::string_view name);

}  // namespace zepa
