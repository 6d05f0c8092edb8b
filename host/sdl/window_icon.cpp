/*
 * Finds a program's embedded window icon by its exact, case-sensitive name.
 */
#include "host/sdl/window_icon.h"

#include "host/sdl/window_icons.h"

namespace zepa {

std::span<const std::uint8_t> WindowIconOf(std::string_view program) {
  if (program == "zepamag") return content::kZepamagWindowIcon;
  if (program == "zepaapp") return content::kZepaappWindowIcon;
  return {};
}

}  // namespace zepa
