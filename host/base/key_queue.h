#pragma once
// Keystrokes a live host has received and the program has not taken yet.
// Hosts push from any thread, as keys arrive (a paste brings hundreds at
// once); the program thread feeds them into the BIOS buffer only while it
// has room, so they reach the program in order, as if typed one by one.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

#include "platform/machine.h"

namespace zepa {

class KeyQueue {
 public:
  // Far more than any paste of a form's answers.
  static constexpr std::size_t kDefaultCapacity = 4096;

  explicit KeyQueue(std::size_t capacity = kDefaultCapacity) : capacity_(capacity) {}

  // False when the queue is full: the key is dropped and counted, and the
  // host sounds the beep the BIOS gives for a full buffer.
  bool Push(Keystroke key);
  // Program thread, whenever the program looks for a key: moves waiting
  // keys into the BIOS buffer while it has room. Keys the machine has not
  // taken in yet (its interrupts masked) stay first in line.
  void FeedInto(Machine& machine);
  // Any thread: a Ctrl-Break, which empties the buffer the waiting keys were
  // bound for, so they go with it.
  void BreakInto(Machine& machine);
  bool Empty() const;
  std::uint64_t Dropped() const;

 private:
  mutable std::mutex mutex_;
  std::deque<Keystroke> keys_;
  std::size_t capacity_;
  std::uint64_t dropped_ = 0;
};

}  // namespace zepa
