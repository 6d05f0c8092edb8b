#pragma once
#include <iosfwd>
#include <string>

namespace zepa {

// Runs the named program on a live host and returns its exit code: the SDL
// window when a display is available (one SDL can show a window on), else
// the terminal when standard input and output are one; ZEPA_HOST=sdl|terminal
// forces a host.
int LaunchProgram(const std::string& name);

// What the command line asks of a program's launcher. The programs take no
// arguments; --help and --version are the launcher's own.
enum class LaunchRequest { kRun, kHelp, kVersion, kBad };
LaunchRequest LaunchRequestOf(int argc, const char* const* argv);

// What is wrong with a command line LaunchRequestOf calls bad, for example
// "unknown option '--bogus'".
std::string BadArgumentMessage(int argc, const char* const* argv);

// The short usage of the named program, as --help prints it.
void PrintUsage(std::ostream& out, const std::string& name);

// main() of zepamag and zepaapp: --help prints the usage and --version the
// version, exiting 0; any other argument is named on standard error, with
// the usage after it, and exits 2; without arguments the program runs (LaunchProgram).
int LauncherMain(const std::string& name, int argc, const char* const* argv);

}  // namespace zepa
