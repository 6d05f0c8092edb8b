#pragma once
// The error numbers the programs report (an exit code, a number on the error
// screen) are Linux's, whatever C library a build uses: a browser build's
// libc numbers EINVAL 28, where the programs have always said 22.
namespace zepa {

// errno of this build's C library as Linux numbers it; unknown ones unchanged.
int LinuxErrorNumber(int error);

}  // namespace zepa
