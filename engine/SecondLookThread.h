#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/system/WorkerThreads.h"

struct PendingRead;

/// A thread that makes the second look at the files of a small directory, read before the run
/// came to it, as soon as the run has come: meanwhile the run reads the directory's stored
/// records, so that most of its files are found confirmed when the run takes them. Directories
/// follow one another every few microseconds, sooner than a sleeping thread could be woken, so it
/// waits a little while for the next one before it sleeps. Made only where processors are to
/// spare; the run looks at what this has not begun itself.
class SecondLookThread {
 public:
  using Look = std::function<void(const std::shared_ptr<PendingRead>&)>;

  /// Starts the thread, which calls look for every file posted, in order.
  explicit SecondLookThread(Look look);
  /// Ends the thread; files posted and not looked at yet are left to the run.
  ~SecondLookThread();
  SecondLookThread(const SecondLookThread&) = delete;
  SecondLookThread& operator=(const SecondLookThread&) = delete;

  /// Whether the thread runs (else Post does nothing).
  bool Running() const { return thread_.Count() != 0; }
  /// The run has come to the directory of files. The run's thread alone calls this.
  void Post(std::vector<std::shared_ptr<PendingRead>> files);

 private:
  void Work();
  // Spins a short while for a post after the seen-th; true when one came.
  bool AwaitPost(uint64_t seen) const;

  const Look look_;
  std::atomic<uint64_t> posts_{0};
  std::mutex mutex_;
  std::condition_variable wake_;
  // Guarded by mutex_:
  std::vector<std::shared_ptr<PendingRead>> posted_;
  bool sleeping_ = false;
  bool stopping_ = false;
  // Last, so that the thread starts when everything else is made and ends before it goes.
  WorkerThreads thread_;
};
