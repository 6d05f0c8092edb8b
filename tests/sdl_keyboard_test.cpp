// What the window host puts into the BIOS keyboard buffer for SDL's key and
// text events, and which keys it keeps for itself.
#include "host/sdl/sdl_keyboard.h"

#include <gtest/gtest.h>

#include <string>

namespace zepa {
namespace {

// Checks the pure translation functions of the SDL keyboard code without opening a window. Keys
// that make no text, and Ctrl with a letter, go through KeystrokeOfKey, typed characters through
// KeystrokesOfText, and HostActionOfKey picks out the combinations the host keeps. The
// parameterised tests take their cases from tables, the others loop over lists of their own, and
// no state is shared, so order does not matter. A character of 0 in a KeyCase means the scan code
// alone identifies the key, as for Up with 0x48.
struct KeyCase {
  const char* name;
  SDL_Keycode key;
  Uint16 modifiers;
  std::uint8_t scan, character;
};

class KeyEventTest : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyEventTest, GivesTheBiosKeystroke) {
  const KeyCase& c = GetParam();
  const std::optional<Keystroke> stroke = KeystrokeOfKey(c.key, c.modifiers);
  // Must stop the test here, since the lines below dereference the optional.
  ASSERT_TRUE(stroke.has_value());
  EXPECT_EQ(stroke->scan, c.scan);
  EXPECT_EQ(stroke->character, c.character);
}

// The last function turns each case name into part of the test's name, so names must be unique and
// made of letters and digits. A Ctrl letter gives its place in the alphabet as the character, so
// Ctrl+Z is 26, but keeps its key's scan code 0x2C.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyEventTest,
    testing::Values(
        KeyCase{"Enter", SDLK_RETURN, 0, 0x1C, 13}, KeyCase{"KeypadEnter", SDLK_KP_ENTER, 0, 0x1C, 13},
        KeyCase{"Esc", SDLK_ESCAPE, 0, 0x01, 27}, KeyCase{"Backspace", SDLK_BACKSPACE, 0, 0x0E, 8},
        KeyCase{"Tab", SDLK_TAB, 0, 0x0F, 9}, KeyCase{"ShiftTab", SDLK_TAB, KMOD_LSHIFT, 0x0F, 0},
        KeyCase{"Up", SDLK_UP, 0, 0x48, 0}, KeyCase{"Down", SDLK_DOWN, 0, 0x50, 0},
        KeyCase{"Left", SDLK_LEFT, 0, 0x4B, 0}, KeyCase{"Right", SDLK_RIGHT, 0, 0x4D, 0},
        KeyCase{"Home", SDLK_HOME, 0, 0x47, 0}, KeyCase{"End", SDLK_END, 0, 0x4F, 0},
        KeyCase{"PgUp", SDLK_PAGEUP, 0, 0x49, 0}, KeyCase{"PgDn", SDLK_PAGEDOWN, 0, 0x51, 0},
        KeyCase{"Ins", SDLK_INSERT, 0, 0x52, 0}, KeyCase{"Del", SDLK_DELETE, 0, 0x53, 0},
        KeyCase{"ShiftedUp", SDLK_UP, KMOD_RSHIFT, 0x48, 0}, KeyCase{"F1", SDLK_F1, 0, 0x3B, 0},
        KeyCase{"F2", SDLK_F2, 0, 0x3C, 0}, KeyCase{"F3", SDLK_F3, 0, 0x3D, 0},
        KeyCase{"F4", SDLK_F4, 0, 0x3E, 0}, KeyCase{"F5", SDLK_F5, 0, 0x3F, 0},
        KeyCase{"F6", SDLK_F6, 0, 0x40, 0}, KeyCase{"F7", SDLK_F7, 0, 0x41, 0},
        KeyCase{"F8", SDLK_F8, 0, 0x42, 0}, KeyCase{"F9", SDLK_F9, 0, 0x43, 0},
        KeyCase{"F10", SDLK_F10, 0, 0x44, 0}, KeyCase{"CtrlA", SDLK_a, KMOD_LCTRL, 0x1E, 1},
        KeyCase{"CtrlC", SDLK_c, KMOD_RCTRL, 0x2E, 3}, KeyCase{"CtrlZ", SDLK_z, KMOD_LCTRL, 0x2C, 26}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// Shift and F11 are listed too: they produce no text, and the key event yields no keystroke for
// them either.
TEST(TypingKeysTest, LeaveTheirKeystrokeToTextInput) {
  // Posting these from the key event too would type every letter twice.
  for (SDL_Keycode key : {SDLK_a, SDLK_z, SDLK_SPACE, SDLK_1, SDLK_KP_5, SDLK_LSHIFT, SDLK_F11}) {
    EXPECT_FALSE(KeystrokeOfKey(key, 0).has_value()) << SDL_GetKeyName(key);
  }
  EXPECT_FALSE(KeystrokeOfKey(SDLK_a, KMOD_LSHIFT).has_value());
  // Ctrl with A alone gives character 1, as in the CtrlA case; holding Alt as well must suppress
  // it.
  EXPECT_FALSE(KeystrokeOfKey(SDLK_a, KMOD_LCTRL | KMOD_LALT).has_value());
}

// Each host combination is paired with the same key unmodified, which must give kNone. Ctrl+C is
// kNone as well, because KeystrokeOfKey passes it on as character 3.
TEST(HostKeysTest, BreakFullscreenAndScreenshotStayWithTheHost) {
  struct Case {
    SDL_Keycode key;
    Uint16 modifiers;
    HostAction action;
  };
  const Case cases[] = {
      {SDLK_PAUSE, KMOD_LCTRL, HostAction::kBreak},
      {SDLK_PAUSE, KMOD_RCTRL, HostAction::kBreak},
      {SDLK_CANCEL, 0, HostAction::kBreak},
      {SDLK_PAUSE, 0, HostAction::kNone},
      {SDLK_RETURN, KMOD_LALT, HostAction::kFullscreen},
      {SDLK_KP_ENTER, KMOD_RALT, HostAction::kFullscreen},
      {SDLK_RETURN, 0, HostAction::kNone},
      {SDLK_F5, KMOD_LCTRL, HostAction::kScreenshot},
      {SDLK_F5, 0, HostAction::kNone},
      {SDLK_c, KMOD_LCTRL, HostAction::kNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HostActionOfKey(c.key, c.modifiers), c.action)
        << SDL_GetKeyName(c.key) << " with modifiers " << c.modifiers;
  }
}

struct TextCase {
  const char* name;
  const char* utf8;
  Uint16 modifiers;
  // In the order the characters were typed; empty when the text must give no keystroke. Scan 0
  // marks a character that none of the US keys carries, such as code 130 for an accented e.
  std::vector<std::pair<int, int>> strokes;  // scan, character
};

class TextInputTest : public testing::TestWithParam<TextCase> {};

TEST_P(TextInputTest, GivesCodePage437Keystrokes) {
  const TextCase& c = GetParam();
  std::vector<std::pair<int, int>> got;
  // Widened to int pairs so that the whole sequence compares with the table in one step, count and
  // order included.
  for (const Keystroke& k : KeystrokesOfText(c.utf8, c.modifiers)) got.emplace_back(k.scan, k.character);
  EXPECT_EQ(got, c.strokes);
}

// The "!" case passes no modifiers yet expects scan 0x02, so the scan code follows from the
// character and not from the Shift state. In the truncated case the broken bytes are dropped
// without swallowing the z after them.
INSTANTIATE_TEST_SUITE_P(
    Text, TextInputTest,
    testing::Values(TextCase{"Letter", "a", 0, {{0x1E, 'a'}}},
                    TextCase{"ShiftedLetterKeepsItsKeysScanCode", "Q", KMOD_LSHIFT, {{0x10, 'Q'}}},
                    TextCase{"Space", " ", 0, {{0x39, ' '}}}, TextCase{"Digit", "7", 0, {{0x08, '7'}}},
                    TextCase{"AccentedLetter", "\u00e9", 0, {{0, 130}}},
                    TextCase{"ShadeBlock", "\u2591", 0, {{0, 176}}},
                    TextCase{"EuroSignHasNoForm", "\u20ac", 0, {}},
                    TextCase{"SeveralCharactersInOneEventShiftedDigitKeepsItsKey",
                             "o\u00e4!",
                             0,
                             {{0x18, 'o'}, {0, 132}, {0x02, '!'}}},
                    TextCase{"UnmappableDroppedOthersKept", "a\u20acb", 0, {{0x1E, 'a'}, {0x30, 'b'}}},
                    TextCase{"NothingWhileAltIsHeld", "x", KMOD_LALT, {}},
                    TextCase{"NothingWhileRightAltIsHeld", "\u00e9", KMOD_RALT, {}},
                    TextCase{"ControlCharactersComeFromKeyEvents", "\t\r", 0, {}},
                    TextCase{"MalformedUtf8Dropped", "\xC3", 0, {}},
                    TextCase{"TruncatedSequenceThenLetter", "\xE2\x96z", 0, {{0x2C, 'z'}}}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// The US keyboard's rows as a PC numbers its keys (scan code set 1): each
// character typed, shifted or not, carries the scan code of its key.
TEST(TextInputTest, EveryTypedCharacterCarriesItsKeysScanCode) {
  // Both strings list neighbouring keys in scan code order, so a key's code is first_scan plus its
  // index: "e" is at index 2 of the row from 0x10, giving 0x12. A new row starts wherever the
  // numbering is interrupted by keys that type no character, such as Enter at 0x1C.
  struct Row {
    std::uint8_t first_scan;
    const char* plain;
    const char* shifted;
  } const rows[] = {
      {0x02, "1234567890-=", "!@#$%^&*()_+"},
      {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
      {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
      {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
      {0x39, " ", " "},
  };
  for (const Row& row : rows) {
    for (const char* keys : {row.plain, row.shifted}) {
      for (int i = 0; keys[i] != 0; ++i) {
        const std::string typed(1, keys[i]);
        // Compares the pointers, not the text, to tell which of the row's two strings is being
        // typed.
        const std::vector<Keystroke> strokes = KeystrokesOfText(typed, keys == row.shifted ? KMOD_LSHIFT : 0);
        ASSERT_EQ(strokes.size(), 1u) << typed;
        EXPECT_EQ(strokes[0].scan, row.first_scan + i) << "'" << typed << "'";
        EXPECT_EQ(strokes[0].character, static_cast<std::uint8_t>(keys[i])) << "'" << typed << "'";
      }
    }
  }
}

}  // namespace
}  // namespace zepa
