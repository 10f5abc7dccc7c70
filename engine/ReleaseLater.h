#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/system/WorkerThreads.h"

/// What the run's thread is done with, let go on a thread of its own: the listings, read tickets
/// and directory handles of every directory passed cost more to free and close than the run spends
/// on many a small directory. Handed over in batches, so that a hand-over is rare; what is still
/// held when this ends is let go then. Objects handed over must not need the run's thread to go.
class ReleaseLater {
 public:
  /// Without a thread of its own (none could be started), everything is let go at once.
  ReleaseLater();
  /// Lets go of everything still held and ends the thread.
  ~ReleaseLater();
  ReleaseLater(const ReleaseLater&) = delete;
  ReleaseLater& operator=(const ReleaseLater&) = delete;

  /// Takes over the run's share of object. The run's thread alone calls this.
  void Add(std::shared_ptr<const void> object);

 private:
  void Release();

  // The run's thread's batch, handed over when full.
  std::vector<std::shared_ptr<const void>> batch_;
  std::mutex mutex_;
  std::condition_variable work_;
  // Guarded by mutex_:
  std::vector<std::shared_ptr<const void>> handed_;
  bool waiting_ = false;
  bool stopping_ = false;
  // Last, so that the thread starts when everything else is made and ends before it goes.
  WorkerThreads thread_;
};
