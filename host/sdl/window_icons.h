#pragma once
// The window icons as embedded at build time (see packaging/CMakeLists.txt).
#include <cstdint>
#include <span>

namespace zepa::content {
extern const std::span<const std::uint8_t> kZepamagWindowIcon;
extern const std::span<const std::uint8_t> kZepaappWindowIcon;
}  // namespace zepa::content
