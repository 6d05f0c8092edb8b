#include "host/terminal/terminal_mode.h"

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

void WriteAll(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t n = write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
}

// Only while disarmed: a handler must not see a half-written copy.
void CopyLeave(const std::string& leave) {
  emergency.leave_length = std::min(leave.size(), sizeof emergency.leave);
  std::memcpy(emergency.leave, leave.data(), emergency.leave_length);
}

}  // namespace

RawTerminal::RawTerminal(int in_fd, int out_fd) : in_fd_(in_fd), out_fd_(out_fd) {
  if (tcgetattr(in_fd_, &saved_) != 0) return;
  termios raw = saved_;
  // Ctrl+C, Ctrl+Z and Ctrl+\ come in as bytes (ISIG off); Enter stays 13 (ICRNL off).
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | INPCK);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  leave_ = LeaveSequence();
  CopyLeave(leave_);
  emergency.in_fd = in_fd_;
  emergency.out_fd = out_fd_;
  emergency.saved = saved_;
  emergency.armed = 1;
  ok_ = tcsetattr(in_fd_, TCSAFLUSH, &raw) == 0;
  if (!ok_) emergency.armed = 0;
}

RawTerminal::~RawTerminal() {
  if (!ok_) return;
  emergency.armed = 0;
  WriteAll(out_fd_, leave_.data(), leave_.size());
  tcsetattr(in_fd_, TCSADRAIN, &saved_);
}

void RawTerminal::SetLeaveSequence(const std::string& leave) {
  leave_ = leave;
  if (!ok_) return;
  emergency.armed = 0;
  CopyLeave(leave_);
  emergency.armed = 1;
}

void RestoreTerminalInEmergency() {
  if (!emergency.armed) return;
  emergency.armed = 0;
  WriteAll(emergency.out_fd, emergency.leave, emergency.leave_length);
  tcsetattr(emergency.in_fd, TCSANOW, &emergency.saved);
}

}  // namespace zepa
