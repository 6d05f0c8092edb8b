// The crunched screen decoder: each code's effect on the cells, and that
// nothing outside the image's cells is touched.
#include "effects/crunch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zepa {
namespace {

constexpr std::uint8_t kMarker = 0xEE;  // what the destination held before

using Bytes = std::vector<std::uint8_t>;

// Cells expected at cell index `cell`: the characters of `text`, all with
// `attribute`.
struct Span {
  // Counted across the whole screen, 80 to a row, so 80 is the first cell of the second row and
  // 160 that of the third.
  int cell;
  std::string text;
  std::uint8_t attribute;
};

struct DecodeCase {
  const char* name;
  Bytes image;
  int length;  // -1: the image's size
  // Cells not listed here must still hold the marker after decoding.
  std::vector<Span> expected;
};

// Joins code bytes and text, so a case can write its codes as numbers and its letters as a string.
Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

const std::vector<DecodeCase>& DecodeCases() {
  // Run counts are stored one less than the cells, so 26, 80, '-' writes 81 cells. The last falls
  // into the second row, and the 'n' after the row code overwrites it at cell 80. For attributes,
  // 27, 3, 21 gives blink 0x80, foreground 3 and background 21 - 16 = 5, together 0xD3.
  static const std::vector<DecodeCase> cases = {
      {"length_0_writes_nothing", Text("ABC"), 0, {}},
      {"only_length_bytes_are_decoded", Text("ABCDEF"), 3, {{0, "ABC", 0x00}}},
      {"literals_before_any_colour_code_have_attribute_0", Text("hi"), -1, {{0, "hi", 0x00}}},
      {"foreground_then_background", Concat({{14, 17}, Text("Yo")}), -1, {{0, "Yo", 0x1E}}},
      {"run_of_count_0_is_one_cell", {7, 25, 0, 26, 0, '#'}, -1, {{0, " #", 0x07}}},
      {"run_of_count_255_is_256_cells", {7, 26, 255, 'x', 'y'}, -1, {{0, std::string(256, 'x') + "y", 0x07}}},
      {"blank_run", {1, 16, 'a', 25, 4, 'b'}, -1, {{0, "a     b", 0x01}}},
      {"background_after_blink_keeps_blink", {27, 3, 21, 'k'}, -1, {{0, "k", 0xD3}}},
      {"foreground_keeps_background_and_blink",
       {27, 18, 9, 'k', 4, 'l'},
       -1,
       {{0, "k", 0xA9}, {1, "l", 0xA4}}},
      {"blink_toggles_back", {15, 27, 'a', 27, 'b'}, -1, {{0, "a", 0x8F}, {1, "b", 0x0F}}},
      {"bytes_28_to_31_change_nothing", {7, 28, 'A', 29, 30, 31, 'B', 31}, -1, {{0, "AB", 0x07}}},
      {"run_operands_are_not_codes",
       {7, 26, 2, 24, 26, 0, 27, 'z'},
       -1,
       {{0, "\x18\x18\x18\x1b", 0x07}, {4, "z", 0x07}}},
      {"short_row_then_new_row_leaves_the_rest_untouched",
       Concat({{7}, Text("ab"), {24}, Text("cd")}),
       -1,
       {{0, "ab", 0x07}, {80, "cd", 0x07}}},
      {"new_row_right_after_the_80th_cell_starts_the_next_row",
       Concat({{7, 26, 79, '='}, {24}, Text("n")}),
       -1,
       {{0, std::string(80, '='), 0x07}, {80, "n", 0x07}}},
      {"cell_81_wraps_to_the_next_row_and_new_row_follows_the_row_start",
       Concat({{7, 26, 80, '-'}, {24}, Text("n")}),
       -1,
       {{0, std::string(81, '-'), 0x07}, {80, "n", 0x07}}},
      {"attribute_carries_over_rows", {12, 20, 'a', 24, 24, 'b'}, -1, {{0, "a", 0x4C}, {160, "b", 0x4C}}},
      {"blank_run_missing_its_count_is_ignored", {7, 'a', 25}, -1, {{0, "a", 0x07}}},
      {"character_run_missing_its_character_is_ignored", {7, 'a', 26, 5}, -1, {{0, "a", 0x07}}},
      {"character_run_missing_both_operands_is_ignored", {7, 'a', 26}, -1, {{0, "a", 0x07}}},
      {"run_cut_by_length_is_ignored", {7, 'a', 26, 5, 'q'}, 4, {{0, "a", 0x07}}},
      {"writes_past_the_last_row_are_clipped",
       Concat({{7}, Bytes(24, 24), {26, 255, '@'}, {24}, Text("lost")}),
       -1,
       {{24 * 80, std::string(80, '@'), 0x07}}},
  };
  return cases;
}

class UncrunchCase : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(UncrunchCase, WritesExactlyTheExpectedCells) {
  const DecodeCase& c = GetParam();
  // Both screens start full of markers, so the full comparison below also catches a write to a
  // cell that no case expects.
  Bytes screen(4000, kMarker), expected(4000, kMarker);
  for (const Span& s : c.expected) {
    for (std::size_t i = 0; i < s.text.size(); ++i) {
      // Cell n takes bytes 2n and 2n + 1, so cell 80 is at bytes 160 and 161.
      expected[2 * (s.cell + i)] = static_cast<std::uint8_t>(s.text[i]);
      expected[2 * (s.cell + i) + 1] = s.attribute;
    }
  }
  const std::size_t length = c.length < 0 ? c.image.size() : static_cast<std::size_t>(c.length);
  // Only the span's length tells the decoder where the image ends; the bytes after it stay in
  // c.image and must have no effect.
  UncrunchScreen(std::span(c.image).first(length), screen);
  for (std::size_t i = 0; i < screen.size(); i += 2) {
    // ASSERT stops at the first wrong cell, since one misplaced run could shift hundreds after it.
    ASSERT_EQ(screen[i], expected[i]) << "character of cell " << i / 2 << " (row " << i / 160 + 1 << ")";
    ASSERT_EQ(screen[i + 1], expected[i + 1]) << "attribute of cell " << i / 2;
  }
}

INSTANTIATE_TEST_SUITE_P(Codes, UncrunchCase, ::testing::ValuesIn(DecodeCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UncrunchScreen, TheImagesEndEndsTheDecodeWhateverFollowsIt) {
  // Used in two parts: the first three bytes, then 'c' with a run code that has no operands.
  const Bytes storage = {7, 'a', 'b', 'c', 26};
  Bytes screen(4000, kMarker);
  UncrunchScreen(std::span(storage).first(3), screen);
  EXPECT_EQ(screen[0], 'a');
  EXPECT_EQ(screen[2], 'b');
  // The 'c' that follows in storage would have landed here.
  EXPECT_EQ(screen[4], kMarker);
  // A run code at the image's end, its operands past it: ignored.
  UncrunchScreen(std::span(storage).subspan(3), screen);
  // The second decode starts at the first cell again, so 'c' replaces 'a'. The cut-off run writes
  // nothing, and the 'b' from the first decode stays.
  EXPECT_EQ(screen[0], 'c');
  EXPECT_EQ(screen[2], 'b');
}

TEST(UncrunchScreen, RowsBeginInTheDestinationsColumn) {
  // A destination that starts at row 2, column 5 of a screen: new rows keep
  // to column 5, and the end of the screen still clips.
  Bytes screen(4000, kMarker);
  // (80 + 4) * 2 = 168, the byte offset of the fifth cell in the second row.
  const std::size_t start = (80 + 4) * 2;
  const Bytes image = {2, 'A', 24, 'B', 24, 24, 'C'};
  UncrunchScreen(image, std::span<std::uint8_t>(screen).subspan(start));
  EXPECT_EQ(screen[start], 'A');
  EXPECT_EQ(screen[start + 160], 'B');
  // One row code before 'B' and two before 'C' make three rows down, 3 * 160 = 480 bytes, in the
  // same column.
  EXPECT_EQ(screen[start + 480], 'C');
  EXPECT_EQ(screen[start + 481], 2);
  // The cell just before the destination, which a new row starting at the screen's own left edge
  // could not explain away as untouched by chance.
  EXPECT_EQ(screen[start - 2], kMarker);
}

TEST(UncrunchScreen, ClipsToADestinationSmallerThanAScreen) {
  // The 16 bytes after the destination belong to the same allocation, so a write past the end
  // shows up as a changed marker.
  std::vector<std::uint8_t> storage(20 + 16, kMarker);
  const std::span<std::uint8_t> destination = std::span(storage).first(20);  // 10 cells
  // Asks for 201 cells where only 10 fit.
  const Bytes image = {7, 26, 200, '*'};
  UncrunchScreen(image, destination);
  for (std::size_t i = 0; i < 20; i += 2) EXPECT_EQ(storage[i], '*');
  for (std::size_t i = 20; i < storage.size(); ++i) EXPECT_EQ(storage[i], kMarker) << i;
}

}  // namespace
}  // namespace zepa
