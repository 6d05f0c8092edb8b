#include "platform/machine.h"

#include <algorithm>
#include <cstring>

#include "platform/rom_font.h"

namespace zepa {

namespace {

// Mode 3 loads the EGA-compatible 64 colours into DAC entries 0..63:
// index bits rgbRGB, the upper-case bits worth 2/3 of full scale, the others 1/3.
Palette DefaultDac() {
  Palette dac{};
  for (int i = 0; i < 64; ++i) {
    auto level = [i](int high_bit, int low_bit) {
      return static_cast<std::uint8_t>(((i >> high_bit) & 1) * 42 + ((i >> low_bit) & 1) * 21);
    };
    dac[3 * i] = level(2, 5);
    dac[3 * i + 1] = level(1, 4);
    dac[3 * i + 2] = level(0, 3);
  }
  return dac;
}

// The VGA BIOS's emulated underline for 16-line cells.
constexpr std::uint8_t kDefaultCursorStart = 0x0D;
constexpr std::uint8_t kDefaultCursorEnd = 0x0E;

}  // namespace

Machine::Machine(MachineHooks* hooks) : hooks_(hooks), console_(*this), video_(*this) {
  // The hooks' object may not be fully built yet: their wake time is first
  // asked for at the first platform call.
  wake_ = 0;
  ResetVideoMode3();
  picture_written_ = true;  // the first frame is news to every host
  frame_start_dac_ = dac.entries;
  SnapshotInto(last_frame_);  // what a png shows before the first frame ends
}

// The state a frame shows: screen, font, DAC at its start and cursor.
void Machine::SnapshotInto(FrameCapture& frame) const {
  frame.text = text;
  frame.font = font;
  frame.dac = frame_start_dac_;
  frame.cursor_start = crtc.regs[crtc::kCursorStart];
  frame.cursor_end = crtc.regs[crtc::kCursorEnd];
  frame.cursor_offset = static_cast<std::uint16_t>(crtc.regs[crtc::kCursorLocationHigh] << 8 |
                                                   crtc.regs[crtc::kCursorLocationLow]);
}

FrameCapture Machine::Snapshot() const {
  FrameCapture frame;
  SnapshotInto(frame);
  frame.number = frames_completed_;
  frame.start = next_frame_ - kDotsPerFrame;
  frame.dac = dac.entries;
  return frame;
}

void Machine::ResetVideoMode3() {
  for (std::size_t i = 0; i < text.size(); i += 2) {
    text[i] = 0x20;
    text[i + 1] = 0x07;
  }
  dac = DacState{};
  dac.entries = DefaultDac();
  std::copy_n(content::kRomFont.begin(), std::min<std::size_t>(font.size(), content::kRomFont.size()),
              font.begin());
  font_is_rom = true;
  bios_cursor_shape = cursor_shape::kUnderline;
  crtc.regs[crtc::kCursorStart] = kDefaultCursorStart;
  crtc.regs[crtc::kCursorEnd] = kDefaultCursorEnd;
  con.cursor_x = 0;
  con.cursor_y = 0;
  crtc.regs[crtc::kCursorLocationHigh] = 0;
  crtc.regs[crtc::kCursorLocationLow] = 0;
}

int Machine::BeamLine() const {
  return static_cast<int>((now_ - (next_frame_ - kDotsPerFrame)) / kDotsPerLine);
}

int Machine::BeamDot() const {
  return static_cast<int>((now_ - (next_frame_ - kDotsPerFrame)) % kDotsPerLine);
}

Dots Machine::NextStop() const {
  if (!hooks_) return next_frame_;
  if (wake_ <= now_) return now_ + 1;
  return std::min(next_frame_, wake_);
}

void Machine::Advance(Dots dots) { AdvanceTo(now_ + dots); }

void Machine::AdvanceTo(Dots time) {
  while (now_ < time) {
    Dots step_end = std::min(time, next_frame_);
    if (wake_ > now_) step_end = std::min(step_end, wake_);
    now_ = step_end;
    const bool frame_ended = now_ == next_frame_;
    if (frame_ended) CaptureFrame();
    if (hooks_ && (frame_ended || now_ >= wake_)) {
      hooks_->TimeAdvanced(*this);
      RefreshWakeTime();
    }
  }
}

void Machine::CaptureFrame() {
  FrameCapture& frame = last_frame_;
  frame.number = frames_completed_;
  frame.start = next_frame_ - kDotsPerFrame;
  SnapshotInto(frame);
  frame.dac_writes.swap(frame_writes_);
  frame_writes_.clear();
  frame.picture_changed = picture_written_ || dac_written_ || dac_written_last_frame_;
  if (frame.picture_changed) ++picture_version_;
  frame.picture_version = picture_version_;
  dac_written_last_frame_ = dac_written_;
  picture_written_ = dac_written_ = false;
  frame_start_dac_ = dac.entries;
  ++frames_completed_;
  next_frame_ += kDotsPerFrame;
  if (hooks_) {
    hooks_->FrameCompleted(*this, frame);
    RefreshWakeTime();
  }
}

void Machine::NoteDacWrite(std::uint8_t index) {
  dac_written_ = true;
  const int line = BeamLine();
  if (line >= kDisplayedLines) return;  // shows from the next frame's first line
  // A write in the horizontal blank is first seen on the following line.
  const int shown_from = BeamDot() >= kDisplayedDots ? line + 1 : line;
  if (shown_from >= kDisplayedLines) return;
  const std::uint8_t* rgb = &dac.entries[3 * index];
  frame_writes_.push_back(DacWrite{static_cast<std::uint16_t>(shown_from), index, rgb[0], rgb[1], rgb[2]});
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
  if (interrupts_masked) return;  // the keyboard interrupt waits
  std::lock_guard lock(input_mutex_);
  while (!pending_keys_.empty()) {
    PushKeyToBuffer(pending_keys_.front());  // a full buffer loses the key, as the BIOS does
    pending_keys_.pop_front();
  }
  if (pending_break_) {
    keyboard.head = keyboard.tail;
    PushKeyToBuffer(Keystroke{0, 0});
    break_raised_ = true;
    pending_break_ = false;
  }
  if (pending_close_) {
    close_raised_ = true;
    pending_close_ = false;
  }
  input_pending_.store(false, std::memory_order_release);
}

bool Machine::PushKeyToBuffer(Keystroke key) {
  std::uint16_t next = static_cast<std::uint16_t>(keyboard.tail + 2);
  if (next == BiosKeyboard::kBufferEnd) next = BiosKeyboard::kBufferStart;
  if (next == keyboard.head) {
    ++beeps;
    return false;
  }
  keyboard.words[(keyboard.tail - BiosKeyboard::kBufferStart) / 2] =
      static_cast<std::uint16_t>(key.scan << 8 | key.character);
  keyboard.tail = next;
  return true;
}

std::optional<Keystroke> Machine::PopKeyFromBuffer() {
  if (BufferEmpty()) return std::nullopt;
  const std::uint16_t word = keyboard.words[(keyboard.head - BiosKeyboard::kBufferStart) / 2];
  keyboard.head = static_cast<std::uint16_t>(keyboard.head + 2);
  if (keyboard.head == BiosKeyboard::kBufferEnd) keyboard.head = BiosKeyboard::kBufferStart;
  return Keystroke{static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word & 0xFF)};
}

std::size_t Machine::KeysWaiting() const {
  const int span = keyboard.tail - keyboard.head;
  return static_cast<std::size_t>((span >= 0 ? span : span + 32) / 2);
}

void Machine::PlatformCall(Dots cost) {
  ++platform_calls_;
  if (input_pending_.load(std::memory_order_acquire)) DeliverPendingInput();
  if (close_raised_) HandleBreak();
  Advance(cost);
}

void Machine::CheckBreak() {
  if (input_pending_.load(std::memory_order_acquire)) DeliverPendingInput();
  if (break_raised_ || close_raised_) HandleBreak();
}

void Machine::HandleBreak() {
  break_raised_ = false;
  close_raised_ = false;
  keyboard.head = keyboard.tail;
  con.extended_pending = false;
  {
    std::lock_guard lock(input_mutex_);
    pending_keys_.clear();
  }
  console_.WriteText("^C\r\n");
  throw ProgramEnd{255};
}

void Machine::AttachSound(SoundSource* source) {
  std::lock_guard lock(sound_mutex_);
  sound_ = source;
}

void Machine::DetachSound(SoundSource* source) {
  std::lock_guard lock(sound_mutex_);
  if (sound_ == source) sound_ = nullptr;
}

void Machine::RenderSound(std::int16_t* out, int frames) {
  std::lock_guard lock(sound_mutex_);
  if (sound_) {
    sound_->Render(out, frames);
  } else if (out) {
    std::memset(out, 0, sizeof(std::int16_t) * 2 * static_cast<std::size_t>(frames));
  }
}

}  // namespace zepa
