#include "host/sdl/sdl_host.h"

#include <iostream>

namespace zepa {

int RunInSdlWindow(const std::string& title, const ProgramFn&) {
  std::cerr << title << ": the SDL window host is not built yet; try ZEPA_HOST=terminal\n";
  return 1;
}

}  // namespace zepa
