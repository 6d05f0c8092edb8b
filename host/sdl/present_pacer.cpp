#include "host/sdl/present_pacer.h"

#include <algorithm>

namespace zepa {

PresentPacer::PresentPacer(int refresh_hz) {
  if (refresh_hz > 0) {
    interval_ = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / refresh_hz));
  }
}

namespace {

// How late a present may come (the event loop sleeps in whole milliseconds)
// and still keep the display's beat.
constexpr std::chrono::milliseconds kLateOnBeat{2};

}  // namespace

void PresentPacer::Taken(Clock::time_point now, bool presented) {
  waiting_ = false;
  if (!presented) return;
  // The next refresh after the one this present was due at: a present a
  // little late for its refresh keeps the rate; one far behind starts anew.
  next_present_ = now - next_present_ < kLateOnBeat ? next_present_ + interval_ : now + interval_;
}

std::chrono::milliseconds PresentPacer::Wait(Clock::time_point now, std::chrono::milliseconds idle) const {
  if (!waiting_) return idle;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(next_present_ - now);
  return std::clamp(left, std::chrono::milliseconds(0), idle);
}

}  // namespace zepa
