#pragma once
#include <string>

#include "host/headless/headless_session.h"

namespace zepa {

// Runs the program in the terminal on standard input and output; returns its exit code.
int RunInTerminal(const std::string& name, const ProgramFn& program);

}  // namespace zepa
