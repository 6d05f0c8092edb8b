#pragma once
// The pack's programs by name, for the runners and launchers.
#include <optional>
#include <string>
#include <string_view>

#include "host/headless/headless_session.h"

namespace zepa {

std::optional<ProgramFn> ProgramByName(std::string_view name);
// Why ProgramByName gave nothing: an unknown name, or a program not built yet.
std::string ProgramUnavailableReason(std::string_view name);

}  // namespace zepa
