#pragma once
// What every call of a program into the platform goes through before it
// acts: the machine charges its time, delivers input that arrived meanwhile
// and lets the host look in. The Machine provides it to the console and the
// video services it owns, so that they need nothing else of it.
#include <atomic>
#include <cstdint>

#include "platform/clock.h"
#include "platform/types.h"

namespace zepa {

// Time each kind of platform call costs, so every polling loop advances time.
inline constexpr Dots kPortAccessDots = 28;     // about 1 us, an ISA bus cycle
inline constexpr Dots kBiosCallDots = 280;      // about 10 us
inline constexpr Dots kConsoleCallDots = 56;    // about 2 us
inline constexpr Dots kKeyboardPollDots = 708;  // about 25 us: a BIOS keyboard check through INT 16h

class PlatformBus {
 public:
  // Every platform call begins here: costs time, delivers waiting input,
  // and ends the program when its window was closed.
  virtual void Call(Dots cost) = 0;
  // Where a Ctrl-Break is noticed: ReadKey and console writes.
  virtual void CheckBreak() = 0;
  // Moves machine time on, capturing every frame boundary crossed.
  virtual void AdvanceTo(Dots time) = 0;
  // The next time after now at which time stops for a frame or the host.
  virtual Dots NextStop() const = 0;
  // Read on every status-register poll: plain reads, no virtual calls.
  const MachineClock& Time() const { return clock_; }
  std::uint64_t Calls() const { return calls_; }  // platform calls so far
  bool InputPending() const { return input_pending_.load(std::memory_order_acquire); }
  // A keyboard poll found the buffer empty: the host may post input, which
  // is delivered before this returns.
  virtual void KeyboardPolledEmpty() = 0;
  // ReadKey found no key: the host blocks until input may have arrived.
  virtual void WaitForKey() = 0;
  // The BIOS mode set ran: what the BIOS keeps beside the hardware (the
  // console's cursor) goes back to its start.
  virtual void ModeSet() = 0;

 protected:
  explicit PlatformBus(const MachineClock& clock) : clock_(clock) {}
  ~PlatformBus() = default;

  const MachineClock& clock_;
  std::uint64_t calls_ = 0;
  std::atomic<bool> input_pending_{false};  // posted input not yet delivered
};

}  // namespace zepa
