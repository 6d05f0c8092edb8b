// The rules every host applies to its key presses.
#include "host/base/key_table.h"

#include <gtest/gtest.h>

namespace zepa {
namespace {

// Each PC key is the keystroke the platform's table names for it, so a host
// press and a zepa-run script line give the program the same key.
TEST(KeyTable, EveryPcKeyIsTheKeystrokeOfItsName) {
  struct Case {
    PcKey key;
    const char* name;
  } const cases[] = {
      {PcKey::kEnter, "Enter"}, {PcKey::kEsc, "Esc"},     {PcKey::kBackspace, "Backspace"},
      {PcKey::kTab, "Tab"},     {PcKey::kUp, "Up"},       {PcKey::kDown, "Down"},
      {PcKey::kLeft, "Left"},   {PcKey::kRight, "Right"}, {PcKey::kHome, "Home"},
      {PcKey::kEnd, "End"},     {PcKey::kPgUp, "PgUp"},   {PcKey::kPgDn, "PgDn"},
      {PcKey::kIns, "Ins"},     {PcKey::kDel, "Del"},     {PcKey::kF1, "F1"},
      {PcKey::kF2, "F2"},       {PcKey::kF3, "F3"},       {PcKey::kF4, "F4"},
      {PcKey::kF5, "F5"},       {PcKey::kF6, "F6"},       {PcKey::kF7, "F7"},
      {PcKey::kF8, "F8"},       {PcKey::kF9, "F9"},       {PcKey::kF10, "F10"},
  };
  for (const Case& c : cases) EXPECT_EQ(KeystrokeByName(c.name), KeystrokeOf(c.key)) << c.name;
  // A few as the BIOS hands them over, written out.
  EXPECT_EQ(KeystrokeOf(PcKey::kEnter), (Keystroke{0x1C, 13}));
  EXPECT_EQ(KeystrokeOf(PcKey::kPgDn), (Keystroke{0x51, 0}));
  EXPECT_EQ(KeystrokeOf(PcKey::kF10), (Keystroke{0x44, 0}));
}

TEST(KeyTable, CtrlWithALetterIsItsControlCharacterAndTheLettersScanCode) {
  struct Case {
    char letter;
    std::optional<Keystroke> stroke;
  } const cases[] = {
      {'a', Keystroke{0x1E, 1}},  {'A', Keystroke{0x1E, 1}},  {'c', Keystroke{0x2E, 3}},
      {'q', Keystroke{0x10, 17}}, {'Z', Keystroke{0x2C, 26}}, {'m', Keystroke{0x32, 13}},
      {'1', std::nullopt},        {'@', std::nullopt},        {'[', std::nullopt},
      {'{', std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ControlLetter(c.letter), c.stroke) << c.letter;
}

TEST(KeyTable, APressWithoutText) {
  const KeyModifiers none, shift{false, false, true}, ctrl{true, false, false}, ctrl_alt{true, true, false};
  struct Case {
    std::optional<PcKey> key;
    std::optional<char> letter;
    KeyModifiers modifiers;
    std::optional<Keystroke> stroke;
  } const cases[] = {
      {PcKey::kTab, std::nullopt, shift, Keystroke{0x0F, 0}},  // the back-tab
      {PcKey::kTab, std::nullopt, none, Keystroke{0x0F, 9}},
      {PcKey::kUp, std::nullopt, ctrl, Keystroke{0x48, 0}},  // Ctrl is read past on named keys
      {std::nullopt, 'x', ctrl, Keystroke{0x2D, 24}},
      {std::nullopt, 'x', ctrl_alt, std::nullopt},  // AltGr types text instead
      {std::nullopt, 'x', none, std::nullopt},      // a plain letter comes as text
      {std::nullopt, std::nullopt, ctrl, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.key ? static_cast<int>(*c.key) : -1) << " "
                                    << c.letter.value_or('-'));
    EXPECT_EQ(KeystrokeOfPress(c.key, c.letter, c.modifiers), c.stroke);
  }
}

TEST(KeyTable, TypedCharactersInCodePage437) {
  EXPECT_EQ(KeystrokeOfTyped("q"), (Keystroke{0x10, 'q'}));
  EXPECT_EQ(KeystrokeOfTyped("é"), (Keystroke{0, 0x82}));
  EXPECT_EQ(KeystrokeOfTyped("€"), std::nullopt);
  EXPECT_EQ(KeystrokeOfTyped("ab"), std::nullopt);
}

}  // namespace
}  // namespace zepa
