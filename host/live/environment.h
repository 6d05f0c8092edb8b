#pragma once
// The live hosts' settings come from the environment (ZEPA_OPL, ZEPA_STATS, ...).
#include <cstdlib>
#include <string_view>

namespace zepa {

// The variable's value; "" when it is unset.
inline std::string_view Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace zepa
