/*
 * Runs a program on its own thread and passes the turn back and forth with the caller, so that one
 * side moves at a time. Run gives the program the turn and blocks; the machine's hooks, called
 * while the program runs, decide by the mode when to call Pause, which gives the turn back.
 * Between runs the caller can therefore touch the machine without a lock. Sound is rendered in
 * step with machine time, in batches and again before each handover.
 */
#include "host/headless/headless_session.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/cp437.h"

namespace zepa {

namespace {

constexpr Dots kIdlePollSpan = 100 * kDotsPerMs;
// Ten milliseconds at 48000 Hz; a frame is one left and one right sample.
constexpr int kSoundBatchFrames = 480;

}  // namespace

std::optional<KeyInput> KeyInputByName(std::string_view name) {
  // A result with no key inside means Ctrl-Break, while an empty result means the name is unknown.
  if (name == kCtrlBreakName) return KeyInput{std::nullopt};
  if (std::optional<Keystroke> key = KeystrokeByName(name)) return KeyInput{key};
  return std::nullopt;
}

struct HeadlessSession::Impl final : MachineHooks {
  enum class Mode { kIdle, kUntil, kToEnd };

  explicit Impl(ProgramFn fn, Dots limit) : program(std::move(fn)), max_time(limit) {}

  Machine machine{this};
  ProgramFn program;
  Dots max_time;

  std::thread thread;
  std::mutex mutex;
  std::condition_variable turn_changed;
  bool program_turn = false;
  bool started = false;
  bool finished = false;
  bool stop_requested = false;
  bool stop_thrown = false;
  std::optional<int> exit_code;
  StopReason reason = StopReason::kNone;

  Mode mode = Mode::kIdle;
  Dots until = 0;
  std::optional<Dots> first_empty_poll;

  std::function<void(const FrameCapture&)> frame_listener;
  bool recording = false;
  std::vector<std::int16_t> sound;
  std::function<void(const std::int16_t*, std::size_t)> sound_sink;
  std::vector<std::int16_t> sound_batch;
  std::int64_t sound_frames_done = 0;

  // --- controller side ---
  void Run(Mode run_mode, Dots run_until) {
    if (finished) return;
    mode = run_mode;
    until = run_until;
    reason = StopReason::kNone;
    std::unique_lock lock(mutex);
    program_turn = true;
    // The thread starts with the first run, so a session never run has none to stop or join.
    if (!started) {
      started = true;
      thread = std::thread([this] { ProgramThread(); });
    } else {
      turn_changed.notify_all();
    }
    turn_changed.wait(lock, [this] { return !program_turn; });
    lock.unlock();
    // These two reasons end the session for good: the program is made to unwind here, and later
    // runs return at once. A pause with kNone leaves it able to go on.
    if (!finished && (reason == StopReason::kTimeLimit || reason == StopReason::kWaitingForKey)) Stop();
  }

  void Stop() {
    if (!started || finished) {
      finished = true;
      return;
    }
    // ProgramThread sets kEnded if the program still yields an exit code while stopping, which
    // would hide the time limit or the key wait that caused the stop.
    const StopReason why = reason;
    std::unique_lock lock(mutex);
    stop_requested = true;
    program_turn = true;
    turn_changed.notify_all();
    turn_changed.wait(lock, [this] { return finished; });
    lock.unlock();
    reason = why;
  }

  void Join() {
    if (thread.joinable()) thread.join();
  }

  // --- program side ---
  void ProgramThread() {
    exit_code = RunProgramThread(program, machine);
    FlushSound();
    std::lock_guard lock(mutex);
    finished = true;
    if (exit_code) reason = StopReason::kEnded;
    program_turn = false;
    turn_changed.notify_all();
  }

  // Blocks the program inside the hook until the next Run, whose mode and end time it then goes on
  // with. If Stop woke it instead, HostStop is thrown from here to unwind the program.
  void Pause(StopReason why) {
    if (stop_requested) return;
    FlushSound();
    std::unique_lock lock(mutex);
    reason = why;
    program_turn = false;
    turn_changed.notify_all();
    turn_changed.wait(lock, [this] { return program_turn; });
    if (stop_requested && !stop_thrown) {
      stop_thrown = true;
      throw HostStop{};
    }
  }

  void RenderSoundTo(std::int64_t due) {
    const int frames = static_cast<int>(due - sound_frames_done);
    if (frames <= 0) return;
    if (sound_sink) {
      sound_batch.resize(2 * static_cast<std::size_t>(frames));
      machine.RenderSound(sound_batch.data(), frames);
      sound_sink(sound_batch.data(), sound_batch.size());
    } else if (recording) {
      const std::size_t at = sound.size();
      sound.resize(at + 2 * static_cast<std::size_t>(frames));
      machine.RenderSound(sound.data() + at, frames);
    } else {
      machine.RenderSound(nullptr, frames);
    }
    sound_frames_done = due;
  }

  // Counted from the start of machine time rather than added up step by step, so rounding down
  // never builds up into drift.
  std::int64_t SoundFramesDue() const { return machine.Now() * kSampleRateHz / kDotsPerSecond; }

  void FlushSound() { RenderSoundTo(SoundFramesDue()); }

  void TimeAdvanced(Machine& m) override {
    if (stop_requested) return;
    const std::int64_t due = SoundFramesDue();
    if (due - sound_frames_done >= kSoundBatchFrames) RenderSoundTo(due);
    // The limit is tested first, so a wait that ends exactly on it still stops the session.
    if (m.Now() >= max_time) {
      Pause(StopReason::kTimeLimit);
    } else if (mode == Mode::kUntil && m.Now() >= until) {
      Pause(StopReason::kNone);
    }
  }

  // The sound time is rounded up: rounded down, the wake could come with 479 frames due, one short
  // of a batch.
  Dots WakeTime() override {
    // Next time a batch of sound is due, so the music keeps pace.
    const Dots sound_due =
        ((sound_frames_done + kSoundBatchFrames) * kDotsPerSecond + kSampleRateHz - 1) / kSampleRateHz;
    const Dots limit = mode == Mode::kUntil ? std::min(until, max_time) : max_time;
    return std::min(limit, sound_due);
  }

  void FrameCompleted(Machine&, const FrameCapture& frame) override {
    if (frame_listener) frame_listener(frame);
  }

  // Two empty polls far enough apart mean the program waits for a key,
  // whether it pulses, fades or spins between them.
  void KeyboardPolledEmpty(Machine& m) override {
    if (mode == Mode::kUntil || stop_requested) return;
    if (!first_empty_poll) {
      // The first poll's time is kept through later ones: with polls at 0, 60 and 120 ms, the
      // third pauses.
      first_empty_poll = m.Now();
    } else if (m.Now() - *first_empty_poll >= kIdlePollSpan) {
      first_empty_poll.reset();
      Pause(mode == Mode::kToEnd ? StopReason::kWaitingForKey : StopReason::kNone);
    }
  }

  void WaitForKey(Machine& m) override {
    if (stop_requested) throw HostStop{};
    switch (mode) {
      // Half way through frame 2 this runs to the start of frame 3; exactly on a boundary it runs
      // one whole frame.
      case Mode::kIdle:
        // As on a live machine, the screen the program waits on is displayed:
        // finish the frame under way before handing back.
        m.AdvanceTo((m.Now() / kDotsPerFrame + 1) * kDotsPerFrame);
        Pause(StopReason::kNone);
        break;
      // No Pause here: TimeAdvanced gives the turn back once the time is reached.
      case Mode::kUntil:
        m.AdvanceTo(std::min(until, max_time));
        break;
      case Mode::kToEnd:
        Pause(StopReason::kWaitingForKey);
        break;
    }
  }
};

HeadlessSession::HeadlessSession(ProgramFn program, Dots max_time)
    : impl_(std::make_unique<Impl>(std::move(program), max_time)) {}

HeadlessSession::~HeadlessSession() {
  // Stop must come first: a program blocked in Pause would never end, and Join would wait forever.
  impl_->Stop();
  impl_->Join();
}

void HeadlessSession::Key(Keystroke key) {
  if (impl_->finished) return;
  Machine& m = impl_->machine;
  m.PostKey(key);
  m.DeliverPendingInput();
  impl_->first_empty_poll.reset();
}

bool HeadlessSession::Key(std::string_view name) {
  const std::optional<KeyInput> input = KeyInputByName(name);
  if (!input) return false;
  if (impl_->finished) return true;
  if (input->IsBreak()) {
    impl_->machine.PostBreak();
    impl_->machine.DeliverPendingInput();
    impl_->first_empty_poll.reset();
  } else {
    Key(*input->key);
  }
  return true;
}

void HeadlessSession::Idle() {
  impl_->first_empty_poll.reset();
  impl_->Run(Impl::Mode::kIdle, 0);
}

bool HeadlessSession::Press(std::string_view name, int times) {
  for (int i = 0; i < times; ++i) {
    if (!Key(name)) return false;
    Idle();
  }
  return true;
}

void HeadlessSession::Type(std::string_view utf8) {
  std::optional<std::string> cp437 = Utf8ToCp437(utf8);
  // The text is converted as a whole, so if that fails nothing is typed.
  if (!cp437) return;
  for (char ch : *cp437) {
    const auto code = static_cast<std::uint8_t>(ch);
    Key(KeystrokeOfCharacter(code));
    Idle();
  }
}

void HeadlessSession::Wait(int ms) {
  if (ms <= 0) return;
  impl_->Run(Impl::Mode::kUntil, impl_->machine.Now() + static_cast<Dots>(ms) * kDotsPerMs);
}

void HeadlessSession::RunToEnd() {
  impl_->first_empty_poll.reset();
  impl_->Run(Impl::Mode::kToEnd, 0);
}

bool HeadlessSession::Ended() const { return impl_->finished; }
std::optional<int> HeadlessSession::ExitCode() const { return impl_->exit_code; }
StopReason HeadlessSession::Reason() const { return impl_->reason; }
Dots HeadlessSession::Now() const { return impl_->machine.Now(); }
Machine& HeadlessSession::machine() { return impl_->machine; }

// Two bytes a cell, character then attribute: column 1 of row 2 is at byte 160, its attribute at
// 161. x must be 1 to 80 and y 1 to 25.
std::uint8_t HeadlessSession::CharAt(int x, int y) const {
  return impl_->machine.text().Image()[2 * ((y - 1) * kColumns + (x - 1))];
}

std::uint8_t HeadlessSession::AttrAt(int x, int y) const {
  return impl_->machine.text().Image()[2 * ((y - 1) * kColumns + (x - 1)) + 1];
}

std::string HeadlessSession::RowText(int y) const {
  std::string row;
  for (int x = 1; x <= kColumns; ++x) {
    const std::uint8_t ch = CharAt(x, y);
    // Codes 0 and 255 look blank on screen, so they read as spaces and the row keeps its 80
    // characters.
    AppendUtf8(row, (ch == 0 || ch == 255) ? U' ' : Cp437ToUnicode(ch));
  }
  return row;
}

std::string HeadlessSession::ScreenText() const {
  std::string screen;
  for (int y = 1; y <= kRows; ++y) screen += RowText(y) + "\n";
  return screen;
}

void HeadlessSession::OnFrame(std::function<void(const FrameCapture&)> listener) {
  impl_->frame_listener = std::move(listener);
}

void HeadlessSession::RecordSound(bool on) { impl_->recording = on; }
// A sink takes precedence over recording: while one is set, Sound() does not grow.
void HeadlessSession::RecordSoundTo(std::function<void(const std::int16_t*, std::size_t)> sink) {
  impl_->sound_sink = std::move(sink);
}
const std::vector<std::int16_t>& HeadlessSession::Sound() const { return impl_->sound; }

}  // namespace zepa
