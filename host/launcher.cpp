/*
 * Turns a command line into an exit code: the arguments are classified first, and only a run
 * without arguments goes on to look up the program and choose a host for it. A non-empty ZEPA_HOST
 * settles that choice; otherwise the SDL window is tried before the terminal, and with neither the
 * run ends with a message on standard error. The display probe shuts SDL's video down again before
 * the window host runs.
 */
#include "host/launcher.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string_view>

#include "host/programs.h"
#include "host/sdl/sdl_host.h"
#include "host/terminal/terminal_host.h"

namespace zepa {

namespace {

// Also the exit code for an unknown program name and for a ZEPA_HOST value that is neither sdl nor
// terminal.
constexpr int kNoHost = 1;
constexpr int kBadArguments = 2;

// Tests only that a variable is set and not empty, so a stale DISPLAY passes; SdlShowsAWindow then
// finds out what SDL can start.
bool DisplayAvailable() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

bool OnTerminal() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

// Where no display answers, SDL falls back to its invisible offscreen (or
// dummy) driver: a window nobody sees, running for ever. Such a driver
// counts only when SDL_VIDEODRIVER asks for a driver by name.
bool SdlShowsAWindow() {
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (asked && *asked) return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return true;  // the window host reports SDL's own error
  const char* driver = SDL_GetCurrentVideoDriver();
  // A string_view must not be built from null. It views SDL's own string, so the comparison comes
  // before the subsystem is shut down.
  const std::string_view name = driver ? driver : "";
  const bool visible = name != "offscreen" && name != "dummy";
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return visible;
}

int NoHost(const std::string& name) {
  std::cerr << name
            << ": no display and no terminal to run in (set DISPLAY, run it in a terminal, "
               "or use zepa-run for scripted runs)\n";
  return kNoHost;
}

bool KnownOption(std::string_view arg) { return arg == "--help" || arg == "-h" || arg == "--version"; }

std::string_view WhatItIs(std::string_view name) {
  if (name == "zepamag") return "the ZEPA group's electronic magazine";
  if (name == "zepaapp") return "the ZEPA group's application generator";
  return "a program of the ZEPA pack";
}

}  // namespace

LaunchRequest LaunchRequestOf(int argc, const char* const* argv) {
  if (argc <= 1) return LaunchRequest::kRun;
  // Options don't combine: "--help --version" is bad although each is accepted alone.
  if (argc > 2) return LaunchRequest::kBad;
  const std::string_view arg = argv[1];
  if (arg == "--help" || arg == "-h") return LaunchRequest::kHelp;
  if (arg == "--version") return LaunchRequest::kVersion;
  return LaunchRequest::kBad;
}

std::string BadArgumentMessage(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // A known option in first place is not at fault, so "--help extra" names 'extra', and "--help
    // --version" names '--version' as an unexpected argument.
    if (i == 1 && KnownOption(arg)) continue;
    // A lone "-" counts as an argument, not an option.
    if (arg.size() > 1 && arg[0] == '-' && !KnownOption(arg))
      return "unknown option '" + std::string(arg) + "'";
    return "unexpected argument '" + std::string(arg) + "'";
  }
  // Reached only for command lines that LaunchRequestOf accepts.
  return "bad arguments";
}

void PrintUsage(std::ostream& out, const std::string& name) {
  out << "usage: " << name << " [--help | --version]\n"
      << name << ", " << WhatItIs(name) << ", in a window or in the terminal.\n"
      << "  ZEPA_HOST=sdl|terminal  choose where it runs (default: the window with a display)\n"
      << "  ZEPA_SCALE=integer      the window in whole multiples of 720x400\n"
      << "  ZEPA_STATS=1            frame and CPU figures from the window\n"
      << "See " << name << "(6).\n";
}

int LauncherMain(const std::string& name, int argc, const char* const* argv) {
  switch (LaunchRequestOf(argc, argv)) {
    case LaunchRequest::kRun:
      return LaunchProgram(name);
    case LaunchRequest::kHelp:
      PrintUsage(std::cout, name);
      return 0;
    case LaunchRequest::kVersion:
      std::cout << name << " " << ZEPA_VERSION << "\n";
      return 0;
    case LaunchRequest::kBad:
      break;
  }
  std::cerr << name << ": " << BadArgumentMessage(argc, argv) << "\n";
  PrintUsage(std::cerr, name);
  return kBadArguments;
}

int LaunchProgram(const std::string& name) {
  std::optional<ProgramFn> program = ProgramByName(name);
  if (!program) {
    std::cerr << name << ": " << UnknownProgramMessage(name) << "\n";
    return kNoHost;
  }
  const char* forced = std::getenv("ZEPA_HOST");
  const std::string_view host = forced ? forced : "";
  // A forced host has no fallback: without a visible window this ends in NoHost even on a
  // terminal.
  if (host == "sdl") return SdlShowsAWindow() ? RunInSdlWindow(name, *program) : NoHost(name);
  if (host == "terminal") return RunInTerminal(name, *program);
  if (!host.empty()) {
    std::cerr << name << ": ZEPA_HOST must be sdl or terminal, not '" << host << "'\n";
    return kNoHost;
  }
  // The cheap environment test comes first, so SDL's video is not started when neither display
  // variable is set.
  if (DisplayAvailable() && SdlShowsAWindow()) return RunInSdlWindow(name, *program);
  if (OnTerminal()) return RunInTerminal(name, *program);
  return NoHost(name);
}

}  // namespace zepa
