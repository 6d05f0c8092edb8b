#pragma once
// The mailing box's notice of a file name that differs from the typed
// abbreviation, as code page 437 lines; "{name}" marks the file's name.
#include <span>
#include <string_view>

namespace zepa::content {

extern const std::span<const std::string_view> kAppFileRenamedNotice;  // 2 lines

}  // namespace zepa::content
