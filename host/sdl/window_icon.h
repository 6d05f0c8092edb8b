#pragma once
// The icon each program's window shows: the same picture as its menu icon,
// cut from the group's logo at build time.
#include <cstdint>
#include <span>
#include <string_view>

namespace zepa {

inline constexpr int kWindowIconSize = 64;

// kWindowIconSize x kWindowIconSize pixels, R, G, B, A each; empty for a
// program without one.
std::span<const std::uint8_t> WindowIconOf(std::string_view program);

}  // namespace zepa
