#include "engine/CheckFileWriters.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <utility>

#include "engine/PackedRecords.h"
#include "platform/system/SystemTime.h"

namespace {
// Bytes of check files handed over and not yet taken by a writer, at most; a larger one is taken
// when nothing else waits.
constexpr size_t kQueuedBytes = size_t{32} << 20;
// Check files the run's thread keeps before it hands them over together, at most: handing over
// takes the lock the writers and committers take, and may wake one of them; once for many
// directories, that costs the run's thread little.
constexpr size_t kMostJobsKept = 64;
// A check file kept this long is handed over with the next one (or the next path), so that a
// slow run does not hold back what it made.
constexpr uint32_t kKeptMilliseconds = 50;
// Check files a writer takes at once.
constexpr size_t kJobsTaken = 8;
// Memory of written check files kept for the next ones, at most (a buffer of more is freed).
constexpr size_t kMostSpareBytes = size_t{16} << 10;
// Threads that put batches in place, each a batch at a time: a batch waits for the disk twice,
// while the next ones are put in place beside it. A first run writing 100,000 check files took
// 0.92 of its time with three instead of two, and 0.92 of that with four; six gained nothing more.
constexpr unsigned kCommitters = 4;

// The order looked up for a path whose check file the run's thread still keeps.
constexpr uint64_t kNotHandedOverYet = UINT64_MAX;

size_t HashOfPath(const std::string& path) { return std::hash<std::string>{}(path); }
}  // namespace

CheckFileWriters::CheckFileWriters(unsigned threads) : limit_(WaitingCheckFilesLimit()) {
  // A share of what may be held open is put in place at once by each committer, while the
  // writers go on with the rest: a third of it, divided among the committers. A smaller batch
  // begins its syncs sooner, so that the run does not wait for room while a large one is on its
  // way to the disk (with two committers, batches of a third made a first run writing 100,000
  // check files take 1.14 times as long as batches of a sixth; a twelfth took as long as a
  // sixth). Within a batch, check files are put in place in the order they were handed over.
  commitSize_ = std::max<size_t>(1, limit_ / (3 * kCommitters));
  keepSize_ = std::clamp<size_t>(limit_ / 16, 1, kMostJobsKept);
  // Orders handed over and not yet passed by doneBelow_ stay within the ring: room for the jobs
  // in flight and for those done out of order ahead of a slow one.
  size_t ring = 1;
  while (ring < 4 * limit_) ring <<= 1;
  doneRing_.assign(ring, 0);
  threads = std::max(1u, threads);
  writing_ = threads;
  // The committers first: without one nothing written would be put in place.
  unsigned committers = 0;
  while (committers < kCommitters && threads_.Start([this] { Commit(); })) ++committers;
  if (committers == 0) return;
  unsigned started = 0;
  while (started < threads && threads_.Start([this] { Write(); })) ++started;
  running_ = started > 0;
  if (started == threads) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    writing_ -= threads - started;
  }
  commit_.notify_all();
  if (!running_) threads_.JoinAll();
}

CheckFileWriters::~CheckFileWriters() { Finish(); }

std::string CheckFileWriters::SpareBytes() {
  if (spareBytes_.empty()) return std::string();
  std::string bytes = std::move(spareBytes_.back());
  spareBytes_.pop_back();
  return bytes;
}

void CheckFileWriters::Write(Directory directory, std::string name, std::string path, std::string bytes,
                             const NewPathCounts& counts) {
  HandOver(std::move(directory), std::move(name), std::move(path), std::move(bytes), false, counts);
}

void CheckFileWriters::WriteRecords(Directory directory, std::string name, std::string path, std::string packed,
                                    const NewPathCounts& counts) {
  HandOver(std::move(directory), std::move(name), std::move(path), std::move(packed), true, counts);
}

void CheckFileWriters::HandOver(Directory directory, std::string name, std::string path, std::string bytes,
                                bool packed, const NewPathCounts& counts) {
  Job job;
  job.directory = std::move(directory);
  job.name = std::move(name);
  job.path = std::move(path);
  job.bytes = std::move(bytes);
  job.packed = packed;
  job.counts = counts;
  Keep(std::move(job));
}

void CheckFileWriters::PutInPlace(PreparedReplacement prepared, std::string path, const NewPathCounts& counts) {
  Job job;
  job.path = std::move(path);
  job.prepared = std::move(prepared);
  job.written = true;
  job.counts = counts;
  Keep(std::move(job));
}

void CheckFileWriters::Keep(Job job) {
  job.pathHash = HashOfPath(job.path);
  const uint32_t now = GetTickCount();
  if (kept_.empty()) keptSinceTick_ = now;
  // A file already written holds its temporary open: it goes at once.
  const bool written = job.written;
  lastOrderOf_[job.pathHash] = kNotHandedOverYet;
  kept_.push_back(std::move(job));
  if (written || kept_.size() >= keepSize_ || now - keptSinceTick_ >= kKeptMilliseconds) HandKept();
}

void CheckFileWriters::HandKept() {
  if (kept_.empty()) return;
  bool wake = false;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto orderFits = [this] { return nextOrder_ - doneBelow_.load(std::memory_order_relaxed) < doneRing_.size(); };
    const auto room = [&] {
      return handed_ < limit_ && (queuedBytes_ < kQueuedBytes || queue_.empty()) && orderFits();
    };
    for (Job& job : kept_) {
      if (!room()) {
        // What is held open waiting to be put in place is put in place now, to make room.
        urgent_ = handed_ >= limit_ || !orderFits();
        runWaiting_ = true;
        work_.notify_all();
        commit_.notify_all();
        done_.wait(lock, room);
        runWaiting_ = false;
        urgent_ = false;
      }
      ++handed_;
      job.order = nextOrder_++;
      lastOrderOf_[job.pathHash] = job.order;
      queuedBytes_ += job.bytes.size();
      queue_.push_back(std::move(job));
    }
    if (spareBytes_.empty()) spareBytes_.swap(returnedBytes_);
    wake = idle_ > 0;
  }
  kept_.clear();
  // One writer is woken; it wakes another while there is more to take.
  if (wake) work_.notify_one();
  // What is done is forgotten, so that the lookup stays as small as what is in flight.
  if (lastOrderOf_.size() > 2 * doneRing_.size()) {
    const uint64_t doneBelow = doneBelow_.load(std::memory_order_acquire);
    std::erase_if(lastOrderOf_, [&](const auto& entry) { return entry.second < doneBelow; });
  }
}

bool CheckFileWriters::WaitFor(const std::string& path) {
  const size_t hash = HashOfPath(path);
  auto found = lastOrderOf_.find(hash);
  const bool kept = found != lastOrderOf_.end() && found->second == kNotHandedOverYet;
  if (kept || (!kept_.empty() && GetTickCount() - keptSinceTick_ >= kKeptMilliseconds)) {
    HandKept();
    found = lastOrderOf_.find(hash);
  }
  if (found == lastOrderOf_.end()) return false;
  const uint64_t order = found->second;
  lastOrderOf_.erase(found);
  if (order < doneBelow_.load(std::memory_order_acquire)) return false;
  // Another path of the same hash, or a job before it not done yet, is waited for too: rare, and
  // only a wait.
  std::unique_lock<std::mutex> lock(mutex_);
  urgent_ = true;
  runWaiting_ = true;
  work_.notify_all();
  commit_.notify_all();
  done_.wait(lock, [&] { return doneBelow_.load(std::memory_order_relaxed) > order; });
  runWaiting_ = false;
  urgent_ = false;
  return true;
}

std::vector<CheckFileFailure> CheckFileWriters::TakeFailures() {
  std::vector<CheckFileFailure> failures;
  if (!failuresWaiting_.load(std::memory_order_acquire)) return failures;
  std::lock_guard<std::mutex> lock(mutex_);
  failures.swap(failures_);
  failuresWaiting_.store(false, std::memory_order_relaxed);
  return failures;
}

void CheckFileWriters::Finish() {
  HandKept();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    finishing_ = true;
  }
  work_.notify_all();
  commit_.notify_all();
  threads_.JoinAll();
  running_ = false;
}

bool CheckFileWriters::Prepare(Job& job, std::string& formatted, CheckFileFailure* failure) {
  if (job.written) return true;
  if (job.packed && !CheckFileBytesFromPacked(job.bytes, formatted)) {
    *failure = {job.path, job.counts};
    return false;
  }
  const std::string& bytes = job.packed ? formatted : job.bytes;
  ReplacementFile file;
  // A file that cannot be made or written is removed with the ReplacementFile.
  if (!BeginCheckFileIn(file, job.directory, job.name) || !file.File().WriteRaw(bytes.data(), bytes.size()) ||
      !file.Prepare(&job.prepared)) {
    *failure = {job.path, job.counts};
    return false;
  }
  return true;
}

void CheckFileWriters::Done(uint64_t order) {
  --handed_;
  const size_t mask = doneRing_.size() - 1;
  doneRing_[order & mask] = 1;
  uint64_t below = doneBelow_.load(std::memory_order_relaxed);
  while (doneRing_[below & mask] != 0) {
    doneRing_[below & mask] = 0;
    ++below;
  }
  doneBelow_.store(below, std::memory_order_release);
}

bool CheckFileWriters::CommitDue() const {
  return written_.Size() > 0 && (urgent_ || writing_ == 0 || written_.Due(commitSize_));
}

void CheckFileWriters::Write() {
  std::vector<Job> taken;
  std::vector<CheckFileFailure> failed;
  // The bytes of packed records, made here for one check file after another.
  std::string formatted;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (queue_.empty()) {
      if (finishing_) break;
      ++idle_;
      work_.wait(lock);
      --idle_;
      continue;
    }
    while (!queue_.empty() && taken.size() < kJobsTaken) {
      queuedBytes_ -= queue_.front().bytes.size();
      taken.push_back(std::move(queue_.front()));
      queue_.pop_front();
    }
    const bool wakeAnother = idle_ > 0 && !queue_.empty();
    lock.unlock();
    if (wakeAnother) work_.notify_one();
    for (Job& job : taken) {
      CheckFileFailure failure;
      if (Prepare(job, formatted, &failure)) {
        job.written = true;
      } else {
        failed.push_back(std::move(failure));
      }
    }
    lock.lock();
    const bool firstWritten = written_.Size() == 0;
    for (Job& job : taken) {
      if (job.written) {
        written_.Add(std::move(job.prepared), std::move(job.path), job.counts, job.order);
      } else {
        Done(job.order);
      }
      if (job.bytes.capacity() <= kMostSpareBytes && returnedBytes_.size() < 2 * keepSize_) {
        returnedBytes_.push_back(std::move(job.bytes));
      }
    }
    if (!failed.empty()) {
      failures_.insert(failures_.end(), std::make_move_iterator(failed.begin()), std::make_move_iterator(failed.end()));
      failuresWaiting_.store(true, std::memory_order_release);
      failed.clear();
    }
    // A committer sleeping with nothing written is woken to put the batch begun in place when it
    // is due by time, even if nothing else is written meanwhile.
    if (idleCommitters_ > 0 && (CommitDue() || (firstWritten && written_.Size() > 0))) commit_.notify_one();
    // The queue is shorter, or a job is done.
    if (runWaiting_) done_.notify_all();
    lock.unlock();
    // Anything else of the jobs (their directories, their names) goes outside the lock.
    taken.clear();
    lock.lock();
  }
  --writing_;
  if (writing_ == 0) commit_.notify_all();
}

void CheckFileWriters::Commit() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (CommitDue()) {
      WaitingCheckFiles taken = std::exchange(written_, WaitingCheckFiles{});
      const std::vector<uint64_t> orders = taken.Orders();
      lock.unlock();
      std::vector<CheckFileFailure> failures = taken.Commit();
      lock.lock();
      if (!failures.empty()) {
        failures_.insert(failures_.end(), std::make_move_iterator(failures.begin()),
                         std::make_move_iterator(failures.end()));
        failuresWaiting_.store(true, std::memory_order_release);
      }
      for (const uint64_t order : orders) Done(order);
      if (runWaiting_) done_.notify_all();
      continue;
    }
    if (writing_ == 0) return;
    ++idleCommitters_;
    if (written_.Size() == 0) {
      commit_.wait(lock);
    } else {
      // Woken at the latest when what is written is due by time.
      const int32_t left = static_cast<int32_t>(written_.DueTick() - GetTickCount());
      commit_.wait_for(lock, std::chrono::milliseconds(std::max<int32_t>(left, 1)));
    }
    --idleCommitters_;
  }
}
