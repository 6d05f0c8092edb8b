#include "host/web/web_keyboard.h"

#include <array>

#include "platform/bios_keyboard.h"

namespace zepa {

namespace {

using Binding = KeyBinding<std::string_view>;

// By KeyboardEvent.key.
constexpr std::array kBrowserKeys = {
    Binding{"Enter", PcKey::kEnter},
    Binding{"Escape", PcKey::kEsc},
    Binding{"Backspace", PcKey::kBackspace},
    Binding{"Tab", PcKey::kTab},
    Binding{"ArrowUp", PcKey::kUp},
    Binding{"ArrowDown", PcKey::kDown},
    Binding{"ArrowLeft", PcKey::kLeft},
    Binding{"ArrowRight", PcKey::kRight},
    Binding{"Home", PcKey::kHome},
    Binding{"End", PcKey::kEnd},
    Binding{"PageUp", PcKey::kPgUp},
    Binding{"PageDown", PcKey::kPgDn},
    Binding{"Insert", PcKey::kIns},
    Binding{"Delete", PcKey::kDel},
    Binding{"F1", PcKey::kF1},
    Binding{"F2", PcKey::kF2},
    Binding{"F3", PcKey::kF3},
    Binding{"F4", PcKey::kF4},
    Binding{"F5", PcKey::kF5},
    Binding{"F6", PcKey::kF6},
    Binding{"F7", PcKey::kF7},
    Binding{"F8", PcKey::kF8},
    Binding{"F9", PcKey::kF9},
    Binding{"F10", PcKey::kF10},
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

// A printable key: KeyboardEvent.key is the one character it types.
std::optional<Keystroke> TypedCharacter(std::string_view key) {
  const auto lead = key.empty() ? 0 : static_cast<unsigned char>(key[0]);
  if (lead < 0x20 || lead == 0x7F) return std::nullopt;
  // Named keys ("Shift", "Dead", "Unidentified") are words, not one character.
  const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (key.size() != length) return std::nullopt;
  return KeystrokeOfTyped(key);
}

}  // namespace

WebKey KeyOfBrowserEvent(std::string_view key, std::string_view code, KeyModifiers modifiers) {
  if (const WebKeyAction action = HostActionOf(key, code, modifiers); action != WebKeyAction::kNone)
    return Host(action);
  if (const std::optional<Keystroke> press =
          KeystrokeOfPress(PcKeyOf(kBrowserKeys, key), LetterOf(key, code), modifiers))
    return Stroke(*press);
  // Ctrl with anything but a letter types nothing.
  if (modifiers.ctrl && !modifiers.alt) return {};
  // Alt types nothing on a PC; AltGr (Ctrl+Alt in browsers) does.
  if (modifiers.alt && !modifiers.ctrl) return {};
  if (const std::optional<Keystroke> typed = TypedCharacter(key)) return Stroke(*typed);
  return {};
}

}  // namespace zepa
