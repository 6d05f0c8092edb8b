#include "effects/crunch_encoder.h"

#include <string>

#include "effects/crunch.h"

namespace zepa {

namespace {

constexpr int kMaxRunCells = 256;  // a run's count byte holds cells - 1

struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 0;
  bool operator==(const Cell&) const = default;
};

struct EncoderState {
  std::vector<std::uint8_t> out;
  std::uint8_t attribute = 0;  // the decoder's attribute after the codes so far
};

Cell CellAt(std::span<const std::uint8_t> screen, int row, int column) {
  const std::size_t offset = (static_cast<std::size_t>(row) * kColumns + column) * kCellBytes;
  return {screen[offset], screen[offset + 1]};
}

bool IsClear(const Cell& c) { return IsClearCell(c.character, c.attribute); }

// Number of cells of the row to write: up to the last cell that is not clear.
int WrittenCells(std::span<const std::uint8_t> screen, int row) {
  int count = kColumns;
  while (count > 0 && IsClear(CellAt(screen, row, count - 1))) --count;
  return count;
}

// Emits the fewest codes that turn the decoder's attribute into `wanted`.
void SetAttribute(EncoderState& s, std::uint8_t wanted) {
  using namespace crunch_code;
  const std::uint8_t differs = s.attribute ^ wanted;
  if (differs & attribute::kBlinkBit) s.out.push_back(kBlinkToggle);
  if (differs & attribute::kBackgroundBits)
    s.out.push_back(static_cast<std::uint8_t>(kFirstBackground + attribute::Background(wanted)));
  if (differs & attribute::kForegroundBits)
    s.out.push_back(static_cast<std::uint8_t>(attribute::Foreground(wanted)));
  s.attribute = wanted;
}

// Writes `count` (1..256) equal cells of the current attribute in the
// shortest form: a blank run costs 2 bytes, a character run 3, a literal 1
// per cell; characters below 32 can only be a character run.
void EmitRun(EncoderState& s, std::uint8_t character, int count) {
  using namespace crunch_code;
  const auto count_byte = static_cast<std::uint8_t>(count - 1);
  if (character < kFirstLiteral) {
    s.out.insert(s.out.end(), {kCharacterRun, count_byte, character});
  } else if (character == ' ' && count > 2) {
    s.out.insert(s.out.end(), {kBlankRun, count_byte});
  } else if (count > 3) {
    s.out.insert(s.out.end(), {kCharacterRun, count_byte, character});
  } else {
    s.out.insert(s.out.end(), static_cast<std::size_t>(count), character);
  }
}

void EncodeRow(EncoderState& s, std::span<const std::uint8_t> screen, int row) {
  const int written = WrittenCells(screen, row);
  int column = 0;
  while (column < written) {
    const Cell first = CellAt(screen, row, column);
    int count = 1;
    while (column + count < written && count < kMaxRunCells && CellAt(screen, row, column + count) == first)
      ++count;
    SetAttribute(s, first.attribute);
    EmitRun(s, first.character, count);
    column += count;
  }
  s.out.push_back(crunch_code::kNewRow);
}

void CheckClearBelow(std::span<const std::uint8_t> screen, int rows) {
  for (int row = rows; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      if (!IsClear(CellAt(screen, row, column))) {
        throw CrunchError("row " + std::to_string(row + 1) + ", column " + std::to_string(column + 1) +
                          ": content below the " + std::to_string(rows) + " encoded rows");
      }
    }
  }
}

// The foreground of the first written cell, so the opening code is not wasted.
std::uint8_t OpeningForeground(std::span<const std::uint8_t> screen, int rows) {
  for (int row = 0; row < rows; ++row) {
    if (WrittenCells(screen, row) > 0) return attribute::Foreground(CellAt(screen, row, 0).attribute);
  }
  return text_colour::kLightGrey;
}

}  // namespace

std::vector<std::uint8_t> CrunchScreen(std::span<const std::uint8_t> screen, int rows) {
  if (screen.size() != kPageBytes) {
    throw CrunchError("a screen is " + std::to_string(kPageBytes) + " bytes, not " +
                      std::to_string(screen.size()));
  }
  if (rows < 0 || rows > kRows) {
    throw CrunchError("rows must be 0.." + std::to_string(kRows) + ", not " + std::to_string(rows));
  }
  CheckClearBelow(screen, rows);
  EncoderState s;
  s.attribute = OpeningForeground(screen, rows);
  s.out = {s.attribute, crunch_code::kFirstBackground};
  for (int row = 0; row < rows; ++row) EncodeRow(s, screen, row);
  return s.out;
}

}  // namespace zepa
