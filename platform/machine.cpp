/*
 * Runs the emulated machine's time and carries host input to the program. Platform calls enter
 * through Call, which first delivers posted input and then advances the clock by the call's cost.
 * AdvanceTo cuts that advance at frame boundaries and host wake times, capturing frames and
 * calling the hooks on the way. Posting threads share only the pending queue and flags, under
 * input_mutex_. A noticed break or close ends the program by an exception from HandleBreak.
 */
#include "platform/machine.h"

#include <algorithm>
#include <stdexcept>

namespace zepa {

Machine::Machine(MachineHooks* hooks) : PlatformBus(machine_clock_), hooks_(hooks) {
  // The hooks' object may not be fully built yet: their wake time is first
  // asked for at the first platform call.
  wake_ = 0;
  SnapshotInto(last_frame_);  // what a png shows before the first frame ends
}

// The state a frame shows: screen, font, DAC at its start and cursor.
void Machine::SnapshotInto(FrameCapture& frame) const {
  frame.text = text_.Image();
  frame.font = font_.Glyphs();
  frame.dac = dac_log_.FrameStart();
  frame.cursor_start = crtc_.CursorStart();
  frame.cursor_end = crtc_.CursorEnd();
  frame.cursor_offset = crtc_.CursorOffset();
}

FrameCapture Machine::Snapshot() const {
  FrameCapture frame;
  SnapshotInto(frame);
  frame.number = clock_.FramesCompleted();
  frame.start = clock_.FrameStart();
  // Replaces the DAC from the frame's start with the present one, because this frame carries no
  // writes that would lead up to it.
  frame.dac = dac_.Entries();
  frame.picture_version = picture_version_;
  return frame;
}

Dots Machine::NextStop() const {
  if (!hooks_) return clock_.NextFrame();
  // A wake time already reached asks for a call after every advance, so the next stop is the
  // nearest possible time.
  if (wake_ <= clock_.Now()) return clock_.Now() + 1;
  return std::min(clock_.NextFrame(), wake_);
}

void Machine::AdvanceTo(Dots time) {
  // The clock is read afresh on each pass, because a hook may itself advance it. From 100 to 500
  // with a wake time of 300, the loop stops at 300, calls the hooks, then goes on. A time not
  // after Now() does nothing.
  while (clock_.Now() < time) {
    Dots step_end = std::min(time, clock_.NextFrame());
    if (wake_ > clock_.Now()) step_end = std::min(step_end, wake_);
    machine_clock_.MoveTo(step_end);
    // Must be decided before CaptureFrame, which ends the frame on the clock.
    const bool frame_ended = step_end == clock_.NextFrame();
    if (frame_ended) CaptureFrame();
    if (hooks_ && (frame_ended || clock_.Now() >= wake_)) {
      CallHooks([this](MachineHooks& hooks) { hooks.TimeAdvanced(*this); });
    }
  }
}

void Machine::CaptureFrame() {
  FrameCapture& frame = last_frame_;
  // Number and start are read while the clock is still in the finished frame, before
  // machine_clock_.EndFrame() below.
  frame.number = clock_.FramesCompleted();
  frame.start = clock_.FrameStart();
  SnapshotInto(frame);
  const bool dac_written = dac_log_.EndFrame(dac_.Entries(), frame.dac_writes);
  // Every unit is asked, so that each starts the next frame unwritten.
  const bool text_written = text_.TakeWritten();
  const bool font_written = font_.TakeWritten();
  const bool crtc_written = crtc_.TakeWritten();
  frame.picture_changed =
      first_frame_ || text_written || font_written || crtc_written || dac_written || dac_written_last_frame_;
  first_frame_ = false;
  if (frame.picture_changed) ++picture_version_;
  frame.picture_version = picture_version_;
  dac_written_last_frame_ = dac_written;
  machine_clock_.EndFrame();
  // Called last, with the capture complete and the clock already in the next frame. The host gets
  // a reference to last_frame_, which the next capture overwrites.
  if (hooks_) CallHooks([this, &frame](MachineHooks& hooks) { hooks.FrameCompleted(*this, frame); });
}

void Machine::PostKey(Keystroke key) {
  std::lock_guard lock(input_mutex_);
  pending_keys_.push_back(key);
  input_pending_.store(true, std::memory_order_release);
}

void Machine::PostBreak() {
  std::lock_guard lock(input_mutex_);
  pending_break_ = true;
  input_pending_.store(true, std::memory_order_release);
}

void Machine::PostClose() {
  std::lock_guard lock(input_mutex_);
  pending_close_ = true;
  input_pending_.store(true, std::memory_order_release);
}

void Machine::DeliverPendingInput() {
  // Returning here leaves input_pending_ set, so later calls try again until the mask is lifted.
  if (keyboard_.InterruptMasked()) return;  // the keyboard interrupt waits
  std::lock_guard lock(input_mutex_);
  while (!pending_keys_.empty()) {
    PushKeyToBuffer(pending_keys_.front());  // a full buffer loses the key, as the BIOS does
    pending_keys_.pop_front();
  }
  if (pending_break_) {
    // Also drops the keys delivered just above, leaving the 0000h word alone in the buffer.
    keyboard_.Flush();
    PushKeyToBuffer(Keystroke{0, 0});
    break_raised_ = true;
    pending_break_ = false;
  }
  if (pending_close_) {
    close_raised_ = true;
    pending_close_ = false;
  }
  // Cleared under the lock, so a post arriving meanwhile waits and sets the flag again.
  input_pending_.store(false, std::memory_order_release);
}

bool Machine::PushKeyToBuffer(Keystroke key) {
  if (keyboard_.Push(key)) return true;
  speaker_.Beep();
  return false;
}

void Machine::Call(Dots cost) {
  ++calls_;
  if (input_pending_.load(std::memory_order_acquire)) DeliverPendingInput();
  // Only a close ends the program here; a break waits for CheckBreak. Either way the exception
  // comes before the call's time is spent.
  if (close_raised_) HandleBreak();
  Advance(cost);
}

void Machine::CheckBreak() {
  if (input_pending_.load(std::memory_order_acquire)) DeliverPendingInput();
  if (break_raised_ || close_raised_) HandleBreak();
}

void Machine::KeyboardPolledEmpty() {
  if (!hooks_) return;
  CallHooks([this](MachineHooks& hooks) { hooks.KeyboardPolledEmpty(*this); });
  Call(0);  // input may have arrived while the host looked
}

void Machine::WaitForKey() {
  if (!hooks_) throw std::logic_error("ReadKey on an empty keyboard buffer with no host to wait on");
  CallHooks([this](MachineHooks& hooks) { hooks.WaitForKey(*this); });
}

void Machine::HandleBreak() {
  // Cleared before the text is written, since a console write checks for a break and would
  // otherwise come back here.
  break_raised_ = false;
  close_raised_ = false;
  keyboard_.Flush();
  console_.ForgetExtendedKey();
  {
    // The lock ends with this block: the console write below may deliver input, which takes the
    // same non-recursive mutex.
    std::lock_guard lock(input_mutex_);
    pending_keys_.clear();
  }
  console_.WriteText("^C\r\n");
  throw ProgramEnd{255};
}

}  // namespace zepa
