// The terminal host's signal handlers: each signal becomes its flag and
// wakes the pipe, and the handlers found before are put back.
#include "host/terminal/terminal_signals.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <csignal>

namespace zepa {
namespace {

TEST(SignalWatch, SignalsBecomeFlagsAndWakeThePipe) {
  struct Case {
    int signal_number;
    bool resized, ended;
  };
  for (const Case c : {Case{SIGWINCH, true, false}, Case{SIGTERM, false, true}, Case{SIGHUP, false, true},
                       Case{SIGINT, false, true}}) {
    SignalWatch watch;
    ASSERT_TRUE(watch.ok());
    raise(c.signal_number);
    pollfd readable{watch.fd(), POLLIN, 0};
    EXPECT_EQ(poll(&readable, 1, 1000), 1) << c.signal_number;
    const SignalFlags flags = watch.Take();
    EXPECT_EQ(flags.resized, c.resized) << c.signal_number;
    EXPECT_EQ(flags.ended, c.ended) << c.signal_number;
    EXPECT_EQ(poll(&readable, 1, 0), 0) << "Take empties the pipe";
  }
  struct sigaction now {};
  sigaction(SIGTERM, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);  // the previous handler is back
}

}  // namespace
}  // namespace zepa
