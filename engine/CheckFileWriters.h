#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/CheckFile.h"
#include "platform/files/AtomicReplace.h"
#include "platform/system/WorkerThreads.h"

/// Check files written and put in place on threads of their own: the run's thread hands over
/// each directory's new check file, complete in memory (or already written), and goes on. The
/// writers create each in its directory, write it and put it in place in batches (see
/// WaitingCheckFiles): nothing is renamed before its data is on the disk, and a file that cannot
/// be put in place leaves the old version as it was. What failed is given back to the run's
/// thread, which tells it; the writers tell nothing. Memory and descriptors stay bounded: the
/// run's thread waits while too much is handed over.
class CheckFileWriters {
 public:
  /// Starts up to threads writers; with none started, Running() is false and nothing may be
  /// handed over.
  explicit CheckFileWriters(unsigned threads);
  /// Puts in place everything handed over (see Finish); failures not taken are dropped.
  ~CheckFileWriters();
  CheckFileWriters(const CheckFileWriters&) = delete;
  CheckFileWriters& operator=(const CheckFileWriters&) = delete;

  /// Whether any writer runs.
  bool Running() const { return running_; }
  /// Memory for the next check file's bytes: that of one already written, when there is one.
  std::string SpareBytes();
  /// Hands over the new version of the check file of path in directory, its bytes as they go on
  /// the disk, under name (empty: the name CheckFileNameIn finds there); counts is what a new
  /// path counted (counters null otherwise). Waits while too much is handed over.
  void Write(Directory directory, std::string name, std::string path, std::string bytes, const NewPathCounts& counts);
  /// The same with the records packed by PackCheckFileRecords instead of the bytes: the writer
  /// makes the bytes.
  void WriteRecords(Directory directory, std::string name, std::string path, std::string packed,
                    const NewPathCounts& counts);
  /// Hands over the new version of the check file of path, already written and prepared.
  void PutInPlace(PreparedReplacement prepared, std::string path, const NewPathCounts& counts);
  /// When a check file of path was handed over and is not yet in place (or failed), waits until
  /// it is, so that a directory checked twice in one run reads its newest data; returns whether
  /// it waited.
  bool WaitFor(const std::string& path);
  /// The failures since the last call, in the order they happened.
  std::vector<CheckFileFailure> TakeFailures();
  /// Writes and puts in place everything handed over and ends the writers.
  void Finish();

 private:
  struct Job {
    Directory directory;
    std::string name;
    std::string path;
    std::string bytes;
    bool packed = false;           // bytes holds the packed records, not the file's bytes
    PreparedReplacement prepared;  // what was written, when written is set
    bool written = false;
    NewPathCounts counts;
    uint64_t order = 0;  // handed over as the order-th
    size_t pathHash = 0;
  };

  // The run's thread: hands over the check file of path, its bytes or its packed records.
  void HandOver(Directory directory, std::string name, std::string path, std::string bytes, bool packed,
                const NewPathCounts& counts);
  // The run's thread: keeps job with the others not yet handed over, and hands them over together
  // when enough are kept or the first has waited long enough.
  void Keep(Job job);
  // The run's thread: hands over the jobs kept; waits while too much is handed over.
  void HandKept();
  // A writer: makes and writes the check files handed over.
  void Write();
  // A committer: puts what the writers wrote in place, a batch at a time.
  void Commit();
  // Writes job (made into formatted first when its records are packed); false, with failure
  // given, when it could not be written.
  static bool Prepare(Job& job, std::string& formatted, CheckFileFailure* failure);
  // With mutex_ held: the job of order is done.
  void Done(uint64_t order);
  // With mutex_ held: whether a committer is to put what is written in place now.
  bool CommitDue() const;

  size_t limit_;       // jobs handed over and not done, at most
  size_t commitSize_;  // written check files put in place together, at most
  size_t keepSize_;    // jobs kept by the run's thread before they are handed over, at most
  // The run's thread only:
  std::vector<Job> kept_;
  uint32_t keptSinceTick_ = 0;  // when the first job kept came
  uint64_t nextOrder_ = 0;
  // The order of the last job handed over for each path (by the hash of its name), while it may
  // not be done: a lookup without the lock for every path the run reaches.
  std::unordered_map<size_t, uint64_t> lastOrderOf_;
  std::vector<std::string> spareBytes_;
  std::mutex mutex_;
  std::condition_variable work_;    // a job for the writers, or the end
  std::condition_variable commit_;  // a batch for the committers
  std::condition_variable done_;    // room, or a job done
  // Guarded by mutex_:
  std::deque<Job> queue_;
  size_t handed_ = 0;        // jobs handed over and not done
  size_t queuedBytes_ = 0;   // bytes of the jobs not yet taken
  std::vector<char> doneRing_;  // by order modulo its size: done, while doneBelow_ has not passed it
  std::vector<std::string> returnedBytes_;  // memory of bytes written, for the run's thread
  WaitingCheckFiles written_;  // written, waiting for a committer
  std::vector<CheckFileFailure> failures_;
  unsigned idle_ = 0;        // writers waiting for work
  unsigned writing_ = 0;     // writers that have not ended
  unsigned idleCommitters_ = 0;  // committers waiting for a batch
  bool urgent_ = false;      // the run's thread waits: what is written is put in place at once
  bool runWaiting_ = false;  // the run's thread waits for room or a job
  bool finishing_ = false;
  bool running_ = false;
  std::atomic<uint64_t> doneBelow_{0};  // every job of a lower order is done (written under mutex_)
  std::atomic<bool> failuresWaiting_{false};  // failures_ has any
  // Last, so that the threads start when everything else is made and end before it goes.
  WorkerThreads threads_;
};

