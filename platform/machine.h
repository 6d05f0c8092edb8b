#pragma once
// The emulated PC: text memory, VGA DAC and CRT controller, font RAM, BIOS
// keyboard buffer, interrupt mask and the one clock. Programs reach it
// through Console and VideoHardware; hosts present it and feed it input.
#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

#include "platform/bios_keyboard.h"
#include "platform/console.h"
#include "platform/frame.h"
#include "platform/sound.h"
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

// Time each kind of platform call costs, so every polling loop advances time.
inline constexpr Dots kPortAccessDots = 28;    // about 1 us, an ISA bus cycle
inline constexpr Dots kBiosCallDots = 280;     // about 10 us
inline constexpr Dots kConsoleCallDots = 56;   // about 2 us
inline constexpr Dots kKeyboardPollDots = 708; // about 25 us: a BIOS keyboard check through INT 16h

struct ConsoleState {
  int window_x1 = 1, window_y1 = 1, window_x2 = kColumns, window_y2 = kRows;  // 1-based, inclusive
  int cursor_x = 0, cursor_y = 0;  // 0-based screen cell
  std::uint8_t attr = 0x07;
  bool extended_pending = false;   // ReadKey owes the scan code of an extended key
  std::uint8_t extended_scan = 0;
};

struct DacState {
  Palette entries{};
  std::uint8_t read_index = 0, write_index = 0;
  int read_phase = 0, write_phase = 0;  // which of red, green, blue comes next
  std::array<std::uint8_t, 3> write_latch{};
};

struct CrtcState {
  std::uint8_t index = 0;
  std::array<std::uint8_t, 0x19> regs{};
};

// The BIOS keyboard buffer: a ring of 16 words at 0040:001E..003D.
struct BiosKeyboard {
  static constexpr std::uint16_t kBufferStart = 0x1E;
  static constexpr std::uint16_t kBufferEnd = 0x3E;
  std::uint16_t head = kBufferStart;
  std::uint16_t tail = kBufferStart;
  std::array<std::uint16_t, 16> words{};  // scan code << 8 | character
};

class Machine {
 public:
  explicit Machine(MachineHooks* hooks = nullptr);
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Console& console() { return console_; }
  VideoHardware& video() { return video_; }

  // --- the clock ---
  Dots Now() const { return now_; }
  // Moves machine time forward, capturing every frame boundary crossed.
  void Advance(Dots dots);
  void AdvanceTo(Dots time);
  std::uint64_t FramesCompleted() const { return frames_completed_; }
  const FrameCapture& LastFrame() const { return last_frame_; }
  // The machine's state now, as a frame that would end here with no DAC
  // writes in it: for a last picture after the program stopped, and reports.
  FrameCapture Snapshot() const;
  int BeamLine() const;  // 0..448
  int BeamDot() const;   // 0..899
  // The next time after Now() at which Advance stops to capture a frame or
  // to call the hooks (which may post input); Now() + 1 when the hooks want
  // to hear of every advance.
  Dots NextStop() const;

  // --- input from hosts; safe to call from any thread ---
  void PostKey(Keystroke key);
  // Ctrl-Break: the keyboard interrupt empties the buffer and leaves a 0000h
  // word in it; the program notices at its next ReadKey or console write.
  void PostBreak();
  // The window closed or the terminal went away: ends the program the same
  // way, but at its very next platform call.
  void PostClose();
  bool InputPending() const { return input_pending_.load(std::memory_order_acquire); }

  // --- state the platform units share; tests and hosts may read it ---
  ScreenImage text{};
  ConsoleState con;
  DacState dac;
  CrtcState crtc;
  // The cursor shape as the BIOS keeps it (0040:0060, CH = first line,
  // CL = last line), before the CRT controller's emulation for 16-line cells.
  std::uint16_t bios_cursor_shape = 0;
  FontImage font{};
  bool font_is_rom = true;
  BiosKeyboard keyboard;
  bool interrupts_masked = false;
  int mode_sets = 0;
  int beeps = 0;

  // The music, for hosts to pull and for state reports.
  MusicStatus music_status = MusicStatus::kNone;
  // The chip emulation music started from now on plays on; set by the host
  // before the program runs.
  OplCore opl_core = OplCore::kNuked;
  void AttachSound(SoundSource* source);
  void DetachSound(SoundSource* source);
  // Calls source->Render under the sound lock; silence when none is attached.
  void RenderSound(std::int16_t* out, int frames);

  MachineHooks* hooks() { return hooks_; }
  // Asks the hooks for their wake time again; the platform units call it
  // after calling into the hooks.
  void RefreshWakeTime() { wake_ = hooks_ ? hooks_->WakeTime() : INT64_MAX; }

  // --- used by the platform units ---
  // Every platform call begins here: costs time, delivers waiting input,
  // and ends the program when its window was closed.
  void PlatformCall(Dots cost);
  // Where a Ctrl-Break is noticed: ReadKey and console writes.
  void CheckBreak();
  bool PushKeyToBuffer(Keystroke key);  // false when the buffer is full
  std::optional<Keystroke> PopKeyFromBuffer();
  bool BufferEmpty() const { return keyboard.head == keyboard.tail; }
  std::size_t KeysWaiting() const;
  void NoteDacWrite(std::uint8_t index);
  // Text memory, font RAM or a CRT controller register was written: the
  // next captured frame's picture_changed is set. (DAC writes note
  // themselves through NoteDacWrite.)
  void NotePictureWrite() { picture_written_ = true; }
  void ResetVideoMode3();  // what the BIOS mode set does
  void DeliverPendingInput();
  std::uint64_t PlatformCalls() const { return platform_calls_; }

 private:
  void CaptureFrame();
  void SnapshotInto(FrameCapture& frame) const;
  void HandleBreak();

  MachineHooks* hooks_;
  std::uint64_t platform_calls_ = 0;
  Console console_;
  VideoHardware video_;
  Dots now_ = 0;
  Dots next_frame_ = kDotsPerFrame;
  Dots wake_ = INT64_MAX;
  std::uint64_t frames_completed_ = 0;
  Palette frame_start_dac_{};
  std::vector<DacWrite> frame_writes_;
  FrameCapture last_frame_;
  bool picture_written_ = false;
  bool dac_written_ = false;
  bool dac_written_last_frame_ = false;
  std::uint64_t picture_version_ = 0;

  std::mutex input_mutex_;
  std::deque<Keystroke> pending_keys_;
  bool pending_break_ = false;
  bool pending_close_ = false;
  bool break_raised_ = false;  // a delivered Ctrl-Break, not yet noticed
  bool close_raised_ = false;
  std::atomic<bool> input_pending_{false};

  std::mutex sound_mutex_;
  SoundSource* sound_ = nullptr;
};

}  // namespace zepa
