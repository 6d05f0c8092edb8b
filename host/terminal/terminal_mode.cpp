#include "host/terminal/terminal_mode.h"

#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "host/terminal/screen_painter.h"

namespace zepa {

namespace {

// A copy of what the active RawTerminal must undo, for a crashing process's
// signal handler, which can reach nothing else. Only the active RawTerminal
// writes it.
struct EmergencyRestore {
  volatile std::sig_atomic_t armed = 0;
  int in_fd = -1, out_fd = -1;
  termios saved{};
  char leave[64] = {};
  std::size_t leave_length = 0;
};
EmergencyRestore emergency;

// Sets the modes even from a background process group (the modes go back
// when the process ends, whichever group it is in): with SIGTTOU blocked
// the kernel lets it, instead of stopping the process. Async-signal-safe.
bool SetModes(int fd, int when, const termios& modes) {
  sigset_t ttou, saved;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  pthread_sigmask(SIG_BLOCK, &ttou, &saved);
  const bool set = tcsetattr(fd, when, &modes) == 0;
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  return set;
}

void Arm(int in_fd, int out_fd, const termios& saved) {
  emergency.in_fd = in_fd;
  emergency.out_fd = out_fd;
  emergency.saved = saved;
  emergency.armed = 1;
}

// Only while disarmed: a handler must not see a half-written copy.
void CopyLeave(const std::string& leave) {
  emergency.leave_length = std::min(leave.size(), sizeof emergency.leave);
  std::memcpy(emergency.leave, leave.data(), emergency.leave_length);
}

}  // namespace

termios RawModesOf(const termios& found) {
  termios raw = found;
  // Ctrl+C and Ctrl+\ come in as bytes: the signal keys are switched off
  // one by one, so that the suspend key still stops the program (ISIG on).
  // Enter stays 13 (ICRNL off).
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
  raw.c_lflag |= ISIG;
  raw.c_cc[VINTR] = _POSIX_VDISABLE;
  raw.c_cc[VQUIT] = _POSIX_VDISABLE;
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | INPCK);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

RawTerminal::RawTerminal(int in_fd, int out_fd) : in_fd_(in_fd), out_fd_(out_fd) {
  if (tcgetattr(in_fd_, &saved_) != 0) return;
  raw_ = RawModesOf(saved_);
  leave_ = LeaveSequence();
  CopyLeave(leave_);
  Arm(in_fd_, out_fd_, saved_);
  ok_ = SetModes(in_fd_, TCSAFLUSH, raw_);
  if (!ok_) emergency.armed = 0;
}

RawTerminal::~RawTerminal() {
  if (!ok_ || suspended_) return;
  emergency.armed = 0;
  WriteAll(out_fd_, leave_.data(), leave_.size());
  SetModes(in_fd_, TCSADRAIN, saved_);
}

void RawTerminal::Suspend() {
  if (!ok_ || suspended_) return;
  emergency.armed = 0;
  WriteAll(out_fd_, leave_.data(), leave_.size());
  SetModes(in_fd_, TCSADRAIN, saved_);
  suspended_ = true;
}

bool RawTerminal::Resume() {
  if (!ok_ || !suspended_) return ok_;
  // What the user left the terminal in meanwhile (an stty while stopped) is
  // what goes back at the end.
  termios found{};
  if (tcgetattr(in_fd_, &found) == 0) {
    saved_ = found;
    raw_ = RawModesOf(saved_);
  }
  Arm(in_fd_, out_fd_, saved_);
  if (!SetModes(in_fd_, TCSAFLUSH, raw_)) {
    emergency.armed = 0;
    return false;
  }
  suspended_ = false;
  return true;
}

void RawTerminal::SetLeaveSequence(const std::string& leave) {
  leave_ = leave;
  if (!ok_) return;
  emergency.armed = 0;
  CopyLeave(leave_);
  emergency.armed = suspended_ ? 0 : 1;
}

void RestoreTerminalInEmergency() {
  if (!emergency.armed) return;
  emergency.armed = 0;
  WriteAll(emergency.out_fd, emergency.leave, emergency.leave_length);
  SetModes(emergency.in_fd, TCSANOW, emergency.saved);
}

bool WriteAll(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t n = write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd out{fd, POLLOUT, 0};
      poll(&out, 1, 100);
      continue;
    }
    if (n <= 0) return false;
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
  return true;
}

bool InForeground(int fd) {
  const pid_t foreground = tcgetpgrp(fd);
  return foreground < 0 || foreground == getpgrp();
}

}  // namespace zepa
