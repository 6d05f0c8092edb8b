#include "effects/crunch.h"

#include <algorithm>
#include <cstddef>

#include "platform/attribute.h"
#include "platform/text_mode_geometry.h"

namespace zepa {

namespace {

struct DecoderState {
  std::span<std::uint8_t> destination;
  std::size_t cell_count = 0;  // whole cells in destination
  std::uint8_t attribute = 0;
  std::size_t position = 0;  // cell index; may run past the destination, which clips
  std::size_t row_start = 0;
};

// Writes count cells of one character as a block, clipped to the destination.
void WriteCells(DecoderState& s, std::size_t count, std::uint8_t character) {
  if (s.position < s.cell_count) {
    const std::size_t fitting = std::min(count, s.cell_count - s.position);
    auto cells = s.destination.subspan(s.position * 2, fitting * 2);
    for (std::size_t i = 0; i < cells.size(); i += 2) {
      cells[i] = character;
      cells[i + 1] = s.attribute;
    }
  }
  s.position += count;
}

// The common case, one literal, without the block arithmetic.
void WriteCell(DecoderState& s, std::uint8_t character) {
  if (s.position < s.cell_count) {
    s.destination[2 * s.position] = character;
    s.destination[2 * s.position + 1] = s.attribute;
  }
  ++s.position;
}

}  // namespace

void UncrunchScreen(std::span<const std::uint8_t> input, std::span<std::uint8_t> destination) {
  using namespace crunch_code;
  DecoderState s{destination, destination.size() / 2};
  std::size_t i = 0;
  while (i < input.size()) {
    const std::uint8_t b = input[i++];
    if (b >= kFirstLiteral) {
      WriteCell(s, b);
    } else if (b <= kLastForeground) {
      s.attribute = attribute::WithForeground(s.attribute, b);
    } else if (b <= kLastBackground) {
      s.attribute = attribute::WithBackground(s.attribute, b - kFirstBackground);
    } else if (b == kNewRow) {
      s.row_start += kColumns;
      s.position = s.row_start;
    } else if (b == kBlankRun) {
      if (i + 1 > input.size()) break;  // operand missing: the code is ignored
      WriteCells(s, std::size_t{input[i]} + 1, ' ');
      i += 1;
    } else if (b == kCharacterRun) {
      if (i + 2 > input.size()) break;
      WriteCells(s, std::size_t{input[i]} + 1, input[i + 1]);
      i += 2;
    } else if (b == kBlinkToggle) {
      s.attribute ^= attribute::kBlinkBit;
    }
    // 28-31: nothing
  }
}

}  // namespace zepa
