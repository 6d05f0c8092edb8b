#pragma once
// What a host's key press means to the PC, the same for every host: the PC
// keys a press gives by itself, each with its BIOS keystroke in one typed
// table, and the rules for Shift+Tab and Ctrl with a letter. Each host only
// says which of its own key names is which PC key.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/bios_keyboard.h"

namespace zepa {

enum class PcKey : std::uint8_t {
  kEnter,
  kEsc,
  kBackspace,
  kTab,
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPgUp,
  kPgDn,
  kIns,
  kDel,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
};

Keystroke KeystrokeOf(PcKey key);

// One entry of a host's key map: the host's own name for a key and the PC key it is.
template <class HostName>
struct KeyBinding {
  HostName host;
  PcKey pc;
};

template <class HostName, std::size_t N, class Name>
std::optional<PcKey> PcKeyOf(const std::array<KeyBinding<HostName>, N>& map, const Name& name) {
  for (const KeyBinding<HostName>& binding : map) {
    if (binding.host == name) return binding.pc;
  }
  return std::nullopt;
}

struct KeyModifiers {
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
};

// Ctrl with a letter of either case: the control character 1-26 and the
// letter's scan code. Anything but a letter gives nullopt.
std::optional<Keystroke> ControlLetter(char letter);

// The keystroke of a press that types no text: Shift+Tab is the back-tab, a
// PC key its own keystroke, Ctrl (without Alt) with a letter its control
// character; anything else nothing.
std::optional<Keystroke> KeystrokeOfPress(std::optional<PcKey> key, std::optional<char> letter,
                                          KeyModifiers modifiers);

// The keystroke of one typed character in UTF-8, when code page 437 has it.
std::optional<Keystroke> KeystrokeOfTyped(std::string_view utf8_character);

}  // namespace zepa
