#pragma once
#include <string>

#include "host/base/program.h"

namespace zepa {

// Runs the program in an SDL window titled `title`, with keyboard and sound;
// returns its exit code.
int RunInSdlWindow(const std::string& title, const ProgramFn& program);

}  // namespace zepa
