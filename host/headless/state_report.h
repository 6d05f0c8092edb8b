#pragma once
#include <optional>
#include <string>

#include "platform/machine.h"

namespace zepa {

// The machine's state as JSON: time, cursor, window, attribute, DAC, font,
// mode sets, music and exit code.
std::string StateReport(const Machine& m, std::optional<int> exit_code);

}  // namespace zepa
