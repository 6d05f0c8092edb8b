#pragma once
// The terminal host's wake-up pipe and its signal handlers. Handlers only
// set flags and write a byte to the pipe; the host's loop, asleep in poll
// on the pipe and the keyboard, does the rest.
#include <array>
#include <csignal>
#include <cstddef>

namespace zepa {

struct SignalFlags {
  bool resized = false;  // SIGWINCH
  bool ended = false;    // SIGTERM, SIGHUP, SIGINT, SIGQUIT: end the program as if closed
};

class SignalWatch {
 public:
  // SIGTERM, SIGHUP, SIGINT, SIGQUIT
  static constexpr std::size_t kEndSignalCount = 4;

  SignalWatch();   // installs the handlers
  ~SignalWatch();  // puts the previous handlers back
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  bool ok() const { return ok_; }
  int fd() const { return read_fd_; }  // readable after any signal or Wake()
  void Wake();                         // any thread
  // Empties the pipe and returns (and clears) what the signals reported.
  SignalFlags Take();

 private:
  int read_fd_ = -1, write_fd_ = -1;
  bool ok_ = false;
  // The handlers found when installing ours, put back when we go.
  struct sigaction previous_resize_ {};
  std::array<struct sigaction, kEndSignalCount> previous_end_{};
  struct sigaction previous_pipe_ {};
};

}  // namespace zepa
