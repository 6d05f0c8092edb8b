#include "host/web/audio_resampler.h"

namespace zepa {

namespace {
constexpr float kFullScale = 32768.0f;
}  // namespace

// The first output frame is the first input frame itself.
AudioResampler::AudioResampler(int in_rate_hz, int out_rate_hz)
    : in_rate_hz_(in_rate_hz), out_rate_hz_(out_rate_hz), position_(out_rate_hz) {}

void AudioResampler::Push(const std::int16_t* stereo, int frames, std::vector<float>& left,
                          std::vector<float>& right) {
  if (frames <= 0) return;
  // Frame 0 is the held one, frame k (1..frames) the input's frame k-1.
  const auto at = [&](std::int64_t k, int channel) {
    if (k == 0) return channel == 0 ? held_left_ : held_right_;
    return stereo[(k - 1) * 2 + channel] / kFullScale;
  };
  const std::int64_t end = std::int64_t{frames} * out_rate_hz_;
  for (; position_ < end; position_ += in_rate_hz_) {
    const std::int64_t k = position_ / out_rate_hz_;
    const float fraction = static_cast<float>(position_ % out_rate_hz_) / static_cast<float>(out_rate_hz_);
    const float l0 = at(k, 0), r0 = at(k, 1);
    left.push_back(l0 + (at(k + 1, 0) - l0) * fraction);
    right.push_back(r0 + (at(k + 1, 1) - r0) * fraction);
  }
  position_ -= end;
  held_left_ = at(frames, 0);
  held_right_ = at(frames, 1);
}

}  // namespace zepa
