#pragma once
// The music of a live run through SDL's audio alone: 48000 Hz, stereo,
// 16-bit, pulled from the Machine in the device's callback, in buffers of
// about 43 ms (few wake-ups, still well under a tenth of a second late). Without a device
// the run goes on silent, and KeepTime moves the music's timer with the wall
// clock so that fades and ends still happen on time.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/base/program.h"
#include "host/base/smoothing_filter.h"
#include "host/live/live_program.h"

namespace zepa {

// Why there is no sound, in plain words, from the audio library's message
// and whether it failed to start at all or found no device to open.
std::string SilentCause(std::string_view library_message, bool started);

// ZEPA_OPL's values: unset or "" and "fast" give the light chip, the live
// hosts' default (smoothed, the same music as the reference to the ear and
// in its transients, for a third of its CPU); "nuked" the reference.
// Anything else nullopt.
std::optional<OplCore> OplCoreByName(std::string_view name);
// The program, on a machine whose music plays on `core`.
ProgramFn WithOplCore(ProgramFn program, OplCore core);

class LiveAudio {
 public:
  // Looks for a device. With quiet_stderr the audio back ends' complaints
  // are kept off standard error (the terminal the screen is drawn on).
  // `core`: the chip the program's music plays on; the light one's output
  // is smoothed on its way to the device.
  LiveAudio(LiveProgram& program, bool quiet_stderr, OplCore core = OplCore::kNuked);
  ~LiveAudio() { Close(); }
  LiveAudio(const LiveAudio&) = delete;
  LiveAudio& operator=(const LiveAudio&) = delete;

  bool playing() const { return device_ != 0; }
  const std::string& error() const { return error_; }  // why there is no sound, in plain words
  // Without a device: the one line every live host gives, on standard error.
  void SaySilent(const std::string& name) const;
  // A short PC-speaker tone over the music (the BIOS's full-buffer beep);
  // any thread. Nothing without a device.
  void Beep();
  // When silent: advances the music by the wall time passed since the last call.
  void KeepTime();
  // The process stops (job control): the music holds still until Resume,
  // and carries on from where it stood.
  void Pause();
  void Resume();
  // Stops the callback for good; after it the Machine is no longer touched.
  void Close();

 private:
  static void Callback(void* self, std::uint8_t* stream, int length);
  void MixBeep(std::int16_t* samples, int frames);

  LiveProgram& program_;
  std::uint32_t device_ = 0;
  std::atomic<int> beep_frames_left_{0};
  int beep_phase_ = 0;                        // callback thread
  std::optional<SmoothingFilter> smoothing_;  // callback thread
  bool subsystem_ = false;
  std::string error_;
  std::chrono::steady_clock::time_point silent_start_;
  std::int64_t silent_frames_done_ = 0;
  std::optional<std::chrono::steady_clock::time_point> paused_at_;
};

}  // namespace zepa
