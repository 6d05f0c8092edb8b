#pragma once
// The opening block of every application file: the logo in its frame and
// the credit lines, as code page 437 bytes without line ends.
#include <span>
#include <string_view>

namespace zepa::content {

extern const std::span<const std::string_view> kAppFileLogo;  // 10 lines (file lines 2 to 11)
extern const std::span<const std::string_view>
    kAppFileCredits;  // 4 lines (file lines 13 to 16), leading blanks included

}  // namespace zepa::content
