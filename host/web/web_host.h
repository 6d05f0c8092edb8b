#pragma once
// A program running live in a web page, on the page's own thread: machine
// time is throttled to the wall clock by handing the page its turn
// (web_page::Wait, through Asyncify) whenever the machine runs a frame
// ahead, and a program blocked on a key waits without using the processor.
// Frames are drawn when the picture changed; the music is rendered ahead of
// the audio output's clock, or kept in time silently while there is none.
#include <cstdint>
#include <optional>
#include <vector>

#include "host/base/key_queue.h"
#include "host/base/machine_pace.h"
#include "host/base/program.h"
#include "host/base/smoothing_filter.h"
#include "host/web/audio_resampler.h"
#include "platform/frame.h"
#include "platform/machine.h"
#include "platform/sound.h"

namespace zepa {

class WebHost final : public MachineHooks {
 public:
  explicit WebHost(OplCore opl_core);
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  // Runs the program to its end and returns its exit code.
  int Run(const ProgramFn& program);
  void PostKey(Keystroke key);
  void PostBreak();
  // Whether the program waits for a key with its buffer empty (blocked or polling).
  bool Idle() const { return idle_; }
  // Shows frame `number` exactly, when it completes, and nothing after it
  // until released (nullopt): a picture of one moment, to compare or keep.
  void FreezeAt(std::optional<std::uint64_t> number);
  bool Frozen() const { return frozen_; }

  void TimeAdvanced(Machine& m) override;
  void FrameCompleted(Machine& m, const FrameCapture& frame) override;
  void KeyboardPolledEmpty(Machine& m) override;
  void WaitForKey(Machine& m) override;
  Dots WakeTime() override;

 private:
  double WallMsOf(Dots t) const;
  Dots MachineTimeOf(double wall_ms) const;
  void NoteInput();
  void GiveTurn(double ms);  // present, feed the audio, let the page run
  void Present();
  void Draw(const FrameCapture& frame);
  void FeedAudio();
  void RenderMusic(std::int64_t frames, bool audible);

  Machine machine_{this};
  KeyQueue keys_;  // what the page sent and the BIOS buffer has no room for yet
  MachinePace pace_;
  double last_turn_ms_ = 0;
  bool input_waiting_ = false;  // a key arrived since the machine last looked
  bool idle_ = false;
  std::optional<Dots> first_empty_poll_;
  std::optional<std::uint64_t> freeze_at_;
  bool frozen_ = false;

  FrameCapture shown_;
  bool any_shown_ = false;
  bool frame_pending_ = false;
  std::vector<std::uint8_t> rgba_;

  // The music's own clock, in frames at 48000 Hz: how far it has been
  // rendered, and where the audio output's clock stood against it.
  std::int64_t music_frames_ = 0;
  bool audible_ = false;
  double audio_offset_ = 0;  // music frame = audio frames played + offset
  double silent_start_ms_ = 0;
  std::int64_t silent_start_frames_ = 0;
  std::vector<std::int16_t> samples_;
  std::optional<AudioResampler> resampler_;   // to the output's rate, while it runs
  std::optional<SmoothingFilter> smoothing_;  // the light chip's, as the other hosts smooth it
  std::vector<float> left_, right_;
};

}  // namespace zepa
