#include "host/launcher.h"

#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string_view>

#include "host/programs.h"
#include "host/sdl/sdl_host.h"
#include "host/terminal/terminal_host.h"

namespace zepa {

namespace {

constexpr int kNoHost = 1;

bool DisplayAvailable() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

bool OnTerminal() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

}  // namespace

int LaunchProgram(const std::string& name) {
  std::optional<ProgramFn> program = ProgramByName(name);
  if (!program) {
    std::cerr << name << ": " << UnknownProgramMessage(name) << "\n";
    return kNoHost;
  }
  const char* forced = std::getenv("ZEPA_HOST");
  const std::string_view host = forced ? forced : "";
  if (host == "sdl") return RunInSdlWindow(name, *program);
  if (host == "terminal") return RunInTerminal(name, *program);
  if (!host.empty()) {
    std::cerr << name << ": ZEPA_HOST must be sdl or terminal, not '" << host << "'\n";
    return kNoHost;
  }
  if (DisplayAvailable()) return RunInSdlWindow(name, *program);
  if (OnTerminal()) return RunInTerminal(name, *program);
  std::cerr << name << ": no display and no terminal to run in (set DISPLAY, run it in a terminal, "
               "or use zepa-run for scripted runs)\n";
  return kNoHost;
}

}  // namespace zepa
