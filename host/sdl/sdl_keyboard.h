#pragma once
// What the BIOS keyboard buffer receives for SDL's key and text events.
// Pure mappings, so they can be checked without a display.
#include <SDL.h>

#include <optional>
#include <string_view>
#include <vector>

#include "platform/bios_keyboard.h"

namespace zepa {

// The keystroke a key press gives by itself: Enter, Esc, Backspace, Tab, the
// cursor and editing keys, F1-F10, and Ctrl with a letter. Keys that type a
// character give nullopt: their keystroke comes from the text input event.
std::optional<Keystroke> KeystrokeOfKey(SDL_Keycode key, Uint16 modifiers);

// Keys the host keeps for itself instead of passing them to the program.
enum class HostAction {
  kNone,
  kBreak,       // Ctrl+Pause (the PC's Ctrl-Break) or the Cancel key
  kFullscreen,  // Alt+Enter
  kScreenshot,  // Ctrl+F5
};
HostAction HostActionOfKey(SDL_Keycode key, Uint16 modifiers);

// The keystrokes of a text input event: one per character that code page 437
// can show (others are dropped); none while Alt is held, where a PC types nothing.
std::vector<Keystroke> KeystrokesOfText(std::string_view utf8, Uint16 modifiers);

}  // namespace zepa
