/*
 * Turns the ways a program can end into a result: its own code, nothing after a host stop, or
 * kProgramFailedExit after a reported exception.
 */
#include "host/base/program.h"

#include <cstdio>
#include <exception>

namespace zepa {

std::optional<int> RunProgramThread(const ProgramFn& program, Machine& machine) {
  try {
    return program(machine);
  } catch (const ProgramEnd& end) {
    return end.code;
  } catch (const HostStop&) {
    return std::nullopt;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "program failed: %s\n", error.what());
    return kProgramFailedExit;
  }
}

}  // namespace zepa
