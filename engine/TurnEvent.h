#pragma once

#include <condition_variable>
#include <mutex>

/// An event the run's thread waits on for one turn and a worker thread sets when it has the
/// result the run waits for. A Set before the Wait is kept: the Wait then returns at once.
class TurnEvent {
 public:
  /// Wakes the Wait running now, or the next one. Safe from any thread.
  void Set();
  /// Waits until Set was called or timeoutMs pass, and clears the event.
  void Wait(int timeoutMs);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool set_ = false;
};
