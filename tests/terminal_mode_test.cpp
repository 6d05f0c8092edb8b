// The terminal in raw mode and back, on a pseudo-terminal of our own: the
// modes while a program runs, and as they were found after it ends, even
// when the process dies of a crash.
#include "host/terminal/terminal_mode.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/ioctl.h>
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
  int master() const { return master_; }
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
    EXPECT_EQ(during.c_lflag & (ECHO | ICANON), 0u);
    EXPECT_EQ(during.c_iflag & (ICRNL | IXON), 0u);
    // Ctrl+C and Ctrl+\ must come in as bytes; the suspend key still suspends.
    EXPECT_EQ(during.c_cc[VINTR], _POSIX_VDISABLE);
    EXPECT_EQ(during.c_cc[VQUIT], _POSIX_VDISABLE);
    EXPECT_NE(during.c_lflag & ISIG, 0u);
    EXPECT_EQ(during.c_cc[VSUSP], before.c_cc[VSUSP]);
  }
  EXPECT_TRUE(SameModes(pty.Modes(), before));
  EXPECT_EQ(pty.Modes().c_cc[VINTR], before.c_cc[VINTR]);
  EXPECT_TRUE(Contains(pty.Drain(), LeaveSequenceSeen()));
}

TEST(RawTerminal, SuspendGivesTheModesBackAndResumeTakesThemAgainAsTheUserLeftThem) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  const termios before = pty.Modes();
  {
    RawTerminal raw(pty.slave(), pty.slave());
    ASSERT_TRUE(raw.ok());
    const termios raw_modes = pty.Modes();
    pty.Drain();
    raw.Suspend();
    EXPECT_TRUE(SameModes(pty.Modes(), before));
    EXPECT_TRUE(Contains(pty.Drain(), LeaveSequenceSeen())) << "the cursor is shown again";
    // While stopped, the user turns echo off (stty -echo).
    termios changed = pty.Modes();
    changed.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(pty.slave(), TCSANOW, &changed);
    ASSERT_TRUE(raw.Resume());
    EXPECT_TRUE(SameModes(pty.Modes(), raw_modes));
  }
  termios after = pty.Modes();
  EXPECT_EQ(after.c_lflag & ECHO, 0u) << "the modes found on resuming are the ones given back";
  after.c_lflag |= before.c_lflag & ECHO;
  EXPECT_TRUE(SameModes(after, before));
}

// A process in the background may not set the terminal's modes; the kernel
// stops it instead, unless it blocks SIGTTOU. Giving the modes back must work
// from there too (a job ended while in the background), and not stop it.
TEST(RawTerminal, GivesTheModesBackFromABackgroundProcessGroup) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  const termios before = pty.Modes();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A session of its own with the pty as its terminal, the foreground
    // group another one (a grandchild's).
    setsid();
    const int tty = open(ptsname(pty.master()), O_RDWR);
    if (tty < 0 || ioctl(tty, TIOCSCTTY, 0) != 0) _exit(10);
    const pid_t foreground = fork();
    if (foreground == 0) {
      setpgid(0, 0);
      pause();
      _exit(0);
    }
    setpgid(foreground, foreground);
    int code = 11;
    {
      RawTerminal raw(tty, tty);
      if (!raw.ok()) _exit(12);
      if (tcsetpgrp(tty, foreground) != 0) _exit(13);  // we are in the background from here
      code = InForeground(tty) ? 14 : 0;
    }
    kill(foreground, SIGKILL);
    _exit(code);
  }
  int status = 0;
  for (int i = 0; i < 500 && waitpid(child, &status, WNOHANG | WUNTRACED) == 0; ++i) usleep(10'000);
  if (!WIFEXITED(status)) kill(child, SIGKILL);
  ASSERT_TRUE(WIFEXITED(status)) << "stopped or still running";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(SameModes(pty.Modes(), before));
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
