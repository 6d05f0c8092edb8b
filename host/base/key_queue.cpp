/*
 * Passes keys from host threads to the program thread, with one mutex around every access to the
 * queue.
 */
#include "host/base/key_queue.h"

namespace zepa {

bool KeyQueue::Push(Keystroke key) {
  std::lock_guard lock(mutex_);
  if (keys_.size() >= capacity_) {
    ++dropped_;
    return false;
  }
  keys_.push_back(key);
  return true;
}

void KeyQueue::FeedInto(Machine& machine) {
  std::lock_guard lock(mutex_);
  // The keys stay queued for a later call.
  if (machine.InputPending()) return;
  for (std::size_t waiting = machine.keyboard().KeysWaiting();
       waiting < BiosKeyboard::kCapacity && !keys_.empty(); ++waiting) {
    machine.PostKey(keys_.front());
    keys_.pop_front();
  }
}

void KeyQueue::BreakInto(Machine& machine) {
  // One lock covers both steps, so no FeedInto can post an old key between them.
  std::lock_guard lock(mutex_);
  keys_.clear();
  machine.PostBreak();
}

bool KeyQueue::Empty() const {
  std::lock_guard lock(mutex_);
  return keys_.empty();
}

std::uint64_t KeyQueue::Dropped() const {
  std::lock_guard lock(mutex_);
  return dropped_;
}

}  // namespace zepa
