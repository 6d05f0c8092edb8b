#pragma once
// Animated PNG: a run of frames from the headless host as one file that
// browsers play, for pictures of the programs in motion.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/frame.h"

namespace zepa {

class OutputFile;

struct RecordedFrame {
  FrameCapture frame;
  int shown_ms = 0;  // how long it stays on screen
};

// Writes frames, given one at a time, as an endlessly looping APNG of
// 720x400 pictures. Runs of identical pictures become one frame shown for
// their total time, and each frame after the first holds only the rectangle
// that changed. When all frames together use at most 256 colours the file is
// palette-based, else 24-bit. Which one is known only at the end, so each
// changed rectangle is kept compressed in an unnamed temporary file until
// then: memory stays bounded however long the recording runs.
class ApngWriter {
 public:
  ApngWriter();
  ~ApngWriter();
  ApngWriter(const ApngWriter&) = delete;
  ApngWriter& operator=(const ApngWriter&) = delete;

  void Add(const FrameCapture& frame, int shown_ms);
  // Why frames could not be kept, or nothing.
  const std::optional<std::string>& Failure() const { return failure_; }
  // Writes the animation into `out` (not committed). Returns why it could
  // not, or nothing.
  std::optional<std::string> Finish(OutputFile& out);

  // The colours of the whole animation, each with its palette index in the
  // order they first appear.
  struct ColourMap {
    std::unordered_map<std::uint32_t, std::uint8_t> index;
    std::vector<std::uint8_t> rgb;  // three bytes an entry
  };
  struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
  };

 private:
  // A changed rectangle as kept: palette indices while the colours fit a
  // palette, else RGB; compressed at `offset` in the temporary file.
  struct Kept {
    Rect rect;
    int shown_ms = 0;
    bool indexed = false;
    long offset = 0;
    std::size_t size = 0;
  };
  struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };

  void Keep(const std::vector<std::uint8_t>& pixels, const Rect& rect, int shown_ms, bool indexed);
  std::optional<std::vector<std::uint8_t>> PixelsOf(const Kept& kept);

  std::vector<std::uint8_t> shown_;  // the last picture, RGBA
  ColourMap colours_;
  bool palette_ = true;
  std::vector<Kept> kept_;
  std::unique_ptr<std::FILE, FileCloser> spill_;
  long spill_size_ = 0;
  std::optional<std::string> failure_;
};

// Writes the frames to `path` as above. Returns an error message naming the
// file, or nullopt.
std::optional<std::string> WriteApng(const std::string& path, const std::vector<RecordedFrame>& frames);

}  // namespace zepa
