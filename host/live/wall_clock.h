#pragma once
// The wall clock a live program keeps pace with. Hosts use the steady
// clock; tests bring one whose time they move themselves.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace zepa {

class WallClock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  virtual ~WallClock() = default;
  virtual TimePoint Now() = 0;
  // Waits on `wake` (with `lock` held on entry and on return) until
  // `ready()` holds or the clock has reached `until`.
  virtual void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, TimePoint until,
                         const std::function<bool()>& ready) = 0;
};

class SteadyWallClock final : public WallClock {
 public:
  TimePoint Now() override { return std::chrono::steady_clock::now(); }
  void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, TimePoint until,
                 const std::function<bool()>& ready) override {
    wake.wait_until(lock, until, ready);
  }
};

}  // namespace zepa
