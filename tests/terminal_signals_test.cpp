// The terminal host's signal handlers: each signal becomes its flag and
// wakes the pipe, a signal found ignored stays ignored, a second ending
// signal ends the process at once, and the handlers found before are put back.
#include "host/terminal/terminal_signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

namespace zepa {
namespace {

void SetDisposition(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

void (*DispositionOf(int signal_number))(int) {
  struct sigaction now {};
  sigaction(signal_number, nullptr, &now);
  return now.sa_handler;
}

struct Case {
  int signal_number;
  SignalFlags want;
};

std::vector<Case> EveryWatchedSignal() {
  std::vector<Case> cases{{SIGWINCH, {.resized = true}},
                          {SIGCONT, {.continued = true}},
                          {SIGTSTP, {.stop = SIGTSTP}},
                          {SIGTTIN, {.stop = SIGTTIN}},
                          {SIGTTOU, {.stop = SIGTTOU}}};
  // Every signal whose default ends the process, the real-time ones included.
  for (const int s : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM, SIGXCPU, SIGXFSZ,
                      SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR, SIGRTMIN, SIGRTMIN + 5, SIGRTMAX}) {
    cases.push_back({s, {.ended = s}});
  }
  return cases;
}

TEST(SignalWatch, EverySignalBecomesItsFlagAndWakesThePipe) {
  for (const Case& c : EveryWatchedSignal()) {
    SetDisposition(c.signal_number, SIG_DFL);  // whatever the test runner left
    SignalWatch watch;
    ASSERT_TRUE(watch.ok());
    raise(c.signal_number);
    pollfd readable{watch.fd(), POLLIN, 0};
    EXPECT_EQ(poll(&readable, 1, 1000), 1) << strsignal(c.signal_number);
    const SignalFlags flags = watch.Take();
    EXPECT_EQ(flags.resized, c.want.resized) << strsignal(c.signal_number);
    EXPECT_EQ(flags.ended, c.want.ended) << strsignal(c.signal_number);
    EXPECT_EQ(flags.stop, c.want.stop) << strsignal(c.signal_number);
    EXPECT_EQ(flags.continued, c.want.continued) << strsignal(c.signal_number);
    EXPECT_EQ(poll(&readable, 1, 0), 0) << "Take empties the pipe";
  }
  EXPECT_EQ(DispositionOf(SIGTERM), SIG_DFL) << "the previous handler is back";
  EXPECT_EQ(DispositionOf(SIGTSTP), SIG_DFL);
}

TEST(SignalWatch, ASignalFoundIgnoredStaysIgnored) {
  for (const int s : {SIGHUP, SIGUSR1, SIGPIPE}) {  // nohup, trap '' USR1, a writer that wants EPIPE
    SetDisposition(s, SIG_IGN);
    {
      SignalWatch watch;
      ASSERT_TRUE(watch.ok());
      EXPECT_EQ(DispositionOf(s), SIG_IGN) << strsignal(s);
      raise(s);
      EXPECT_EQ(watch.Take().ended, 0) << strsignal(s);
    }
    EXPECT_EQ(DispositionOf(s), SIG_IGN) << strsignal(s);
    SetDisposition(s, SIG_DFL);
  }
}

// In a child: the first ending signal only asks; a second one before the
// host acted ends the process of that signal, and EndWith ends it as the
// signal's default would.
TEST(SignalWatch, ASecondEndingSignalAndEndWithDieOfTheSignal) {
  struct Way {
    std::string name;
    bool twice;
  };
  for (const Way& way : {Way{"a second signal", true}, Way{"EndWith", false}}) {
    for (const int s : {SIGTERM, SIGUSR2, SIGXFSZ}) {
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        SignalWatch watch;
        raise(s);
        if (watch.Take().ended != s) _exit(3);
        if (way.twice) {
          raise(s);
        } else {
          EndWith(s);
        }
        _exit(4);  // still alive
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == s)
          << way.name << ", " << strsignal(s) << ": status " << status;
    }
  }
}

// The stop as the signal's default does it: the parent sees the child
// stopped by that very signal, and once continued it carries on.
TEST(SignalWatch, StopWithStopsAsTheSignalAndReturnsWhenContinued) {
  for (const int s : {SIGTSTP, SIGTTOU}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // A group of its own, with this process (of the same session) outside
      // it: the kernel discards these stops in an orphaned group, and the
      // test may run in one (started by setsid, or left by its shell).
      setpgid(0, 0);
      SignalWatch watch;
      watch.StopWith(s);
      // Our handler is back: the signal is a flag again, not a stop.
      raise(s);
      _exit(watch.Take().stop == s ? 0 : 5);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
    EXPECT_TRUE(WIFSTOPPED(status) && WSTOPSIG(status) == s) << strsignal(s) << ": status " << status;
    kill(child, SIGCONT);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << strsignal(s) << ": status " << status;
  }
}

}  // namespace
}  // namespace zepa
