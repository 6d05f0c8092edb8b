#include "host/terminal/terminal_host.h"

#include <iostream>

namespace zepa {

int RunInTerminal(const std::string& name, const ProgramFn&) {
  std::cerr << name << ": the terminal host is not built yet\n";
  return 1;
}

}  // namespace zepa
