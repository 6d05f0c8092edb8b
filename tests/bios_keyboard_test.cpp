/*
 * Checks the keyboard tables and the key buffer of BiosKeyboard against values written out by
 * hand. The two constexpr tables hold the expected scan codes and characters, so a slip in the
 * tested lookup cannot hide behind itself. The table tests go through KeystrokeByName and
 * ScanOfCharacter, which need no keyboard object. Each buffer test builds its own BiosKeyboard, so
 * no waiting keys pass from one test to another.
 */
#include "platform/bios_keyboard.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

namespace zepa {
namespace {

// The make codes of the PC keyboard (scan code set 1) and what each key
// types, as the keyboard's own documentation lists them.
struct HardwareKey {
  const char* name;
  // A character of 0 marks a key that types nothing, such as F1, which only its scan code tells
  // apart from the others.
  std::uint8_t scan, character;
};
constexpr HardwareKey kHardwareKeys[] = {
    {"Esc", 0x01, 27}, {"Backspace", 0x0E, 8}, {"Tab", 0x0F, 9},  {"Enter", 0x1C, 13}, {"Space", 0x39, 32},
    {"F1", 0x3B, 0},   {"F2", 0x3C, 0},        {"F3", 0x3D, 0},   {"F4", 0x3E, 0},     {"F5", 0x3F, 0},
    {"F6", 0x40, 0},   {"F7", 0x41, 0},        {"F8", 0x42, 0},   {"F9", 0x43, 0},     {"F10", 0x44, 0},
    {"Home", 0x47, 0}, {"Up", 0x48, 0},        {"PgUp", 0x49, 0}, {"Left", 0x4B, 0},   {"Right", 0x4D, 0},
    {"End", 0x4F, 0},  {"Down", 0x50, 0},      {"PgDn", 0x51, 0}, {"Ins", 0x52, 0},    {"Del", 0x53, 0},
};

// Each character key of the US layout: its two characters and its make code.
struct CharacterKey {
  const char* characters;  // unshifted, shifted
  std::uint8_t scan;
};
constexpr CharacterKey kCharacterKeys[] = {
    {"1!", 0x02}, {"2@", 0x03},  {"3#", 0x04}, {"4$", 0x05}, {"5%", 0x06}, {"6^", 0x07}, {"7&", 0x08},
    {"8*", 0x09}, {"9(", 0x0A},  {"0)", 0x0B}, {"-_", 0x0C}, {"=+", 0x0D}, {"qQ", 0x10}, {"wW", 0x11},
    {"eE", 0x12}, {"rR", 0x13},  {"tT", 0x14}, {"yY", 0x15}, {"uU", 0x16}, {"iI", 0x17}, {"oO", 0x18},
    {"pP", 0x19}, {"[{", 0x1A},  {"]}", 0x1B}, {"aA", 0x1E}, {"sS", 0x1F}, {"dD", 0x20}, {"fF", 0x21},
    {"gG", 0x22}, {"hH", 0x23},  {"jJ", 0x24}, {"kK", 0x25}, {"lL", 0x26}, {";:", 0x27}, {"'\"", 0x28},
    {"`~", 0x29}, {"\\|", 0x2B}, {"zZ", 0x2C}, {"xX", 0x2D}, {"cC", 0x2E}, {"vV", 0x2F}, {"bB", 0x30},
    {"nN", 0x31}, {"mM", 0x32},  {",<", 0x33}, {".>", 0x34}, {"/?", 0x35},
};

TEST(BiosKeyboardTableTest, EveryNamedKeyHasItsHardwareScanCodeAndCharacter) {
  for (const HardwareKey& k : kHardwareKeys) {
    const std::optional<Keystroke> key = KeystrokeByName(k.name);
    // Stops the test here, because the lines below dereference the optional.
    ASSERT_TRUE(key) << k.name;
    EXPECT_EQ(key->scan, k.scan) << k.name;
    EXPECT_EQ(key->character, k.character) << k.name;
  }
  // The loop finds each listed name, so equal counts leave no room for an extra one.
  EXPECT_EQ(NamedKeys().size(), std::size(kHardwareKeys)) << "a named key the hardware list lacks";
}

TEST(BiosKeyboardTableTest, EveryPrintableAsciiCharacterComesFromItsKey) {
  std::set<char> seen;
  for (const CharacterKey& k : kCharacterKeys) {
    for (const char* c = k.characters; *c; ++c) {
      seen.insert(*c);
      const std::string name(1, *c);
      EXPECT_EQ(ScanOfCharacter(static_cast<std::uint8_t>(*c)), k.scan) << name;
      // An empty optional compares unequal to a Keystroke, so a failed lookup is reported here
      // without a separate check.
      EXPECT_EQ(KeystrokeByName(name), (Keystroke{k.scan, static_cast<std::uint8_t>(*c)})) << name;
    }
  }
  EXPECT_EQ(ScanOfCharacter(' '), 0x39);
  // Tests the table above for gaps: 47 keys with two characters each make the 94 codes 0x21 to
  // 0x7E. Space is checked apart because kCharacterKeys leaves it out.
  for (int c = 0x21; c < 0x7F; ++c)
    EXPECT_TRUE(seen.count(static_cast<char>(c))) << "no key listed for " << c;
}

TEST(BiosKeyboardTableTest, ACodeTakesTheScanCodeOfTheKeyThatTypesIt) {
  struct Case {
    const char* name;
    // A code that no key types gets scan code 0, as 255 does, while 97 gets 0x1E from the A key.
    // "é" becomes 130, its place in code page 437, not its UTF-8 bytes.
    Keystroke key;
  } const cases[] = {
      {"code 13", {0x1C, 13}}, {"code 27", {0x01, 27}},  {"code 8", {0x0E, 8}},  {"code 9", {0x0F, 9}},
      {"code 32", {0x39, 32}}, {"code 97", {0x1E, 'a'}}, {"code 255", {0, 255}}, {"code 0", {0, 0}},
      {"code 130", {0, 130}},  {"é", {0, 130}},          {"a", {0x1E, 'a'}},
  };
  for (const Case& c : cases) EXPECT_EQ(KeystrokeByName(c.name), c.key) << c.name;
}

TEST(BiosKeyboardTableTest, UnknownNamesGiveNothing) {
  // Names are case-sensitive, and a code must be a number that fits a byte, so 255 passes and 256
  // does not. "€" has no place in code page 437.
  for (const char* bad :
       {"Enterr", "enter", "code 256", "code x", "code ", "code 1234", "ab", "€", "", "CtrlBreak"}) {
    EXPECT_FALSE(KeystrokeByName(bad)) << bad;
  }
}

// The scan code is Tab's own; character 0 instead of 9 is what sets the two apart.
TEST(BiosKeyboardTableTest, TheBackTabIsTabWithoutACharacter) { EXPECT_EQ(kBackTab, (Keystroke{0x0F, 0})); }

TEST(BiosKeyboardBufferTest, HoldsFifteenKeysRoundTheRingAndCountsThem) {
  BiosKeyboard kb;
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 15; ++i)
      ASSERT_TRUE(kb.Push(Keystroke{0x1E, static_cast<std::uint8_t>('a' + i)})) << i;
    // The ring has sixteen words, but one stays free, since equal head and tail mean empty.
    EXPECT_FALSE(kb.Push(Keystroke{0x1E, 'z'})) << "the sixteenth is refused";
    EXPECT_EQ(kb.KeysWaiting(), 15u);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(kb.Pop(), (Keystroke{0x1E, static_cast<std::uint8_t>('a' + i)}));
    EXPECT_TRUE(kb.Empty());
    EXPECT_EQ(kb.Pop(), std::nullopt);
    kb.Push(Keystroke{1, 1});  // the next round starts elsewhere in the ring
    kb.Pop();
  }
}

TEST(BiosKeyboardBufferTest, OnlyAWordInsideTheRingIsTakenAsHead) {
  BiosKeyboard kb;
  kb.Push(Keystroke{0x30, 'b'});
  kb.Push(Keystroke{0x2E, 'c'});
  // The ring's words start at the even offsets 0x1E to 0x3C: 0x1C lies before it, 0x1F falls
  // inside a word, and 0x3E and 0x40 lie past the end.
  for (std::uint16_t bad : {0x1C, 0x1F, 0x3E, 0x40}) {
    kb.SetHead(bad);
    EXPECT_EQ(kb.Head(), 0x1E) << bad;
  }
  // Moving the head one word on from 0x1E skips 'b' and leaves only 'c' waiting.
  kb.SetHead(0x20);
  EXPECT_EQ(kb.KeysWaiting(), 1u);
  EXPECT_EQ(kb.Pop(), (Keystroke{0x2E, 'c'}));
}

}  // namespace
}  // namespace zepa
