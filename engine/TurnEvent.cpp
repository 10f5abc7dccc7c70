/*
 * A flag tested under the mutex filters out spurious wakeups; several Sets before one Wait merge
 * into one.
 */
#include "engine/TurnEvent.h"

#include <chrono>

void TurnEvent::Set() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    set_ = true;
  }
  changed_.notify_one();
}

void TurnEvent::Wait(int timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return set_; });
  set_ = false;
}
