#include "host/sdl/sdl_keyboard.h"

#include <array>
#include <string>

#include "host/headless/headless_session.h"
#include "platform/cp437.h"

namespace zepa {

namespace {

struct KeyEntry {
  SDL_Keycode key;
  Keystroke stroke;
};

// Scan codes of the PC keyboard (set 1), as INT 16h hands them to programs.
constexpr std::array kKeyTable = {
    KeyEntry{SDLK_RETURN, {0x1C, 13}},  KeyEntry{SDLK_KP_ENTER, {0x1C, 13}},
    KeyEntry{SDLK_ESCAPE, {0x01, 27}},  KeyEntry{SDLK_BACKSPACE, {0x0E, 8}},
    KeyEntry{SDLK_TAB, {0x0F, 9}},      KeyEntry{SDLK_UP, {0x48, 0}},
    KeyEntry{SDLK_DOWN, {0x50, 0}},     KeyEntry{SDLK_LEFT, {0x4B, 0}},
    KeyEntry{SDLK_RIGHT, {0x4D, 0}},    KeyEntry{SDLK_HOME, {0x47, 0}},
    KeyEntry{SDLK_END, {0x4F, 0}},      KeyEntry{SDLK_PAGEUP, {0x49, 0}},
    KeyEntry{SDLK_PAGEDOWN, {0x51, 0}}, KeyEntry{SDLK_INSERT, {0x52, 0}},
    KeyEntry{SDLK_DELETE, {0x53, 0}},   KeyEntry{SDLK_F1, {0x3B, 0}},
    KeyEntry{SDLK_F2, {0x3C, 0}},       KeyEntry{SDLK_F3, {0x3D, 0}},
    KeyEntry{SDLK_F4, {0x3E, 0}},       KeyEntry{SDLK_F5, {0x3F, 0}},
    KeyEntry{SDLK_F6, {0x40, 0}},       KeyEntry{SDLK_F7, {0x41, 0}},
    KeyEntry{SDLK_F8, {0x42, 0}},       KeyEntry{SDLK_F9, {0x43, 0}},
    KeyEntry{SDLK_F10, {0x44, 0}},
};

// Shift+Tab is the back-tab: character 0, the Tab key's scan code.
constexpr Keystroke kBackTab{0x0F, 0};

bool Held(Uint16 modifiers, Uint16 which) { return (modifiers & which) != 0; }

// Ctrl with a letter gives the control character 1-26 and the letter's scan
// code; text input never reports it, so the key event must.
std::optional<Keystroke> ControlLetter(SDL_Keycode key) {
  if (key < SDLK_a || key > SDLK_z) return std::nullopt;
  const std::string letter(1, static_cast<char>(key));
  const std::optional<Keystroke> plain = KeystrokeByName(letter);
  if (!plain) return std::nullopt;
  return Keystroke{plain->scan, static_cast<std::uint8_t>(key - SDLK_a + 1)};
}

// Decodes one UTF-8 character at `at`; U+FFFD for a malformed sequence.
char32_t NextCodePoint(std::string_view utf8, std::size_t& at) {
  const auto c = DecodeUtf8(utf8, at);
  at += c ? c->length : 1;
  return c ? c->code : 0xFFFD;
}

}  // namespace

std::optional<Keystroke> KeystrokeOfKey(SDL_Keycode key, Uint16 modifiers) {
  if (key == SDLK_TAB && Held(modifiers, KMOD_SHIFT)) return kBackTab;
  for (const KeyEntry& entry : kKeyTable) {
    if (entry.key == key) return entry.stroke;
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
  if (Held(modifiers, KMOD_ALT)) return strokes;
  for (std::size_t at = 0; at < utf8.size();) {
    const char32_t c = NextCodePoint(utf8, at);
    // Control characters arrive as key events, never as typed text.
    if (c < 0x20 || c == 0x7F) continue;
    const std::optional<std::uint8_t> code = UnicodeToCp437(c);
    if (!code) continue;
    std::string one;
    AppendUtf8(one, c);
    const std::optional<Keystroke> named = KeystrokeByName(one);
    strokes.push_back(Keystroke{named ? named->scan : std::uint8_t{0}, *code});
  }
  return strokes;
}

}  // namespace zepa
