#pragma once
// The music of a terminal run: SDL's audio alone (no window, no events),
// 48000 Hz stereo, pulled from the Machine. Without an audio device the run
// goes on silent, and the music's timer still moves with the wall clock.
#include <chrono>
#include <cstdint>

#include "platform/machine.h"

namespace zepa {

class TerminalAudio {
 public:
  explicit TerminalAudio(Machine& machine);  // call before the terminal goes raw
  ~TerminalAudio();
  TerminalAudio(const TerminalAudio&) = delete;
  TerminalAudio& operator=(const TerminalAudio&) = delete;

  bool playing() const { return device_ != 0; }
  // When silent: advances the music by the wall time passed since the last call.
  void KeepTime();

 private:
  static void Callback(void* self, std::uint8_t* stream, int length);

  Machine& machine_;
  std::uint32_t device_ = 0;
  bool sdl_started_ = false;
  std::chrono::steady_clock::time_point silent_start_;
  std::int64_t silent_frames_done_ = 0;
};

}  // namespace zepa
