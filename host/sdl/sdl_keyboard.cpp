/*
 * Turns SDL input into the program's keystrokes from two sources that must not overlap.
 * KeystrokeOfKey answers for the keys in the table, Shift+Tab and Ctrl with a letter; other keys
 * give nothing there, and printable characters come through KeystrokesOfText. HostActionOfKey has
 * to be asked before KeystrokeOfKey, because the table ignores modifiers and would turn Alt+Enter
 * into Enter and Ctrl+F5 into F5.
 */
#include "host/sdl/sdl_keyboard.h"

#include <array>
#include <string>

#include "platform/bios_keyboard.h"
#include "platform/cp437.h"

namespace zepa {

namespace {

struct KeyEntry {
  SDL_Keycode key;
  std::string_view name;  // of the keystroke, in the platform's table
};

constexpr std::array kKeyTable = {
    KeyEntry{SDLK_RETURN, "Enter"},  KeyEntry{SDLK_KP_ENTER, "Enter"},
    KeyEntry{SDLK_ESCAPE, "Esc"},    KeyEntry{SDLK_BACKSPACE, "Backspace"},
    KeyEntry{SDLK_TAB, "Tab"},       KeyEntry{SDLK_UP, "Up"},
    KeyEntry{SDLK_DOWN, "Down"},     KeyEntry{SDLK_LEFT, "Left"},
    KeyEntry{SDLK_RIGHT, "Right"},   KeyEntry{SDLK_HOME, "Home"},
    KeyEntry{SDLK_END, "End"},       KeyEntry{SDLK_PAGEUP, "PgUp"},
    KeyEntry{SDLK_PAGEDOWN, "PgDn"}, KeyEntry{SDLK_INSERT, "Ins"},
    KeyEntry{SDLK_DELETE, "Del"},    KeyEntry{SDLK_F1, "F1"},
    KeyEntry{SDLK_F2, "F2"},         KeyEntry{SDLK_F3, "F3"},
    KeyEntry{SDLK_F4, "F4"},         KeyEntry{SDLK_F5, "F5"},
    KeyEntry{SDLK_F6, "F6"},         KeyEntry{SDLK_F7, "F7"},
    KeyEntry{SDLK_F8, "F8"},         KeyEntry{SDLK_F9, "F9"},
    KeyEntry{SDLK_F10, "F10"},
};

// `which` may hold several bits, as KMOD_SHIFT does for left and right; one of them is enough.
bool Held(Uint16 modifiers, Uint16 which) { return (modifiers & which) != 0; }

// Ctrl with a letter gives the control character 1-26 and the letter's scan
// code; text input never reports it, so the key event must.
std::optional<Keystroke> ControlLetter(SDL_Keycode key) {
  if (key < SDLK_a || key > SDLK_z) return std::nullopt;
  // Ctrl+C: 'c' is 99 and 'a' 97, so the character is 3.
  return Keystroke{ScanOfCharacter(static_cast<std::uint8_t>(key)),
                   static_cast<std::uint8_t>(key - SDLK_a + 1)};
}

// Decodes one UTF-8 character at `at`; U+FFFD for a malformed sequence.
char32_t NextCodePoint(std::string_view utf8, std::size_t& at) {
  const auto c = DecodeUtf8(utf8, at);
  // A malformed sequence moves on by one byte, so the caller's loop still advances and decoding
  // resumes at the next byte.
  at += c ? c->length : 1;
  return c ? c->code : 0xFFFD;
}

}  // namespace

std::optional<Keystroke> KeystrokeOfKey(SDL_Keycode key, Uint16 modifiers) {
  // Must come before the table, where Tab would match whatever the modifiers.
  if (key == SDLK_TAB && Held(modifiers, KMOD_SHIFT)) return kBackTab;
  for (const KeyEntry& entry : kKeyTable) {
    if (entry.key == key) return KeystrokeByName(entry.name);
  }
  if (Held(modifiers, KMOD_CTRL) && !Held(modifiers, KMOD_ALT)) return ControlLetter(key);
  return std::nullopt;
}

HostAction HostActionOfKey(SDL_Keycode key, Uint16 modifiers) {
  const bool ctrl = Held(modifiers, KMOD_CTRL), alt = Held(modifiers, KMOD_ALT);
  if (key == SDLK_CANCEL || (key == SDLK_PAUSE && ctrl)) return HostAction::kBreak;
  if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && alt) return HostAction::kFullscreen;
  if (key == SDLK_F5 && ctrl) return HostAction::kScreenshot;
  return HostAction::kNone;
}

std::vector<Keystroke> KeystrokesOfText(std::string_view utf8, Uint16 modifiers) {
  std::vector<Keystroke> strokes;
  // Text typed with Alt held is dropped whole.
  if (Held(modifiers, KMOD_ALT)) return strokes;
  for (std::size_t at = 0; at < utf8.size();) {
    const char32_t c = NextCodePoint(utf8, at);
    // Control characters arrive as key events, never as typed text.
    if (c < 0x20 || c == 0x7F) continue;
    const std::optional<std::uint8_t> code = UnicodeToCp437(c);
    // A character without a CP437 code is skipped, and the rest of the text still goes through.
    if (!code) continue;
    strokes.push_back(KeystrokeOfCharacter(*code));
  }
  return strokes;
}

}  // namespace zepa
