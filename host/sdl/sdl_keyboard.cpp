/*
 * Turns SDL key presses and typed text into PC keystrokes, and picks out the key combinations the
 * host acts on itself. A key press is looked up in a table, tested for being a letter and joined
 * with its modifiers before KeystrokeOfPress decides. Text takes a separate path, decoded one
 * character at a time and converted through code page 437. No state is kept between calls.
 */
#include "host/sdl/sdl_keyboard.h"

#include <array>

#include "host/base/key_table.h"
#include "platform/bios_keyboard.h"
#include "platform/cp437.h"

namespace zepa {

namespace {

using Binding = KeyBinding<SDL_Keycode>;

constexpr std::array kSdlKeys = {
    Binding{SDLK_RETURN, PcKey::kEnter},  Binding{SDLK_KP_ENTER, PcKey::kEnter},
    Binding{SDLK_ESCAPE, PcKey::kEsc},    Binding{SDLK_BACKSPACE, PcKey::kBackspace},
    Binding{SDLK_TAB, PcKey::kTab},       Binding{SDLK_UP, PcKey::kUp},
    Binding{SDLK_DOWN, PcKey::kDown},     Binding{SDLK_LEFT, PcKey::kLeft},
    Binding{SDLK_RIGHT, PcKey::kRight},   Binding{SDLK_HOME, PcKey::kHome},
    Binding{SDLK_END, PcKey::kEnd},       Binding{SDLK_PAGEUP, PcKey::kPgUp},
    Binding{SDLK_PAGEDOWN, PcKey::kPgDn}, Binding{SDLK_INSERT, PcKey::kIns},
    Binding{SDLK_DELETE, PcKey::kDel},    Binding{SDLK_F1, PcKey::kF1},
    Binding{SDLK_F2, PcKey::kF2},         Binding{SDLK_F3, PcKey::kF3},
    Binding{SDLK_F4, PcKey::kF4},         Binding{SDLK_F5, PcKey::kF5},
    Binding{SDLK_F6, PcKey::kF6},         Binding{SDLK_F7, PcKey::kF7},
    Binding{SDLK_F8, PcKey::kF8},         Binding{SDLK_F9, PcKey::kF9},
    Binding{SDLK_F10, PcKey::kF10},
};

// SDL's KMOD_CTRL, KMOD_ALT and KMOD_SHIFT each combine a left and a right bit, so a nonzero
// overlap accepts the key on either side.
bool Held(Uint16 modifiers, Uint16 which) { return (modifiers & which) != 0; }

KeyModifiers ModifiersOf(Uint16 modifiers) {
  return {Held(modifiers, KMOD_CTRL), Held(modifiers, KMOD_ALT), Held(modifiers, KMOD_SHIFT)};
}

// SDL's keycode of a letter key is the letter where the layout puts it.
std::optional<char> LetterOf(SDL_Keycode key) {
  if (key < SDLK_a || key > SDLK_z) return std::nullopt;
  // SDL's letter keycodes are the lower-case ASCII codes, so SDLK_c (0x63) becomes 'c' whether or
  // not Shift is held.
  return static_cast<char>(key);
}

// Decodes one UTF-8 character at `at`; U+FFFD for a malformed sequence.
char32_t NextCodePoint(std::string_view utf8, std::size_t& at) {
  const auto c = DecodeUtf8(utf8, at);
  // A malformed sequence still moves on by one byte; without that the loop in KeystrokesOfText
  // would stay on it forever.
  at += c ? c->length : 1;
  return c ? c->code : 0xFFFD;
}

}  // namespace

std::optional<Keystroke> KeystrokeOfKey(SDL_Keycode key, Uint16 modifiers) {
  return KeystrokeOfPress(PcKeyOf(kSdlKeys, key), LetterOf(key), ModifiersOf(modifiers));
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
  if (Held(modifiers, KMOD_ALT)) return strokes;
  for (std::size_t at = 0; at < utf8.size();) {
    const char32_t c = NextCodePoint(utf8, at);
    // Control characters arrive as key events, never as typed text.
    if (c < 0x20 || c == 0x7F) continue;
    // "é" arrives as the two bytes C3 A9, is decoded to U+00E9 and gives one keystroke, code 0x82.
    const std::optional<std::uint8_t> code = UnicodeToCp437(c);
    if (!code) continue;
    strokes.push_back(KeystrokeOfCharacter(*code));
  }
  return strokes;
}

}  // namespace zepa
