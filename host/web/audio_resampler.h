#pragma once
// The music's samples for the page's audio output: interleaved 16-bit
// stereo at the music's rate in, one float channel each for left and right
// at the output's own rate out, by linear interpolation. The positions are
// kept as exact fractions, so the output never drifts from the input's
// clock however long it runs.
#include <cstdint>
#include <vector>

namespace zepa {

class AudioResampler {
 public:
  AudioResampler(int in_rate_hz, int out_rate_hz);

  // Converts `frames` input frames and appends the output frames they
  // complete to `left` and `right`. The last input frame is held back until
  // the next call, as the one after it is needed to interpolate past it.
  void Push(const std::int16_t* stereo, int frames, std::vector<float>& left, std::vector<float>& right);

 private:
  std::int64_t in_rate_hz_;
  std::int64_t out_rate_hz_;
  // The next output frame's position in input frames times out_rate_hz_,
  // counted from the held frame.
  std::int64_t position_;
  float held_left_ = 0;
  float held_right_ = 0;
};

}  // namespace zepa
