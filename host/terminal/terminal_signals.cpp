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
std::atomic<int> ended_signal{0};
std::atomic<int> stop_signal{0};
std::atomic<bool> continued_flag{false};
std::atomic<int> wake_fd{-1};

// Raised by the program's own faults: handled where they happen.
constexpr std::array<int, 7> kFaultSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
constexpr std::array<int, 3> kStopSignals{SIGTSTP, SIGTTIN, SIGTTOU};

void WakeFrom(int fd) {
  const int saved_errno = errno;
  if (fd >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(fd, &byte, 1);  // a full pipe is awake already
  }
  errno = saved_errno;
}

// Dies of `signal_number` by its default action, from anywhere (a handler included).
void RaiseDefault(int signal_number) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, signal_number);
  pthread_sigmask(SIG_UNBLOCK, &just_this, nullptr);
  raise(signal_number);
}

void OnResize(int) {
  resized_flag = true;
  WakeFrom(wake_fd);
}

// The first ending signal asks the loop to end the program; a second one
// means the loop did not get there: the terminal goes back from here.
void OnEnd(int signal_number) {
  int none = 0;
  if (!ended_signal.compare_exchange_strong(none, signal_number)) {
    RestoreTerminalInEmergency();
    RaiseDefault(signal_number);
    return;
  }
  WakeFrom(wake_fd);
}

void OnStop(int signal_number) {
  stop_signal = signal_number;
  WakeFrom(wake_fd);
}

void OnContinue(int) {
  continued_flag = true;
  WakeFrom(wake_fd);
}

// The process is going down: give the terminal back first, then die of the
// same signal (the handler was installed to reset itself).
void OnFault(int signal_number) {
  RestoreTerminalInEmergency();
  raise(signal_number);
}

// Installs `handler` for `signal_number` unless the signal was found ignored;
// the previous action goes into `previous` when given. False on failure.
bool Install(int signal_number, void (*handler)(int), int flags, struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  struct sigaction found {};
  if (sigaction(signal_number, nullptr, &found) != 0) return false;
  if (previous) *previous = found;
  if (found.sa_handler == SIG_IGN) return true;
  return sigaction(signal_number, &action, nullptr) == 0;
}

std::vector<int> MakeEndSignals() {
  std::vector<int> signals{SIGHUP,  SIGINT,  SIGQUIT, SIGTERM,   SIGUSR1, SIGUSR2, SIGPIPE,
                           SIGALRM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR};
#ifdef SIGSTKFLT
  signals.push_back(SIGSTKFLT);
#endif
  // The real-time signals the C library leaves to programs.
  for (int rt = SIGRTMIN; rt <= SIGRTMAX; ++rt) signals.push_back(rt);
  return signals;
}

}  // namespace

const std::vector<int>& SignalWatch::EndSignals() {
  static const std::vector<int> signals = MakeEndSignals();
  return signals;
}

SignalWatch::SignalWatch() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  read_fd_ = fds[0];
  write_fd_ = fds[1];
  resized_flag = false;
  ended_signal = 0;
  stop_signal = 0;
  continued_flag = false;
  wake_fd = write_fd_;
  ok_ = true;
  const auto watch = [this](int signal_number, void (*handler)(int), int flags) {
    struct sigaction previous {};
    ok_ = Install(signal_number, handler, flags, &previous) && ok_;
    previous_.emplace_back(signal_number, previous);
  };
  watch(SIGWINCH, OnResize, SA_RESTART);
  watch(SIGCONT, OnContinue, SA_RESTART);
  for (int s : EndSignals()) watch(s, OnEnd, SA_RESTART);
  for (int s : kStopSignals) watch(s, OnStop, SA_RESTART);
  for (int s : kFaultSignals) watch(s, OnFault, SA_RESETHAND | SA_NODEFER);
}

SignalWatch::~SignalWatch() {
  if (read_fd_ < 0) return;
  for (const auto& [signal_number, previous] : previous_) sigaction(signal_number, &previous, nullptr);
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
  flags.ended = ended_signal.load();  // stays set: a second one ends at once
  flags.stop = stop_signal.exchange(0);
  flags.continued = continued_flag.exchange(false);
  return flags;
}

void SignalWatch::StopWith(int signal_number) {
  struct sigaction ours {};
  sigaction(signal_number, nullptr, &ours);
  RaiseDefault(signal_number);  // stops every thread here, until SIGCONT
  sigaction(signal_number, &ours, nullptr);
  continued_flag = false;  // this continuation is the caller's to handle
}

void EndWith(int signal_number) { RaiseDefault(signal_number); }

}  // namespace zepa
