// The terminal in raw mode and back, on a pseudo-terminal of our own: the
// modes while a program runs, and as they were found after it ends, even
// when the process dies of a crash.
#include "host/terminal/terminal_mode.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "host/terminal/screen_painter.h"
#include "host/terminal/terminal_signals.h"

namespace zepa {
namespace {

bool Contains(const std::string& haystack, const std::string& needle) {
  return haystack.find(needle) != std::string::npos;
}

// A pseudo-terminal pair: the host's side (slave) and what the terminal
// emulator would read (master).
class Pty {
 public:
  Pty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) {
      slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    }
  }
  ~Pty() {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  bool ok() const { return slave_ >= 0; }
  int slave() const { return slave_; }
  termios Modes() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
  }
  std::string Drain() const {
    std::string out;
    char buffer[1024];
    fcntl(master_, F_SETFL, O_NONBLOCK);
    for (ssize_t n; (n = read(master_, buffer, sizeof buffer)) > 0;)
      out.append(buffer, static_cast<std::size_t>(n));
    return out;
  }

 private:
  int master_ = -1, slave_ = -1;
};

// The leave sequence as it reaches the terminal; the line end may gain a
// carriage return on the way (ONLCR), so it is left out.
std::string LeaveSequenceSeen() {
  const std::string leave = LeaveSequence();
  return leave.substr(0, leave.find('\r'));
}

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

TEST(RawTerminal, RawWhileItLivesAndAsFoundAfterwards) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  const termios before = pty.Modes();
  {
    RawTerminal raw(pty.slave(), pty.slave());
    ASSERT_TRUE(raw.ok());
    const termios during = pty.Modes();
    EXPECT_EQ(during.c_lflag & (ECHO | ICANON | ISIG), 0u);  // Ctrl+C must come in as a byte
    EXPECT_EQ(during.c_iflag & (ICRNL | IXON), 0u);
  }
  EXPECT_TRUE(SameModes(pty.Modes(), before));
  EXPECT_TRUE(Contains(pty.Drain(), LeaveSequenceSeen()));
}

TEST(RawTerminal, ACrashingProcessGivesTheTerminalBackBeforeItDies) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  const termios before = pty.Modes();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    RawTerminal raw(pty.slave(), pty.slave());
    SignalWatch signals;
    std::abort();
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT);  // it still dies of its signal
  EXPECT_TRUE(SameModes(pty.Modes(), before));
  EXPECT_TRUE(Contains(pty.Drain(), LeaveSequenceSeen()));
}

}  // namespace
}  // namespace zepa
