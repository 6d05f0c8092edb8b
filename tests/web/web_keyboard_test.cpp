/*
 * Checks KeyOfBrowserEvent, which turns a browser's key event into a PC keystroke, a host action
 * or nothing, against one table. Each row pairs an event with the action expected and, for
 * keystrokes, the scan code and character. A single test walks the table and labels failures by
 * row, so covering another key takes a new row and no new test code.
 */
#include "host/web/web_keyboard.h"

#include <gtest/gtest.h>

#include <string>

namespace zepa {
namespace {

struct Case {
  // Rows where key and code disagree pin down which one counts: key "q" at code "KeyA" with Ctrl
  // gives Q's scan code 10h and character 17, as 'q' is 71h and 71h & 1Fh = 11h.
  std::string key, code;
  KeyModifiers modifiers;
  WebKeyAction action;
  // Left as {} in rows with another action, where the test does not compare it.
  Keystroke stroke;  // with kKeystroke
};

// AltGr counts as Ctrl and Alt together: "@" with both set is still typed, while "x" with Alt
// alone gives nothing.
constexpr KeyModifiers kPlain{}, kCtrl{.ctrl = true}, kAlt{.alt = true}, kShift{.shift = true},
    kAltGr{.ctrl = true, .alt = true};
constexpr auto kStroke = WebKeyAction::kKeystroke, kNone = WebKeyAction::kNone;

// Scan codes and characters as a PC's INT 16h hands them over.
const Case kCases[] = {
    {"Enter", "Enter", kPlain, kStroke, {0x1C, 13}},
    {"Enter", "NumpadEnter", kPlain, kStroke, {0x1C, 13}},
    {"Escape", "Escape", kPlain, kStroke, {0x01, 27}},
    {"Backspace", "Backspace", kPlain, kStroke, {0x0E, 8}},
    {"Tab", "Tab", kPlain, kStroke, {0x0F, 9}},
    {"Tab", "Tab", kShift, kStroke, {0x0F, 0}},
    {"ArrowUp", "ArrowUp", kPlain, kStroke, {0x48, 0}},
    {"ArrowDown", "Numpad2", kPlain, kStroke, {0x50, 0}},  // the keypad without NumLock
    {"ArrowLeft", "ArrowLeft", kPlain, kStroke, {0x4B, 0}},
    {"ArrowRight", "ArrowRight", kPlain, kStroke, {0x4D, 0}},
    {"Home", "Home", kPlain, kStroke, {0x47, 0}},
    {"End", "End", kPlain, kStroke, {0x4F, 0}},
    {"PageUp", "PageUp", kPlain, kStroke, {0x49, 0}},
    {"PageDown", "PageDown", kPlain, kStroke, {0x51, 0}},
    {"Insert", "Insert", kPlain, kStroke, {0x52, 0}},
    {"Delete", "Delete", kPlain, kStroke, {0x53, 0}},
    {"F1", "F1", kPlain, kStroke, {0x3B, 0}},
    {"F10", "F10", kPlain, kStroke, {0x44, 0}},
    {"F5", "F5", kPlain, kStroke, {0x3F, 0}},
    {" ", "Space", kPlain, kStroke, {0x39, 32}},
    {"a", "KeyA", kPlain, kStroke, {0x1E, 'a'}},
    {"Z", "KeyZ", kShift, kStroke, {0x2C, 'Z'}},
    {"7", "Digit7", kPlain, kStroke, {0x08, '7'}},
    {"@", "Digit2", kShift, kStroke, {0x03, '@'}},
    {"\xC3\xA9", "Digit2", kPlain, kStroke, {0x00, 0x82}},  // e acute on a French keyboard: cp437 82h
    {"\xE2\x82\xAC", "KeyE", kAltGr, kNone, {}},            // the euro sign: not in code page 437
    {"@", "KeyQ", kAltGr, kStroke, {0x03, '@'}},            // AltGr on a German keyboard types
    {"c", "KeyC", kCtrl, kStroke, {0x2E, 3}},
    {"q", "KeyA", kCtrl, kStroke, {0x10, 17}},  // a French keyboard's A key types q
    {"x", "KeyX", kAlt, kNone, {}},             // Alt types nothing on a PC
    {"Shift", "ShiftLeft", kShift, kNone, {}},
    {"Dead", "BracketLeft", kPlain, kNone, {}},
    {"F11", "F11", kPlain, kNone, {}},
    {"Unidentified", "", kPlain, kNone, {}},
    {"Cancel", "Pause", kCtrl, WebKeyAction::kBreak, {}},
    {"Pause", "Pause", kCtrl, WebKeyAction::kBreak, {}},
    {"Pause", "Pause", kPlain, kNone, {}},
    {"Enter", "Enter", kAlt, WebKeyAction::kFullscreen, {}},
    {"F5", "F5", kCtrl, WebKeyAction::kScreenshot, {}},
};

TEST(WebKeyboardTest, BrowserKeysGiveThePcsKeystrokes) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.key + " / " + c.code);
    const WebKey got = KeyOfBrowserEvent(c.key, c.code, c.modifiers);
    EXPECT_EQ(got.action, c.action);
    // The expected action decides, not the returned one, so a wrong action on a keystroke row
    // still gets its stroke compared.
    if (c.action == WebKeyAction::kKeystroke) {
      EXPECT_EQ(got.stroke.scan, c.stroke.scan);
      EXPECT_EQ(got.stroke.character, c.stroke.character);
    }
  }
}

}  // namespace
}  // namespace zepa
