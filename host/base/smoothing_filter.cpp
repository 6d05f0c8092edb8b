/*
 * Computes the filter's coefficients once, then runs every sample through the same difference
 * equation; each channel's last two inputs and outputs persist between Apply calls, so consecutive
 * blocks join without a break.
 */
#include "host/base/smoothing_filter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/sound.h"

namespace zepa {

// The bilinear-transform low-pass of the audio EQ cookbook, Q = 1/sqrt(2).
SmoothingFilter::SmoothingFilter(double corner_hz) {
  const double w = 2 * std::numbers::pi * corner_hz / kSampleRateHz;
  // This is sin(w) / (2Q) with the Q above.
  const double alpha = std::sin(w) / std::numbers::sqrt2;
  const double a0 = 1 + alpha;
  b0_ = (1 - std::cos(w)) / 2 / a0;
  b1_ = 2 * b0_;
  b2_ = b0_;
  a1_ = -2 * std::cos(w) / a0;
  a2_ = (1 - alpha) / a0;
}

void SmoothingFilter::Apply(std::int16_t* samples, int frames) {
  for (int i = 0; i < frames; ++i) {
    for (int c = 0; c < 2; ++c) {
      History& h = channels_[static_cast<std::size_t>(c)];
      std::int16_t& s = samples[2 * i + c];
      const double y = b0_ * s + b1_ * h.x1 + b2_ * h.x2 - a1_ * h.y1 - a2_ * h.y2;
      h.x2 = h.x1;
      h.x1 = s;
      h.y2 = h.y1;
      // The feedback keeps the unrounded, unclamped value; only the stored sample is limited to 16
      // bits.
      h.y1 = y;
      s = static_cast<std::int16_t>(std::clamp(std::lround(y), -32768L, 32767L));
    }
  }
}

}  // namespace zepa
