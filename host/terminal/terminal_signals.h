#pragma once
// The terminal host's wake-up pipe and its signal handlers. Handlers only
// set flags and write a byte to the pipe; the host's loop, asleep in poll
// on the pipe and the keyboard, does the rest: it gives the terminal back
// before the process ends or stops as the signal asks. A crash, and a
// second ending signal before the loop could act on the first, give the
// terminal back in the handler itself.
#include <csignal>
#include <utility>
#include <vector>

namespace zepa {

struct SignalFlags {
  bool resized = false;    // SIGWINCH
  int ended = 0;           // the first signal whose default ends the process (0: none)
  int stop = 0;            // SIGTSTP, SIGTTIN or SIGTTOU: stop as it asks (0: none)
  bool continued = false;  // SIGCONT
};

class SignalWatch {
 public:
  // Installs the handlers; a signal found ignored (nohup, trap '') stays ignored.
  SignalWatch();
  ~SignalWatch();  // puts the previous handlers back
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  bool ok() const { return ok_; }
  int fd() const { return read_fd_; }  // readable after any signal or Wake()
  void Wake();                         // any thread
  // Empties the pipe and returns (and clears) what the signals reported.
  SignalFlags Take();
  // Stops the process as `stop_signal`'s default would (the shell reports
  // it as such) and returns once it is continued.
  void StopWith(int stop_signal);

  // The signals whose default ends the process and that the loop handles.
  static const std::vector<int>& EndSignals();

 private:
  int read_fd_ = -1, write_fd_ = -1;
  bool ok_ = false;
  // The handlers found when installing ours, put back when we go.
  std::vector<std::pair<int, struct sigaction>> previous_;
};

// Ends the process as `signal_number`'s default action does, so that the
// shell sees the status it would have seen; call once everything is given
// back. Returns only if the signal does not end the process.
void EndWith(int signal_number);

}  // namespace zepa
