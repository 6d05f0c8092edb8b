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

std::optional<Keystroke> KeyQueue::Pop() {
  std::lock_guard lock(mutex_);
  if (keys_.empty()) return std::nullopt;
  const Keystroke key = keys_.front();
  keys_.pop_front();
  return key;
}

void KeyQueue::Clear() {
  std::lock_guard lock(mutex_);
  keys_.clear();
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
