// EditField: key sequences against the resulting text, the field's cells and
// the cursor; the insert mode and the cursor shapes it sets.
#include "appgen/field_editor.h"

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace zepa {
namespace {

// Feeds one scripted keystroke each time the program waits for a key.
struct ScriptedKeys : MachineHooks {
  std::deque<Keystroke> keys;
  void WaitForKey(Machine& m) override {
    if (keys.empty()) throw std::runtime_error("the editor waited for a key the script does not have");
    m.PostKey(keys.front());
    keys.pop_front();
  }
};

// "ab<Left><Del>" style key text: <Name> is an extended or named key, any
// other byte a character key.
std::deque<Keystroke> ParseKeys(std::string_view text) {
  struct Named {
    std::string_view name;
    Keystroke key;
  };
  static const std::vector<Named> kNamed{
      {"Enter", {0x1C, 13}},      {"Esc", {0x01, 27}},          {"BS", {0x0E, 8}},
      {"Tab", {0x0F, 9}},         {"Home", {scan::kHome, 0}},   {"End", {scan::kEnd, 0}},
      {"Left", {scan::kLeft, 0}}, {"Right", {scan::kRight, 0}}, {"Up", {scan::kUp, 0}},
      {"Down", {scan::kDown, 0}}, {"PgUp", {scan::kPgUp, 0}},   {"PgDn", {scan::kPgDn, 0}},
      {"Ins", {scan::kIns, 0}},   {"Del", {scan::kDel, 0}},     {"F1", {0x3B, 0}},
      {"F10", {0x44, 0}},
  };
  std::deque<Keystroke> out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '<') {
      const std::size_t close = text.find('>', i);
      const std::string_view name = text.substr(i + 1, close - i - 1);
      bool found = false;
      for (const Named& n : kNamed) {
        if (n.name == name) {
          out.push_back(n.key);
          found = true;
        }
      }
      if (!found) throw std::invalid_argument("unknown key <" + std::string(name) + ">");
      i = close;
    } else {
      out.push_back({0x10, static_cast<std::uint8_t>(text[i])});
    }
  }
  return out;
}

constexpr int kFieldX = 10, kFieldY = 5;
constexpr std::uint8_t kFieldColour = 3;  // the editor uses the caller's colour
constexpr std::uint8_t kSentinel = '#';

class FieldEditorTest : public ::testing::Test {
 protected:
  ScriptedKeys hooks;
  Machine m{&hooks};
  bool insert_mode = true;

  // Runs one edit from the field's first cell; Enter is appended to keys.
  std::string Edit(std::string text, int max_len, std::string_view keys) {
    hooks.keys = ParseKeys(std::string(keys) + "<Enter>");
    Console& c = m.console();
    c.GotoXY(kFieldX - 1, kFieldY);
    c.TextColor(7);
    c.WriteText(std::string(static_cast<std::size_t>(max_len) + 2, static_cast<char>(kSentinel)));
    c.GotoXY(kFieldX, kFieldY);
    c.TextColor(kFieldColour);
    EditField(m, insert_mode, text, max_len);
    EXPECT_TRUE(hooks.keys.empty()) << "keys left over";
    return text;
  }

  std::uint8_t Char(int x) const {
    return m.text().Image()[static_cast<std::size_t>(((kFieldY - 1) * 80 + x - 1) * 2)];
  }
  std::uint8_t Attr(int x) const {
    return m.text().Image()[static_cast<std::size_t>(((kFieldY - 1) * 80 + x - 1) * 2 + 1)];
  }

  // The field shows the text then dots in the field colour; its neighbours are untouched.
  void ExpectFieldShows(const std::string& text, int max_len) {
    for (int i = 0; i < max_len; ++i) {
      const int x = kFieldX + i;
      const std::uint8_t want =
          i < static_cast<int>(text.size()) ? static_cast<std::uint8_t>(text[i]) : kFieldDot;
      EXPECT_EQ(Char(x), want) << "field cell " << i + 1;
      EXPECT_EQ(Attr(x), kFieldColour) << "field cell " << i + 1;
    }
    EXPECT_EQ(Char(kFieldX - 1), kSentinel) << "cell before the field";
    EXPECT_EQ(Char(kFieldX + max_len), kSentinel) << "cell after the field";
  }
};

struct EditCase {
  const char* what;
  std::string start;
  int max_len;
  bool insert_mode;
  std::string keys;
  std::string result;
  int cursor_cell;  // field cell of the cursor at the end, 1-based
};

const EditCase kEditCases[] = {
    {"Enter at once on an empty field", "", 5, true, "", "", 1},
    {"typing into an empty field", "", 5, true, "abc", "abc", 4},
    {"insertion at the front shifts the rest", "abc", 5, true, "<Home>x", "xabc", 2},
    {"insertion in the middle", "abcd", 6, true, "<Left><Left>XY", "abXYcd", 5},
    {"full field in insert mode ignores printables", "abcde", 5, true, "<Home>x", "abcde", 1},
    {"typing the last cell leaves the cursor after the field", "abcd", 5, true, "e", "abcde", 6},
    {"overwrite on a full field replaces under the cursor", "abcde", 5, false, "<Home>xy", "xycde", 3},
    {"overwrite after a full field is ignored", "abcde", 5, false, "z", "abcde", 6},
    {"overwrite at the end appends", "ab", 5, false, "cd", "abcd", 5},
    {"Backspace on the first cell does nothing", "abc", 5, true, "<Home><BS>", "abc", 1},
    {"Backspace at the end removes the last character", "abc", 5, true, "<BS>", "ab", 3},
    {"Backspace in the middle closes the gap", "abcd", 5, true, "<Left><Left><BS>", "acd", 2},
    {"Delete after the text does nothing", "abc", 5, true, "<Del>", "abc", 4},
    {"Delete on the first cell", "abc", 5, true, "<Home><Del>", "bc", 1},
    {"Delete in the middle keeps the cursor", "abcd", 5, true, "<Home><Right><Del>", "acd", 2},
    {"Delete on a full field puts a dot on the last cell", "abcde", 5, true, "<Home><Del><Del>", "cde", 1},
    {"Delete at the end of a full field leaves the cell after it alone", "abcde", 5, true, "<Del>", "abcde",
     6},
    {"Delete after typing the last cell", "abcd", 5, true, "e<Del><Del>", "abcde", 6},
    {"Delete at the end of a full field in overwrite mode", "abcde", 5, false, "<End><Del>", "abcde", 6},
    {"Delete at the end of a full one-cell field", "", 1, true, "x<Del>", "x", 2},
    {"Esc clears from the middle", "abcd", 5, true, "<Left><Left><Esc>", "", 1},
    {"Esc on an empty field does nothing", "", 5, true, "<Esc>", "", 1},
    {"typing after Esc starts at the first cell", "abc", 5, true, "<Esc>xy", "xy", 3},
    {"Right stops on the cell after the text", "ab", 5, true, "<Home><Right><Right><Right><Right>", "ab", 3},
    {"End goes to the cell after the text", "abc", 6, true, "<Home><End><End>", "abc", 4},
    {"Left and Home stop on the first cell", "ab", 5, true, "<Home><Left><Home>", "ab", 1},
    {"Enter in the middle keeps the whole text", "abcd", 5, true, "<Left><Left>", "abcd", 3},
    {"a text longer than the field is cut", "abcdefgh", 5, true, "", "abcde", 6},
    {"a one-cell field takes exactly one character", "", 1, true, "xy", "x", 2},
    {"a one-cell field in overwrite mode", "a", 1, false, "<Home>bc", "b", 2},
    {"codes 127 to 255 are text", "", 5, true, "\x7f\x80\xe9\xff", "\x7f\x80\xe9\xff", 5},
    {"Tab, control codes and other extended keys do nothing", "ab", 5, true,
     "<Left><Tab>\x01\x1f<Up><Down><PgUp><PgDn><F1><F10>", "ab", 2},
    {"the letters of cursor scan codes are plain text", "", 5, true, "HKMP", "HKMP", 5},
    {"Insert switches between overwrite and insertion", "ab", 5, true, "<Home><Ins>x<Ins>y", "xyb", 3},
};

TEST_F(FieldEditorTest, KeySequences) {
  for (const EditCase& c : kEditCases) {
    SCOPED_TRACE(c.what);
    insert_mode = c.insert_mode;
    const std::string result = Edit(c.start, c.max_len, c.keys);
    EXPECT_EQ(result, c.result);
    ExpectFieldShows(c.result, c.max_len);
    EXPECT_EQ(m.console().WhereX(), kFieldX + c.cursor_cell - 1);
    EXPECT_EQ(m.console().WhereY(), kFieldY);
  }
}

// The cursor start and end registers as the BIOS sets them for a shape.
std::pair<std::uint8_t, std::uint8_t> ShapeRegisters(std::uint16_t shape) {
  Machine reference;
  reference.video().SetCursorShape(shape);
  return {reference.crtc().CursorStart(), reference.crtc().CursorEnd()};
}

TEST_F(FieldEditorTest, InsertModeCarriesOverWithItsCursorShapes) {
  auto shape = [&] { return std::pair{m.crtc().CursorStart(), m.crtc().CursorEnd()}; };
  const auto underline = ShapeRegisters(cursor_shape::kUnderline);
  ASSERT_NE(underline, ShapeRegisters(cursor_shape::kBlock));

  // Enter in insert mode sets no shape.
  m.SetUp().crtc.SetCursorLines(0x2E, 0x0F);  // hidden, an odd shape: any write would show
  const auto untouched = shape();
  EXPECT_EQ(Edit("", 5, "ab"), "ab");
  EXPECT_EQ(shape(), untouched);

  // Insert (the block, checked below) and Enter in overwrite mode: the
  // field is left with the underline and the mode stays overwrite.
  EXPECT_EQ(Edit("", 5, "<Ins>x"), "x");
  EXPECT_FALSE(insert_mode);
  EXPECT_EQ(shape(), underline);

  // The next field opens in overwrite mode: typing replaces.
  EXPECT_EQ(Edit("abc", 5, "<Home>Z"), "Zbc");
  EXPECT_FALSE(insert_mode);

  // Insert from overwrite sets the underline and inserts again.
  m.SetUp().crtc.SetRegister(crtc::kCursorStart, 0x2E);
  EXPECT_EQ(Edit("abc", 5, "<Home><Ins>Z"), "Zabc");
  EXPECT_TRUE(insert_mode);
  EXPECT_EQ(shape(), underline);
}

TEST_F(FieldEditorTest, InsertShowsTheBlockWhileEditing) {
  const auto block = ShapeRegisters(cursor_shape::kBlock);
  // Stop the edit right after Insert by running out of keys.
  hooks.keys = ParseKeys("<Ins>");
  std::string text;
  m.console().GotoXY(kFieldX, kFieldY);
  EXPECT_THROW(EditField(m, insert_mode, text, 5), std::runtime_error);
  EXPECT_FALSE(insert_mode);
  EXPECT_EQ(m.crtc().CursorStart(), block.first);
  EXPECT_EQ(m.crtc().CursorEnd(), block.second);
}

}  // namespace
}  // namespace zepa
