#include "host/terminal/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>

#include "host/terminal/terminal_mode.h"

namespace zepa {

namespace {

// A signal handler can reach only what is global; the active SignalWatch
// points these at its own pipe.
// Lock-free atomics are safe to touch in a handler.
std::atomic<bool> resized_flag{false};
std::atomic<bool> ended_flag{false};
std::atomic<int> wake_fd{-1};

constexpr std::array<int, 4> kEndSignals{SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr std::array<int, 5> kFatalSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void WakeFrom(int fd) {
  const int saved_errno = errno;
  if (fd >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(fd, &byte, 1);  // a full pipe is awake already
  }
  errno = saved_errno;
}

void OnResize(int) {
  resized_flag = true;
  WakeFrom(wake_fd);
}

void OnEnd(int) {
  ended_flag = true;
  WakeFrom(wake_fd);
}

// The process is going down: give the terminal back first, then die of the
// same signal (the handler was installed to reset itself).
void OnFatal(int signal_number) {
  RestoreTerminalInEmergency();
  raise(signal_number);
}

bool Install(int signal_number, void (*handler)(int), int flags, struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  return sigaction(signal_number, &action, previous) == 0;
}

}  // namespace

static_assert(kEndSignals.size() == SignalWatch::kEndSignalCount);

SignalWatch::SignalWatch() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  read_fd_ = fds[0];
  write_fd_ = fds[1];
  resized_flag = false;
  ended_flag = false;
  wake_fd = write_fd_;
  ok_ = Install(SIGWINCH, OnResize, SA_RESTART, &previous_resize_);
  for (std::size_t i = 0; i < kEndSignals.size(); ++i) {
    ok_ = Install(kEndSignals[i], OnEnd, SA_RESTART, &previous_end_[i]) && ok_;
  }
  for (int fatal : kFatalSignals) Install(fatal, OnFatal, SA_RESETHAND | SA_NODEFER, nullptr);
  // A terminal that went away must not kill us before the modes are back.
  Install(SIGPIPE, SIG_IGN, 0, &previous_pipe_);
}

SignalWatch::~SignalWatch() {
  if (read_fd_ < 0) return;
  sigaction(SIGWINCH, &previous_resize_, nullptr);
  for (std::size_t i = 0; i < kEndSignals.size(); ++i) sigaction(kEndSignals[i], &previous_end_[i], nullptr);
  sigaction(SIGPIPE, &previous_pipe_, nullptr);
  for (int fatal : kFatalSignals) Install(fatal, SIG_DFL, 0, nullptr);
  wake_fd = -1;
  close(read_fd_);
  close(write_fd_);
}

void SignalWatch::Wake() { WakeFrom(write_fd_); }

SignalFlags SignalWatch::Take() {
  char sink[256];
  while (read(read_fd_, sink, sizeof sink) > 0) {
  }
  SignalFlags flags;
  flags.resized = resized_flag.exchange(false);
  flags.ended = ended_flag.exchange(false);
  return flags;
}

}  // namespace zepa
