/*
 * Turns host input into BIOS keystrokes by two separate routes: KeystrokeOfPress works from a key
 * and its modifiers, KeystrokeOfTyped from the text a press produced. Both answer nullopt for
 * input that has no keystroke.
 */
#include "host/base/key_table.h"

#include <string>

#include "platform/cp437.h"

namespace zepa {

namespace {

// In the order of PcKey.
constexpr std::array kKeystrokes = {
    key::kEnter, key::kEsc, key::kBackspace, key::kTab,  key::kUp,  key::kDown, key::kLeft, key::kRight,
    key::kHome,  key::kEnd, key::kPgUp,      key::kPgDn, key::kIns, key::kDel,  key::kF1,   key::kF2,
    key::kF3,    key::kF4,  key::kF5,        key::kF6,   key::kF7,  key::kF8,   key::kF9,   key::kF10,
};
// Checks the count only; two entries swapped in the table would still compile.
static_assert(kKeystrokes.size() == static_cast<std::size_t>(PcKey::kF10) + 1, "a keystroke for every PcKey");

}  // namespace

Keystroke KeystrokeOf(PcKey key) { return kKeystrokes[static_cast<std::size_t>(key)]; }

std::optional<Keystroke> ControlLetter(char letter) {
  // Setting bit 0x20 folds upper case onto lower: 'C' (0x43) becomes 'c' (0x63), which gives
  // control character 3.
  const char lower = static_cast<char>(letter | 0x20);
  if (lower < 'a' || lower > 'z') return std::nullopt;
  return Keystroke{ScanOfCharacter(static_cast<std::uint8_t>(lower)),
                   static_cast<std::uint8_t>(lower - 'a' + 1)};
}

std::optional<Keystroke> KeystrokeOfPress(std::optional<PcKey> key, std::optional<char> letter,
                                          KeyModifiers modifiers) {
  // Has to come before the table lookup, which ignores modifiers and would give a plain Tab.
  if (key == PcKey::kTab && modifiers.shift) return kBackTab;
  if (key) return KeystrokeOf(*key);
  if (modifiers.ctrl && !modifiers.alt && letter) return ControlLetter(*letter);
  return std::nullopt;
}

std::optional<Keystroke> KeystrokeOfTyped(std::string_view utf8_character) {
  const std::optional<std::string> cp437 = Utf8ToCp437(utf8_character);
  // One character must become exactly one byte; empty or longer text is refused.
  if (!cp437 || cp437->size() != 1) return std::nullopt;
  return KeystrokeOfCharacter(static_cast<std::uint8_t>((*cp437)[0]));
}

}  // namespace zepa
