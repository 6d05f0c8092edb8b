#pragma once
// A sound source (the FM music), pulled by hosts.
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

// The FM chip emulation the music plays on. kNuked (Nuked OPL3) is the
// reference, cycle-exact and the recordings' own; kFast (DOSBox's OPL
// emulator) sounds the same to the ear for a fraction of the work.
enum class OplCore { kNuked, kFast };

enum class MusicStatus { kNone, kPlaying, kFading, kStopped };

}  // namespace zepa
