/*
 * Models the DAC's byte-wise access and records which displayed line each colour change first
 * shows on. Dac gathers three bytes before an entry changes and reports its index; DacLog collects
 * such changes until EndFrame hands them over.
 */
#include "platform/dac.h"

#include <algorithm>

namespace zepa {

// Index bits rgbRGB, the upper-case bits worth 2/3 of full scale, the others 1/3.
Palette ModeThreePalette() {
  Palette dac{};
  for (int i = 0; i < 64; ++i) {
    auto level = [i](int high_bit, int low_bit) {
      // Index 20 sets bits 2 and 4: red 42, green 21, blue 0; both bits give 63.
      return static_cast<std::uint8_t>(((i >> high_bit) & 1) * 42 + ((i >> low_bit) & 1) * 21);
    };
    dac[3 * i] = level(2, 5);
    dac[3 * i + 1] = level(1, 4);
    dac[3 * i + 2] = level(0, 3);
  }
  return dac;
}

std::optional<int> LineShowingWriteAt(int line, int dot) {
  if (line >= kDisplayedLines) return std::nullopt;
  const int shown_from = dot >= kDisplayedDots ? line + 1 : line;
  if (shown_from >= kDisplayedLines) return std::nullopt;
  return shown_from;
}

void Dac::SetReadIndex(std::uint8_t index) {
  read_index_ = index;
  // A half-read triple is abandoned; the next byte is red.
  read_phase_ = 0;
}

void Dac::SetWriteIndex(std::uint8_t index) {
  write_index_ = index;
  write_phase_ = 0;
}

std::uint8_t Dac::ReadData() {
  const std::uint8_t value = entries_[3 * read_index_ + read_phase_];
  if (++read_phase_ == 3) {
    read_phase_ = 0;
    ++read_index_;
  }
  return value;
}

std::optional<std::uint8_t> Dac::WriteData(std::uint8_t value) {
  write_latch_[write_phase_] = value & 0x3F;
  if (++write_phase_ < 3) return std::nullopt;
  const std::uint8_t index = write_index_;
  // Entries change only on the third byte, so no half-written colour is ever visible.
  std::copy(write_latch_.begin(), write_latch_.end(), &entries_[3 * index]);
  write_phase_ = 0;
  ++write_index_;
  return index;
}

void DacLog::Note(std::uint8_t index, const std::uint8_t* rgb, int line, int dot) {
  // Set even when no displayed line of this frame shows the write.
  written_ = true;
  if (const std::optional<int> shown_from = LineShowingWriteAt(line, dot)) {
    writes_.push_back(DacWrite{static_cast<std::uint16_t>(*shown_from), index, rgb[0], rgb[1], rgb[2]});
  }
}

bool DacLog::EndFrame(const Palette& now, std::vector<DacWrite>& writes) {
  // The caller's old vector comes back cleared, its capacity reused.
  writes.swap(writes_);
  writes_.clear();
  frame_start_ = now;
  const bool written = written_;
  written_ = false;
  return written;
}

}  // namespace zepa
