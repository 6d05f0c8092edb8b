#pragma once
// What every host runs: a program as a function of the machine, and the one
// body of the thread it runs on.
#include <functional>
#include <optional>

#include "platform/machine.h"

namespace zepa {

using ProgramFn = std::function<int(Machine&)>;

// Exit code of a program that failed with an exception of its own.
inline constexpr int kProgramFailedExit = 70;

// Thrown through a program by its host to stop it without an exit code
// (a headless run that is over while the program still waits).
struct HostStop {};

// Runs `program` to its end on the calling thread: its return value, the code
// of the ProgramEnd that ended it, or kProgramFailedExit after any other
// exception (reported on standard error); nothing when the host stopped it.
std::optional<int> RunProgramThread(const ProgramFn& program, Machine& machine);

}  // namespace zepa
