#pragma once
// A second-order low-pass (Butterworth) over interleaved 16-bit stereo, for
// the light FM chip: its output carries much more above 12 kHz than the
// reference chip's (every envelope edge a step), heard as clicks at the drum
// hits. Past 15 kHz it brings that band and the largest sample-to-sample
// jumps down to the reference's, and leaves the music below 10 kHz as it is
// (within 0.3 dB).
#include <array>
#include <cstdint>

namespace zepa {

class SmoothingFilter {
 public:
  static constexpr double kCornerHz = 15'000;

  explicit SmoothingFilter(double corner_hz = kCornerHz);
  // Filters `frames` stereo frames in place.
  void Apply(std::int16_t* samples, int frames);

 private:
  double b0_, b1_, b2_, a1_, a2_;
  struct History {
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  };
  std::array<History, 2> channels_{};
};

}  // namespace zepa
