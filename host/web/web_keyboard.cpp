#include "host/web/web_keyboard.h"

#include <array>

#include "platform/bios_keyboard.h"

namespace zepa {

namespace {

struct BrowserKey {
  std::string_view browser;  // KeyboardEvent.key
  std::string_view pc;       // the keystroke table's name
};

constexpr std::array kBrowserKeys = {
    BrowserKey{"Enter", "Enter"},
    BrowserKey{"Escape", "Esc"},
    BrowserKey{"Backspace", "Backspace"},
    BrowserKey{"Tab", "Tab"},
    BrowserKey{"ArrowUp", "Up"},
    BrowserKey{"ArrowDown", "Down"},
    BrowserKey{"ArrowLeft", "Left"},
    BrowserKey{"ArrowRight", "Right"},
    BrowserKey{"Home", "Home"},
    BrowserKey{"End", "End"},
    BrowserKey{"PageUp", "PgUp"},
    BrowserKey{"PageDown", "PgDn"},
    BrowserKey{"Insert", "Ins"},
    BrowserKey{"Delete", "Del"},
    BrowserKey{"F1", "F1"},
    BrowserKey{"F2", "F2"},
    BrowserKey{"F3", "F3"},
    BrowserKey{"F4", "F4"},
    BrowserKey{"F5", "F5"},
    BrowserKey{"F6", "F6"},
    BrowserKey{"F7", "F7"},
    BrowserKey{"F8", "F8"},
    BrowserKey{"F9", "F9"},
    BrowserKey{"F10", "F10"},
};

WebKey Stroke(Keystroke stroke) { return {WebKeyAction::kKeystroke, stroke}; }
WebKey Host(WebKeyAction action) { return {action, {}}; }

WebKeyAction HostActionOf(std::string_view key, std::string_view code, KeyModifiers m) {
  // Ctrl+Pause reports key "Cancel" in most browsers, "Pause" in some.
  if (key == "Cancel" || (m.ctrl && (code == "Pause" || key == "Pause"))) return WebKeyAction::kBreak;
  if (m.alt && key == "Enter") return WebKeyAction::kFullscreen;
  if (m.ctrl && key == "F5") return WebKeyAction::kScreenshot;
  return WebKeyAction::kNone;
}

// The letter of a KeyA..KeyZ code: where the layout puts it, as the key
// event's own `key` says, else the key's place on a US keyboard.
std::optional<char> LetterOf(std::string_view key, std::string_view code) {
  if (key.size() == 1 && ((key[0] >= 'a' && key[0] <= 'z') || (key[0] >= 'A' && key[0] <= 'Z')))
    return static_cast<char>(key[0] | 0x20);
  if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z')
    return static_cast<char>(code[3] | 0x20);
  return std::nullopt;
}

// Ctrl with a letter gives the control character 1-26 and the letter's scan code.
std::optional<Keystroke> ControlLetter(std::string_view key, std::string_view code) {
  const std::optional<char> letter = LetterOf(key, code);
  if (!letter) return std::nullopt;
  return Keystroke{ScanOfCharacter(static_cast<std::uint8_t>(*letter)),
                   static_cast<std::uint8_t>(*letter - 'a' + 1)};
}

// A printable key: KeyboardEvent.key is the one character it types.
std::optional<Keystroke> TypedCharacter(std::string_view key) {
  const auto lead = key.empty() ? 0 : static_cast<unsigned char>(key[0]);
  if (lead < 0x20 || lead == 0x7F) return std::nullopt;
  // Named keys ("Shift", "Dead", "Unidentified") are words, not one character.
  const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (key.size() != length) return std::nullopt;
  return KeystrokeByName(key);
}

}  // namespace

WebKey KeyOfBrowserEvent(std::string_view key, std::string_view code, KeyModifiers modifiers) {
  if (const WebKeyAction action = HostActionOf(key, code, modifiers); action != WebKeyAction::kNone)
    return Host(action);
  if (key == "Tab" && modifiers.shift) return Stroke(kBackTab);
  for (const BrowserKey& named : kBrowserKeys) {
    if (named.browser == key) return Stroke(*KeystrokeByName(named.pc));
  }
  if (modifiers.ctrl && !modifiers.alt) {
    if (const std::optional<Keystroke> control = ControlLetter(key, code)) return Stroke(*control);
    return {};
  }
  // Alt types nothing on a PC; AltGr (Ctrl+Alt in browsers) does.
  if (modifiers.alt && !modifiers.ctrl) return {};
  if (const std::optional<Keystroke> typed = TypedCharacter(key)) return Stroke(*typed);
  return {};
}

}  // namespace zepa
