#pragma once
// The contents menu's entries, code page 437, compiled from
// menu_entries.txt: entry n is kMenuEntries[n - 1].
#include <span>
#include <string_view>

namespace zepa::content {

extern const std::span<const std::string_view> kMenuEntries;

}  // namespace zepa::content
