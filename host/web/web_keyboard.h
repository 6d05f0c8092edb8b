#pragma once
// What a browser key press means to the PC: a BIOS keystroke, one of the
// host's own keys, or nothing (the page keeps it). Keys are named as
// KeyboardEvent does (`key` and `code`), so the mapping is checked natively.
#include <string_view>

#include "host/base/key_table.h"
#include "platform/bios_keyboard.h"

namespace zepa {

enum class WebKeyAction {
  kNone,        // not ours: the browser handles it as usual
  kKeystroke,   // into the BIOS keyboard buffer
  kBreak,       // Ctrl+Pause (the PC's Ctrl-Break) or the Cancel key
  kFullscreen,  // Alt+Enter
  kScreenshot,  // Ctrl+F5
};

struct WebKey {
  WebKeyAction action = WebKeyAction::kNone;
  Keystroke stroke;  // with kKeystroke
};

WebKey KeyOfBrowserEvent(std::string_view key, std::string_view code, KeyModifiers modifiers);

}  // namespace zepa
