#pragma once
#include <string>

#include "host/base/program.h"

namespace zepa {

// Runs the program in the terminal on standard input and output; returns its exit code.
int RunInTerminal(const std::string& name, const ProgramFn& program);

}  // namespace zepa
