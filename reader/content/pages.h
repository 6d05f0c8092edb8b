#pragma once
// The reader's seven pages, in the order of the contents menu.
#include <array>
#include <span>
#include <string_view>

namespace zepa::content {

enum class PageKind { kFramed, kList };

struct PageSource {
  PageKind kind;
  std::span<const std::string_view> lines;  // code page 437 bytes; line k is lines[k - 1]
};

extern const std::array<PageSource, 7> kPages;

}  // namespace zepa::content
