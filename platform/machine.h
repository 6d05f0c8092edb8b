#pragma once
// The emulated PC: the one clock, text memory and font RAM, the VGA DAC and
// CRT controller, the BIOS keyboard buffer and interrupt mask, the speaker
// and the sound output. The Machine owns these units and wires them;
// programs reach them through Console, VideoHardware and KeyboardPorts, hosts present the
// captured frames and feed input.
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

#include "platform/bios_keyboard.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/crtc.h"
#include "platform/dac.h"
#include "platform/frame.h"
#include "platform/keyboard_ports.h"
#include "platform/platform_bus.h"
#include "platform/sound_output.h"
#include "platform/speaker.h"
#include "platform/text_memory.h"
#include "platform/types.h"
#include "platform/video.h"

namespace zepa {

class Machine;

// What a host plugs into the Machine. All calls come on the program thread.
class MachineHooks {
 public:
  virtual ~MachineHooks() = default;
  // Machine time moved forward to a frame boundary (after its capture) or
  // past WakeTime().
  virtual void TimeAdvanced(Machine&) {}
  // A frame was completed and captured.
  virtual void FrameCompleted(Machine&, const FrameCapture&) {}
  // A keyboard poll (KeyPressed, or a read of the buffer head) found no key.
  virtual void KeyboardPolledEmpty(Machine&) {}
  // ReadKey found no key: block until input may have arrived, moving
  // machine time along (Machine::Advance) as the wait takes time.
  virtual void WaitForKey(Machine& machine) = 0;
  // The next machine time at which the host wants TimeAdvanced called, even
  // in the middle of a long step (a Delay). Asked again after every call
  // into the hooks. By default, after every advance of machine time.
  virtual Dots WakeTime() { return 0; }
};

class Machine final : private PlatformBus {
 public:
  explicit Machine(MachineHooks* hooks = nullptr);
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // --- what the programs use ---
  Console& console() { return console_; }
  VideoHardware& video() { return video_; }
  KeyboardPorts& keyboard_ports() { return keyboard_ports_; }
  SoundOutput& sound() { return sound_; }

  // --- the clock ---
  Dots Now() const { return clock_.Now(); }
  // Moves machine time forward, capturing every frame boundary crossed.
  void Advance(Dots dots) { AdvanceTo(clock_.Now() + dots); }
  void AdvanceTo(Dots time) override;
  std::uint64_t FramesCompleted() const { return clock_.FramesCompleted(); }
  const FrameCapture& LastFrame() const { return last_frame_; }
  // The machine's state now, as a frame that would end here with no DAC
  // writes in it: for a last picture after the program stopped, and reports.
  FrameCapture Snapshot() const;
  int BeamLine() const { return clock_.BeamLine(); }  // 0..448
  int BeamDot() const { return clock_.BeamDot(); }    // 0..899
  // The next time after Now() at which Advance stops to capture a frame or
  // to call the hooks (which may post input); Now() + 1 when the hooks want
  // to hear of every advance.
  Dots NextStop() const override;

  // --- input from hosts; safe to call from any thread ---
  void PostKey(Keystroke key);
  // Ctrl-Break: the keyboard interrupt empties the buffer and leaves a 0000h
  // word in it; the program notices at its next ReadKey or console write.
  void PostBreak();
  // The window closed or the terminal went away: ends the program the same
  // way, but at its very next platform call.
  void PostClose();
  using PlatformBus::InputPending;
  // On the program thread (or between its steps): posted input reaches the
  // buffer as the keyboard interrupt would bring it, unless masked.
  void DeliverPendingInput();
  // A key straight into the buffer, as the keyboard interrupt puts it; a
  // full buffer refuses it with a beep.
  bool PushKeyToBuffer(Keystroke key);
  // Calls the sound source under the sound lock; silence when none is attached.
  void RenderSound(std::int16_t* out, int frames) { sound_.Render(out, frames); }

  // --- the units, to look at without a platform call ---
  const Console& console() const { return console_; }
  const VideoHardware& video() const { return video_; }
  const SoundOutput& sound() const { return sound_; }
  const TextMemory& text() const { return text_; }
  const FontRam& font() const { return font_; }
  const Dac& dac() const { return dac_; }
  const Crtc& crtc() const { return crtc_; }
  const BiosKeyboard& keyboard() const { return keyboard_; }
  const Speaker& speaker() const { return speaker_; }
  std::uint64_t PlatformCalls() const { return calls_; }

  // For tests and tools that put the hardware in a state directly, without
  // a platform call or its time.
  struct Units {
    TextMemory& text;
    FontRam& font;
    Dac& dac;
    Crtc& crtc;
  };
  Units SetUp() { return {text_, font_, dac_, crtc_}; }

 private:
  // The platform bus, for the console and the video services.
  void Call(Dots cost) override;
  void CheckBreak() override;
  void KeyboardPolledEmpty() override;
  void WaitForKey() override;
  void ModeSet() override { console_.HomeCursor(); }

  // The one place the hooks are called: afterwards their wake time is asked again.
  template <typename Call>
  void CallHooks(Call&& call) {
    call(*hooks_);
    wake_ = hooks_->WakeTime();
  }
  void CaptureFrame();
  void SnapshotInto(FrameCapture& frame) const;
  void HandleBreak();

  MachineHooks* hooks_;
  MachineClock machine_clock_;
  TextMemory text_;
  FontRam font_;
  Dac dac_;
  DacLog dac_log_{dac_.Entries()};
  Crtc crtc_;
  BiosKeyboard keyboard_;
  Speaker speaker_;
  SoundOutput sound_;
  Console console_{*this, text_, crtc_, keyboard_, speaker_};
  VideoHardware video_{*this, VideoUnits{text_, font_, dac_, dac_log_, crtc_}};
  KeyboardPorts keyboard_ports_{*this, keyboard_};

  Dots wake_ = INT64_MAX;
  FrameCapture last_frame_;
  bool dac_written_last_frame_ = false;
  bool first_frame_ = true;  // news to every host, whatever was written
  std::uint64_t picture_version_ = 0;

  std::mutex input_mutex_;
  std::deque<Keystroke> pending_keys_;
  bool pending_break_ = false;
  bool pending_close_ = false;
  bool break_raised_ = false;  // a delivered Ctrl-Break, not yet noticed
  bool close_raised_ = false;
};

}  // namespace zepa
