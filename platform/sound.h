#pragma once
// The one sound source of the pack (the reader's FM music), pulled by hosts.
#include <cstdint>

namespace zepa {

inline constexpr int kSampleRateHz = 48000;

class SoundSource {
 public:
  virtual ~SoundSource() = default;
  // Plays `frames` stereo sample frames at kSampleRateHz into `out`
  // (interleaved left, right). With `out` null only playback advances
  // (timer ticks happen, no samples are synthesised).
  virtual void Render(std::int16_t* out, int frames) = 0;
};

enum class MusicStatus { kNone, kPlaying, kFading, kStopped };

}  // namespace zepa
