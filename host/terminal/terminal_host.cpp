#include "host/terminal/terminal_host.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/live/environment.h"
#include "host/live/live_audio.h"
#include "host/live/live_program.h"
#include "host/live/live_stats.h"
#include "host/terminal/key_parser.h"
#include "host/terminal/screen_painter.h"
#include "host/terminal/terminal_layout.h"
#include "host/terminal/terminal_mode.h"
#include "host/terminal/terminal_signals.h"

namespace zepa {

namespace {

using Clock = std::chrono::steady_clock;

// One paint per displayed frame at most (70.087 Hz).
constexpr auto kPaintInterval = std::chrono::nanoseconds(kDotsPerFrame * 1'000'000'000 / kDotsPerSecond);
constexpr int kExitNoTerminal = 1;
constexpr int kMostStopsInBackground = 100;

std::int64_t MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

TerminalSize SizeOf(int fd) {
  winsize size{};
  // A terminal that reports no size, or a zero one, counts as 80x25, the default of TerminalSize,
  // and so as big enough.
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return {};
  return TerminalSize{size.ws_col, size.ws_row};
}

std::vector<std::string> TooSmallLines(const std::string& name, TerminalSize size) {
  return WrapToWidth(name + " needs an 80x25 terminal, this one is " + std::to_string(size.columns) + "x" +
                         std::to_string(size.rows) + ": make it bigger to go on.",
                     size);
}

std::string TooSmallMessage(const std::vector<std::string>& lines) {
  std::string out(kClearScreen);
  for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "\r\n" : "") + lines[i];
  return out;
}

class TerminalRun {
 public:
  TerminalRun(const std::string& name, LiveProgram& live, SignalWatch& signals, RawTerminal& raw,
              LiveStats& stats)
      : name_(name),
        live_(live),
        signals_(signals),
        raw_(raw),
        stats_(stats),
        painter_(ColourDepthOf(std::getenv("COLORTERM"))),
        place_(PicturePlaceOf(std::getenv("ZEPA_ALIGN"))) {}

  void Run(LiveAudio& audio);
  void PaintFinal();
  // The signal that ended the run (0: none): the process ends of it once
  // the terminal is given back.
  int EndSignal() const { return end_signal_; }

 private:
  int PollTimeoutMs() const;
  void ReadKeys();
  void PostKeys();
  void HandleSignals(LiveAudio& audio);
  void Stop(int stop_signal, LiveAudio& audio);
  void TakeTerminalBack();
  void CheckSize();
  void PaintIfDue();
  void Paint(const FrameCapture& frame);
  void Output(const std::string& bytes);

  const std::string& name_;
  LiveProgram& live_;
  SignalWatch& signals_;
  RawTerminal& raw_;
  LiveStats& stats_;
  ScreenPainter painter_;
  PicturePlace place_;
  KeyParser parser_;
  std::vector<KeyEvent> keys_;
  Clock::time_point start_ = Clock::now();
  Clock::time_point next_paint_ = start_;
  Clock::time_point keys_read_at_ = start_;  // when the keys waiting in keys_ came
  TerminalSize size_;
  TerminalPosition origin_;
  bool input_open_ = true;
  bool output_open_ = true;
  bool frame_waiting_ = true;
  int end_signal_ = 0;
  FrameCapture frame_;
  bool have_frame_ = false;
  std::uint64_t seen_ = 0;
  std::string out_;
};

void TerminalRun::Run(LiveAudio& audio) {
  CheckSize();
  while (!live_.Finished()) {
    pollfd fds[2] = {{signals_.fd(), POLLIN, 0}, {input_open_ ? STDIN_FILENO : -1, POLLIN, 0}};
    if (poll(fds, 2, PollTimeoutMs()) < 0 && errno != EINTR) break;
    if (fds[0].revents & POLLIN) {
      frame_waiting_ = true;
      HandleSignals(audio);
    }
    if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) ReadKeys();
    parser_.Expire(MsSince(start_), keys_);
    PostKeys();
    audio.KeepTime();
    PaintIfDue();
    stats_.Tick(Clock::now(), live_.FramesCompleted());
  }
}

int TerminalRun::PollTimeoutMs() const {
  std::int64_t timeout = -1;  // the wake pipe brings every changed frame and signal
  if (parser_.Waiting()) timeout = std::max<std::int64_t>(0, parser_.DeadlineMs() - MsSince(start_));
  if (frame_waiting_) {
    const auto until_paint = std::chrono::ceil<std::chrono::milliseconds>(next_paint_ - Clock::now()).count();
    const std::int64_t paint_timeout = std::max<std::int64_t>(0, until_paint);
    timeout = timeout < 0 ? paint_timeout : std::min(timeout, paint_timeout);
  }
  if (stats_.on()) {
    // Each second its line, idle ones too.
    const auto until_line =
        std::chrono::ceil<std::chrono::milliseconds>(stats_.NextLineDue() - Clock::now()).count();
    const std::int64_t line_timeout = std::max<std::int64_t>(0, until_line);
    timeout = timeout < 0 ? line_timeout : std::min(timeout, line_timeout);
  }
  return static_cast<int>(timeout);
}

void TerminalRun::ReadKeys() {
  char bytes[4096];
  const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) {
    // The terminal hung up: end the program as if its window had closed.
    input_open_ = false;
    live_.RequestClose();
    return;
  }
  keys_read_at_ = Clock::now();
  parser_.Feed(std::string_view(bytes, static_cast<std::size_t>(n)), MsSince(start_), keys_);
}

void TerminalRun::PostKeys() {
  // While the picture is hidden keys wait, as many as the program's queue
  // would keep: no one can see what they would do. Ctrl+C still ends the
  // program, and drops the keys before it as it drops those queued.
  const bool shown = size_.Fits();
  std::size_t kept = 0;
  bool beep = false;
  for (const KeyEvent& event : keys_) {
    if (event.kind == KeyEvent::Kind::kBreak) {
      live_.PostBreak();
      kept = 0;
    } else if (!shown) {
      if (kept < KeyQueue::kDefaultCapacity) {
        keys_[kept++] = event;
      } else {
        beep = true;
      }
    } else if (live_.PostKey(event.key)) {
      stats_.KeyTaken(keys_read_at_);
    } else {
      beep = true;  // the queue is full, as the BIOS buffer would be
    }
  }
  keys_.resize(kept);
  if (beep) Output("\a");
}

void TerminalRun::HandleSignals(LiveAudio& audio) {
  const SignalFlags flags = signals_.Take();
  if (flags.ended) {
    end_signal_ = flags.ended;
    live_.RequestClose();
    return;  // the terminal goes back at the end, whatever else came
  }
  if (flags.stop) {
    Stop(flags.stop, audio);
  } else if (flags.continued) {
    TakeTerminalBack();  // stopped by SIGSTOP, which no one can catch
  } else if (flags.resized) {
    CheckSize();
  }
}

// Job control: the program and its music hold still, the terminal goes back
// to the shell, and the process stops as the signal asks. Continued in the
// foreground, it takes the terminal again and repaints all of it; machine
// time carries on from where it stopped.
void TerminalRun::Stop(int stop_signal, LiveAudio& audio) {
  live_.Pause();
  audio.Pause();
  if (InForeground(STDIN_FILENO)) raw_.Suspend();
  signals_.StopWith(stop_signal);
  // Continued in the background (bg): wait to be brought to the front, as a
  // program touching the terminal from there would. Bounded: an orphaned
  // job's stops are discarded by the kernel.
  for (int tries = 0; tries < kMostStopsInBackground && !InForeground(STDIN_FILENO); ++tries) {
    signals_.StopWith(SIGTTOU);
  }
  TakeTerminalBack();
  live_.Resume();
  audio.Resume();
}

void TerminalRun::TakeTerminalBack() {
  if (!InForeground(STDIN_FILENO) || !raw_.Resume()) {
    // Still not ours (an orphaned job): end as if the terminal had gone away.
    output_open_ = false;
    live_.RequestClose();
    return;
  }
  painter_.Invalidate();
  CheckSize();  // also repaints the whole picture
}

void TerminalRun::CheckSize() {
  size_ = SizeOf(STDOUT_FILENO);
  if (!size_.Fits()) {
    const std::vector<std::string> lines = TooSmallLines(name_, size_);
    painter_.Invalidate();
    Output(TooSmallMessage(lines));
    // The row after the message, held to the last row: in a terminal of 10 rows, 2 lines leave the
    // cursor on row 2 and 10 lines on row 9, counted from 0.
    raw_.SetLeaveSequence(
        LeaveSequence(TerminalPosition{std::min(static_cast<int>(lines.size()), size_.rows - 1), 0}));
    return;
  }
  origin_ = PictureOrigin(size_, place_);
  painter_.SetOrigin(origin_);
  raw_.SetLeaveSequence(LeaveSequence(LeavePosition(size_, origin_, std::nullopt)));
  // Redraw at once: a still screen brings no new frame to paint.
  if (have_frame_) Paint(frame_);
}

void TerminalRun::PaintIfDue() {
  const Clock::time_point now = Clock::now();
  if (!frame_waiting_ || now < next_paint_) return;
  // Cleared before looking for a frame: one that comes later wakes the pipe, which sets it again.
  // A wake for a signal alone may find no new frame, and then the paint time does not move.
  frame_waiting_ = false;
  if (!live_.TakeNewestFrame(frame_, &seen_)) return;
  have_frame_ = true;
  // Stepping from the planned time, not from now, keeps the rate even when a pass runs late: due
  // at 100 ms and run at 103, the next is due at about 114.3. After a long still spell the plan
  // restarts from now, so missed paints are not made up in a burst.
  next_paint_ += kPaintInterval;
  if (next_paint_ < now) next_paint_ = now;
  if (size_.Fits()) Paint(frame_);
}

void TerminalRun::Paint(const FrameCapture& frame) {
  out_.clear();
  painter_.Paint(frame, out_);
  Output(out_);
  if (!out_.empty()) stats_.Presented(Clock::now());  // a still frame changes nothing on the terminal
}

void TerminalRun::Output(const std::string& bytes) {
  if (!output_open_ || bytes.empty()) return;
  if (!WriteAll(STDOUT_FILENO, bytes)) {
    output_open_ = false;
    live_.RequestClose();
  }
}

// Called once the program has finished, so it ignores the paint interval. It paints first because
// ShownCursor tells the cursor of the last paint, which the leave sequence may need.
void TerminalRun::PaintFinal() {
  frame_ = live_.FinalFrame();
  have_frame_ = true;
  if (!size_.Fits()) return;
  Paint(frame_);
  const TerminalCursor cursor = painter_.ShownCursor();
  std::optional<TerminalPosition> at;
  if (cursor.visible) at = TerminalPosition{cursor.row, cursor.column};
  raw_.SetLeaveSequence(LeaveSequence(LeavePosition(size_, origin_, at)));
}

// Moves what the terminal showed before into its scrollback, so that the
// first picture does not wipe it (nor the line about the sound).
std::string MakeRoom(TerminalSize size) {
  // Line feeds on the bottom row scroll by one line each: with 25 rows the cursor goes to row 25
  // and 25 line feeds push out the whole screen.
  return "\x1b[" + std::to_string(size.rows) + ";1H" + std::string(static_cast<std::size_t>(size.rows), '\n');
}

}  // namespace

int RunInTerminal(const std::string& name, const ProgramFn& program) {
  if (!isatty(STDIN_FILENO)) {
    std::cerr << name << ": standard input is not a terminal\n";
    return kExitNoTerminal;
  }
  const std::optional<OplCore> opl = OplCoreByName(Env("ZEPA_OPL"));
  if (!opl) {
    std::cerr << name << ": ZEPA_OPL must be nuked or fast, not '" << Env("ZEPA_OPL") << "'\n";
    return kExitNoTerminal;
  }
  SignalWatch signals;
  if (!signals.ok()) {
    std::cerr << name << ": cannot install the terminal's signal handlers\n";
    return kExitNoTerminal;
  }
  // Started in the background (`zepamag &`): wait to be brought to the
  // front before taking the terminal, as a program touching it would.
  for (int tries = 0; tries < kMostStopsInBackground && !InForeground(STDIN_FILENO); ++tries) {
    signals.StopWith(SIGTTOU);
  }
  if (!InForeground(STDIN_FILENO)) {
    std::cerr << name << ": the terminal belongs to another job; start it in the foreground\n";
    return kExitNoTerminal;
  }
  LiveProgram live(WithOplCore(program, *opl),
                   // Woken only for a frame that shows something new: a still
                   // screen costs the terminal nothing.
                   {.picture = [&signals] { signals.Wake(); }, .finished = [&signals] { signals.Wake(); }});
  LiveAudio audio(live, true, *opl);
  audio.SaySilent(name);
  // A line a second only where it does not scribble over the picture.
  LiveStats stats(name, Env("ZEPA_STATS") == "1", !isatty(STDERR_FILENO));
  int exit_code = kExitNoTerminal;
  int end_signal = 0;
  {
    RawTerminal raw(STDIN_FILENO, STDOUT_FILENO);
    if (!raw.ok()) {
      std::cerr << name << ": cannot put the terminal into raw mode\n";
      return kExitNoTerminal;
    }
    WriteAll(STDOUT_FILENO, MakeRoom(SizeOf(STDOUT_FILENO)));
    TerminalRun run(name, live, signals, raw, stats);
    live.Start();
    run.Run(audio);
    if (!live.Finished()) live.RequestClose();
    live.WaitFinished(std::chrono::seconds(5));
    if (live.Finished()) run.PaintFinal();
    exit_code = live.ExitCode().value_or(kExitNoTerminal);
    end_signal = run.EndSignal();
  }
  stats.Finish(Clock::now(), live.FramesCompleted());
  if (end_signal != 0) {
    audio.Close();
    EndWith(end_signal);  // the shell sees the signal's own status
  }
  return exit_code;
}

}  // namespace zepa
