#include "host/terminal/terminal_mode.h"

#include <unistd.h>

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
  const std::string leave = LeaveSequence();
  std::memcpy(emergency.leave, leave.data(), leave.size());
  emergency.leave_length = leave.size();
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
  const std::string leave = LeaveSequence();
  WriteAll(out_fd_, leave.data(), leave.size());
  tcsetattr(in_fd_, TCSADRAIN, &saved_);
}

void RestoreTerminalInEmergency() {
  if (!emergency.armed) return;
  emergency.armed = 0;
  WriteAll(emergency.out_fd, emergency.leave, emergency.leave_length);
  tcsetattr(emergency.in_fd, TCSANOW, &emergency.saved);
}

}  // namespace zepa
