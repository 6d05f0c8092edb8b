#pragma once
#include <string>

namespace zepa {

// Runs the named program on a live host and returns its exit code: the SDL
// window when a display is available, else the terminal when standard input
// and output are one; ZEPA_HOST=sdl|terminal forces a host.
int LaunchProgram(const std::string& name);

}  // namespace zepa
