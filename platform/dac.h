#pragma once
// The VGA DAC: 256 colour entries of six bits per primary, written and read
// through ports 3C7h-3C9h three bytes at a time, and the log of the writes
// during the frame being displayed, line by line, for the frame capture.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/frame.h"
#include "platform/types.h"

namespace zepa {

// Mode 3's colours: the EGA-compatible 64 in entries 0..63, black above.
Palette ModeThreePalette();

// The first displayed line that shows a DAC write made with the beam at
// `line` and `dot`: a write in the horizontal blank shows from the next line.
// None when it shows from the next frame's first line.
std::optional<int> LineShowingWriteAt(int line, int dot);

class Dac {
 public:
  const Palette& Entries() const { return entries_; }
  std::uint8_t WriteIndex() const { return write_index_; }
  void SetReadIndex(std::uint8_t index);
  void SetWriteIndex(std::uint8_t index);
  std::uint8_t ReadData();
  // One byte of red, green or blue; the entry it completes, if any.
  std::optional<std::uint8_t> WriteData(std::uint8_t value);
  void SetEntries(const Palette& entries) { entries_ = entries; }
  // Mode 3's colours, indices and phases back at their start.
  void Reset() { *this = {}; }

 private:
  Palette entries_ = ModeThreePalette();
  std::uint8_t read_index_ = 0, write_index_ = 0;
  int read_phase_ = 0, write_phase_ = 0;  // which of red, green, blue comes next
  std::array<std::uint8_t, 3> write_latch_{};
};

// The writes of the frame being displayed and the colours it began with.
class DacLog {
 public:
  explicit DacLog(const Palette& start) : frame_start_(start) {}
  const Palette& FrameStart() const { return frame_start_; }
  // Entry `index` now holds `rgb`, written with the beam at `line`, `dot`.
  void Note(std::uint8_t index, const std::uint8_t* rgb, int line, int dot);
  // The frame ended with the DAC at `now`: its writes go to `writes` and the
  // next frame begins with `now`. Returns whether the DAC was written during it.
  bool EndFrame(const Palette& now, std::vector<DacWrite>& writes);

 private:
  Palette frame_start_;
  std::vector<DacWrite> writes_;
  bool written_ = false;
};

}  // namespace zepa
