#pragma once
// A music player: an HSC-Tracker module on an emulated OPL chip,
// ticked at the PC timer rate and pulled by the host as a sound source.
// Program thread: Init, SetModule, Start, Fade, Done. Host thread: Render,
// under the machine's sound lock.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>

#include "platform/sound.h"

namespace zepa {

class Console;
class SoundOutput;

// The PC timer runs at 1193182 Hz and interrupts every 65536 counts.
inline constexpr std::int64_t kTimerClockHz = 1'193'182;
inline constexpr std::int64_t kTimerDivisor = 65'536;
inline constexpr int kFadeTicks = 63;

// Where playback stands, for tests and state reports.
struct MusicPosition {
  int order = 0;    // position in the order list
  int pattern = 0;  // the order entry at that position
  int row = 0;
  std::int64_t ticks = 0;  // timer ticks since Start
};

class MusicPlayer : public SoundSource {
 public:
  // Its probe waits on the console's clock; it plays into `output`.
  MusicPlayer(Console& console, SoundOutput& output);
  ~MusicPlayer() override;
  MusicPlayer(const MusicPlayer&) = delete;
  MusicPlayer& operator=(const MusicPlayer&) = delete;

  // The word is unused; the FM chip is always there, so probing it is only
  // the pause the probe takes.
  void Init(std::uint16_t unused);
  // Stops first if playing or fading; keeps the address, takes no copy, so
  // the module must outlive playback.
  void SetModule(std::span<const std::uint8_t> module);
  void Start();
  // Volume down to silence over 63 timer ticks.
  void Fade();
  // Stops playback, silences the chip and detaches from the machine.
  void Done();

  void Render(std::int16_t* out, int frames) override;

  std::optional<MusicPosition> Position() const;

 private:
  struct Engine;  // the AdPlug player and chip, alive between Start and Done

  void Tick();
  void Synthesize(std::int16_t* out, int frames);
  void Stop();

  Console& console_;
  SoundOutput& output_;
  std::span<const std::uint8_t> module_;
  bool playing_ = false;
  bool fading_ = false;

  mutable std::mutex mutex_;  // guards what Render shares with the program thread
  std::unique_ptr<Engine> engine_;
  std::int64_t tick_phase_ = 0;  // timer counts of the current tick, in 1/48000 s steps
  std::int64_t ticks_ = 0;
  int fade_ticks_ = -1;  // ticks since Fade; -1 when not fading
};

}  // namespace zepa
