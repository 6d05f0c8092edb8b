#pragma once
// The position menu's entries, code page 437, compiled from
// menu/menu_entries.txt: entry n is kPositionMenuEntries[n - 1].
#include <span>
#include <string_view>

namespace zepa::content {

extern const std::span<const std::string_view> kPositionMenuEntries;  // 5 entries

}  // namespace zepa::content
