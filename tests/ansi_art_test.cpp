// ANSI art: what hand-written files put on the screen (colours, cursor
// moves, wrapping at the right edge), faults at their byte, and screens
// written and read back.
#include "platform/ansi_art.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace zepa {
namespace {

using namespace std::string_literals;

// An expected cell; the attribute has the background and blink in its high four bits and the text
// colour in its low four.
struct Cell {
  int row, column;  // 1-based
  char character;
  std::uint8_t attribute;
};

struct DrawCase {
  const char* name;
  std::string file;
  std::vector<Cell> expected;
};
// GoogleTest finds this by its argument type and prints the case's name in failures instead of the
// struct's raw bytes.
void PrintTo(const DrawCase& c, std::ostream* out) { *out << c.name; }

class AnsiDraws : public testing::TestWithParam<DrawCase> {};

TEST_P(AnsiDraws, PutsCellsWhereAnEditorMeantThem) {
  const TextArt art = DecodeAnsi(GetParam().file);
  // The indexing below relies on this size, so the test stops here if it is wrong.
  ASSERT_EQ(art.cells.size(), 4000u);
  for (const Cell& cell : GetParam().expected) {
    // Row 25, column 80 gives 2 * (24 * 80 + 79) = 3998, the last of the 2000 pairs.
    const std::size_t at = 2 * ((cell.row - 1) * 80 + cell.column - 1);
    // Without the cast a character such as DBh would be negative where char is signed, and would
    // never equal the stored byte.
    EXPECT_EQ(art.cells[at], static_cast<std::uint8_t>(cell.character)) << cell.row << "," << cell.column;
    EXPECT_EQ(art.cells[at + 1], cell.attribute) << cell.row << "," << cell.column;
  }
}

const std::string kFullRow(80, '=');

// Two cases worth tracing: in 0;5;36;41, blink gives 80h, red background 40h and cyan 3, together
// C3h. In the cursor moves, Y lands on row 10, column 23 and is overwritten by V, which is why no
// Y is expected. Case names become test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, AnsiDraws,
    testing::Values(
        DrawCase{"untouched_cells_are_grey_blanks", "", {{1, 1, ' ', 0x07}, {25, 80, ' ', 0x07}}},
        // ANSI's red (1) is the adapter's 4, its blue (4) the adapter's 1.
        DrawCase{"colours_in_ansi_order",
                 "\x1b[31mR\x1b[34mB\x1b[1;33;44mY\x1b[0;5;36;41mC"s,
                 {{1, 1, 'R', 0x04}, {1, 2, 'B', 0x01}, {1, 3, 'Y', 0x1E}, {1, 4, 'C', 0xC3}}},
        DrawCase{"reset_and_reverse",
                 "\x1b[1;32mA\x1b[mB\x1b[7mC\x1b[27;22mD"s,
                 {{1, 1, 'A', 0x0A}, {1, 2, 'B', 0x07}, {1, 3, 'C', 0x70}, {1, 4, 'D', 0x07}}},
        DrawCase{"cursor_position_and_moves",
                 "\x1b[10;20HX\x1b[2CY\x1b[AZ\x1b[3DW\x1b[BV\x1b[HU"s,
                 {{10, 20, 'X', 7}, {10, 23, 'V', 7}, {9, 24, 'Z', 7}, {9, 22, 'W', 7}, {1, 1, 'U', 7}}},
        DrawCase{"moves_stop_at_the_edges",
                 "\x1b[99;99HA\x1b[99DB\x1b[99AC"s,
                 {{25, 80, 'A', 7}, {25, 1, 'B', 7}, {1, 2, 'C', 7}}},
        DrawCase{
            "save_and_restore", "\x1b[5;5H\x1b[sA\x1b[20;1HB\x1b[uC"s, {{5, 5, 'C', 7}, {20, 1, 'B', 7}}},
        // A full row wraps by itself, and a CR LF after it makes no empty row.
        DrawCase{"full_rows_wrap_once",
                 kFullRow + "a" + "\r\n" + kFullRow + "\r\nb",
                 {{1, 80, '=', 7}, {2, 1, 'a', 7}, {3, 1, '=', 7}, {4, 1, 'b', 7}, {2, 2, ' ', 7}}},
        DrawCase{"tab_and_backspace", "\tA\bB\r\nC"s, {{1, 9, 'B', 7}, {2, 1, 'C', 7}}},
        DrawCase{"clear_screen_and_line",
                 "XYZ\x1b[44m\x1b[2JQ\x1b[1;1H\x1b[0mAB\x1b[K"s,
                 {{1, 1, 'A', 7}, {1, 3, ' ', 0x07}, {2, 1, ' ', 0x17}}},
        DrawCase{"end_of_file_ends_it",
                 "A\x1a"
                 "B"s,
                 {{1, 1, 'A', 7}, {1, 2, ' ', 7}}},
        DrawCase{"unknown_and_private_sequences_skipped",
                 "\x1b[?7hA\x1b[255tB\x1b(C"s,
                 {{1, 1, 'A', 7}, {1, 2, 'B', 7}, {1, 3, '(', 7}}},
        DrawCase{"code_page_bytes_stay",
                 "\xdb\xb0\x01"s,
                 {{1, 1, '\xdb', 7}, {1, 2, '\xb0', 7}, {1, 3, '\x01', 7}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Ansi, DrawingBelowTheLastRowIsRefusedAtThatByte) {
  // The 80 signs fill row 25 without a fault, since the wrap waits for the next character. Only
  // the "!" needs row 26, and it is the last byte, hence size() - 1 below.
  std::string file = "\x1b[25;1H" + std::string(80, '#') + "!";
  try {
    DecodeAnsi(file);
    // Reached only when nothing was thrown; without it the test would pass on a decoder that
    // accepts the file.
    FAIL() << "decoded";
  } catch (const ArtError& error) {
    EXPECT_EQ(error.offset, file.size() - 1);
    EXPECT_NE(error.message.find("row 26"), std::string::npos) << error.message;
  }
}

TextArt Screen(const std::vector<std::uint8_t>& cells) {
  TextArt art;
  art.cells = cells;
  return art;
}

TEST(Ansi, EveryAttributeAndCharacterSurvivesARoundTrip) {
  std::vector<std::uint8_t> cells;
  for (int i = 0; i < 2000; ++i) {
    // Runs through the codes 32 to 255 again and again, so the control codes that an ANSI reader
    // obeys stay out of this test.
    int code = 32 + i % 224;
    if (code == 0x7f) code = 0x01;  // a picture code below 32 too
    cells.push_back(static_cast<std::uint8_t>(code));
    // 37 is odd and so shares no factor with 256: any 256 cells in a row hold each attribute once,
    // and neighbouring cells differ, which forces a colour change at every cell.
    cells.push_back(static_cast<std::uint8_t>(i * 37 % 256));  // every attribute, in no order
  }
  const TextArt back = DecodeAnsi(EncodeAnsi(Screen(cells)));
  EXPECT_EQ(back.cells, cells);
}

TEST(Ansi, BytesAnAnsiReaderActsUponAreWrittenAsBlanks) {
  // This fills the characters as well as the attributes with 07h, so the cells after the E hold an
  // acting byte too.
  std::vector<std::uint8_t> cells(4000, 0x07);
  const std::string acting = "\x07\x08\x09\x0a\x0d\x1a\x1b"s;
  for (std::size_t i = 0; i < acting.size(); ++i) cells[2 * i] = static_cast<std::uint8_t>(acting[i]);
  // The E stands right behind the seven acting bytes. Finding it in the same cell shows that each
  // became exactly one blank, and that 1Ah did not end the file early.
  cells[2 * 7] = 'E';
  const TextArt back = DecodeAnsi(EncodeAnsi(Screen(cells)));
  for (std::size_t i = 0; i < acting.size(); ++i) EXPECT_EQ(back.cells[2 * i], ' ') << i;
  EXPECT_EQ(back.cells[2 * 7], 'E');
}

TEST(Ansi, Utf8VariantWritesTheGivenCharacters) {
  std::array<char32_t, 256> characters{};
  // A character looked up under the wrong code would show as a question mark.
  characters.fill(U'?');
  characters['A'] = U'Ä';
  characters[0xC1] = U'M';
  std::vector<std::uint8_t> cells(4000, 0);
  for (int i = 0; i < 2000; ++i) cells[2 * i] = 'A', cells[2 * i + 1] = 0x07;
  // The second cell's character, a code above 7Fh, to show that the table is indexed by the whole
  // byte.
  cells[2] = 0xC1;
  const std::string text = EncodeAnsi(Screen(cells), &characters);
  // Four bytes of reset, two for Ä, one for M and two for Ä again: nine bytes. The three cells
  // share one attribute, so no sequence comes between them.
  EXPECT_EQ(text.substr(0, 4 + 2 + 1 + 2), "\x1b[0m\xc3\x84M\xc3\x84");
}

}  // namespace
}  // namespace zepa
