#pragma once
// The terminal in raw mode for as long as a program runs: no echo, no line
// editing, Ctrl+C arriving as a byte. Whatever way the run ends, the
// terminal gets its modes back and the last screen stays in it.
#include <termios.h>

#include <string>

namespace zepa {

class RawTerminal {
 public:
  RawTerminal(int in_fd, int out_fd);
  ~RawTerminal();  // restores the modes and writes the leave sequence
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

  bool ok() const { return ok_; }
  // What is written when the modes go back (LeaveSequence() unless set),
  // also by a crashing process.
  void SetLeaveSequence(const std::string& leave);

 private:
  int in_fd_, out_fd_;
  termios saved_{};
  bool ok_ = false;
  std::string leave_;
};

// For fatal signal handlers: puts the saved modes back and writes the leave
// sequence, using only async-signal-safe calls. Does nothing when no
// RawTerminal is active.
void RestoreTerminalInEmergency();

}  // namespace zepa
