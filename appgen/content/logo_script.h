#pragma once
// The script that builds the group's logo at the generator's start, and
// the name it lights after it.
#include <cstdint>
#include <span>
#include <string_view>

namespace zepa::content {

struct SettleWrite {
  std::uint8_t x, y;       // 1-based screen column and row
  std::uint8_t colour;     // 7 or 8
  std::string_view chars;  // code page 437 bytes, 1 to 7
};

struct LogoStep {
  std::uint8_t x, y;
  std::string_view fragment;             // code page 437 bytes, 1 to 7
  std::uint16_t flash_ms;                // 40 or 160
  std::span<const SettleWrite> settles;  // 0 to 3
};

// The group's name under the logo, lit word by word once the steps are done;
// the blanks between its words are never written.
struct LogoName {
  int column, row;        // 1-based, of its first character
  std::string_view text;  // code page 437 bytes
};

extern const std::span<const LogoStep> kLogoScript;  // 127 steps
extern const LogoName kLogoName;

}  // namespace zepa::content
