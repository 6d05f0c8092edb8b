#pragma once
// The terminal in raw mode for as long as a program runs: no echo, no line
// editing, Ctrl+C and Ctrl+\ arriving as bytes, the suspend key (Ctrl+Z)
// still stopping the program as in any terminal program. Whatever way the
// run ends or stops, the terminal gets its modes back and the last screen
// stays in it.
#include <termios.h>

#include <cstddef>
#include <string>
#include <string_view>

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
  // Job control: gives the terminal back as the end does (modes, cursor)
  // before the process stops, and takes it again, raw, once continued; the
  // modes found then are the ones given back next.
  void Suspend();
  bool Resume();

 private:
  int in_fd_, out_fd_;
  termios saved_{};
  termios raw_{};
  bool ok_ = false;
  bool suspended_ = false;
  std::string leave_;
};

// For fatal signal handlers: puts the saved modes back and writes the leave
// sequence, using only async-signal-safe calls. Does nothing when no
// RawTerminal is active.
void RestoreTerminalInEmergency();

// Writes all of `bytes` to `fd`, waiting while a non-blocking one is full;
// false when it cannot (the terminal is gone). Async-signal-safe.
bool WriteAll(int fd, const char* bytes, std::size_t length);
inline bool WriteAll(int fd, std::string_view bytes) { return WriteAll(fd, bytes.data(), bytes.size()); }

// Whether the process may use the terminal on `fd` (it is in the terminal's
// foreground process group, or there is no job control).
bool InForeground(int fd);

}  // namespace zepa
