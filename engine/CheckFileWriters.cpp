#include "engine/CheckFileWriters.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <utility>

#include "platform/system/SystemTime.h"

namespace {
// Bytes of check files handed over and not yet taken by a writer, at most; a larger one is taken
// when nothing else waits.
constexpr size_t kQueuedBytes = size_t{32} << 20;
// A writer with nothing to do is woken only when this many check files wait for it: a wake-up
// costs the run's thread about what handing over a few dozen does.
constexpr size_t kJobsAWake = 64;
// Threads that put batches in place, each a batch at a time: a batch waits for the disk twice,
// while the next one is put in place beside it.
constexpr unsigned kCommitters = 2;
}  // namespace

CheckFileWriters::CheckFileWriters(unsigned threads) : limit_(WaitingCheckFilesLimit()) {
  // A share of what may be held open is put in place at once by each committer, while the
  // writers go on with the rest. Within a batch, check files are put in place in the order they
  // were handed over.
  commitSize_ = std::max<size_t>(1, limit_ / (kCommitters + 1));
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

void CheckFileWriters::Write(Directory directory, std::string name, std::string path, std::string bytes,
                             const NewPathCounts& counts) {
  Job job;
  job.directory = std::move(directory);
  job.name = std::move(name);
  job.path = std::move(path);
  job.bytes = std::move(bytes);
  job.counts = counts;
  Hand(std::move(job));
}

void CheckFileWriters::PutInPlace(PreparedReplacement prepared, std::string path, const NewPathCounts& counts) {
  Job job;
  job.path = std::move(path);
  job.prepared = std::move(prepared);
  job.written = true;
  job.counts = counts;
  Hand(std::move(job));
}

void CheckFileWriters::Hand(Job job) {
  std::unique_lock<std::mutex> lock(mutex_);
  const auto room = [this] { return handed_ < limit_ && (queuedBytes_ < kQueuedBytes || queue_.empty()); };
  if (!room()) {
    // What is held open waiting to be put in place is put in place now, to make room.
    urgent_ = handed_ >= limit_;
    runWaiting_ = true;
    work_.notify_all();
    commit_.notify_all();
    done_.wait(lock, room);
    runWaiting_ = false;
    urgent_ = false;
  }
  ++handed_;
  job.order = handedEver_++;
  queuedBytes_ += job.bytes.size();
  ++pending_[job.path];
  queue_.push_back(std::move(job));
  const bool wake = idle_ > 0 && (queue_.size() >= kJobsAWake || queuedBytes_ >= kQueuedBytes / 4);
  lock.unlock();
  if (wake) work_.notify_one();
}

bool CheckFileWriters::WaitFor(const std::string& path) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (pending_.count(path) == 0) return false;
  urgent_ = true;
  runWaiting_ = true;
  work_.notify_all();
  commit_.notify_all();
  done_.wait(lock, [&] { return pending_.count(path) == 0; });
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
  {
    std::lock_guard<std::mutex> lock(mutex_);
    finishing_ = true;
  }
  work_.notify_all();
  commit_.notify_all();
  threads_.JoinAll();
  running_ = false;
}

bool CheckFileWriters::Prepare(Job& job, CheckFileFailure* failure) {
  if (job.written) return true;
  ReplacementFile file;
  // A file that cannot be made or written is removed with the ReplacementFile.
  if (!BeginCheckFileIn(file, job.directory, job.name) || !file.File().WriteRaw(job.bytes.data(), job.bytes.size()) ||
      !file.Prepare(&job.prepared)) {
    *failure = {job.path, job.counts};
    return false;
  }
  return true;
}

void CheckFileWriters::Done(const std::string& path) {
  const auto found = pending_.find(path);
  if (found != pending_.end() && --found->second == 0) pending_.erase(found);
  --handed_;
}

bool CheckFileWriters::CommitDue() const {
  return written_.Size() > 0 && (urgent_ || writing_ == 0 || written_.Due(commitSize_));
}

void CheckFileWriters::Write() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (queue_.empty()) {
      if (finishing_) break;
      ++idle_;
      work_.wait(lock);
      --idle_;
      continue;
    }
    CheckFileFailure failure;
    bool written = false;
    {
      Job job = std::move(queue_.front());
      queue_.pop_front();
      queuedBytes_ -= job.bytes.size();
      lock.unlock();
      written = Prepare(job, &failure);
      lock.lock();
      if (written) written_.Add(std::move(job.prepared), std::move(job.path), job.counts, job.order);
      // Anything else of the job (its directory, its bytes) goes when the block ends.
      if (!written) {
        failures_.push_back(std::move(failure));
        failuresWaiting_.store(true, std::memory_order_release);
        Done(job.path);
      }
      lock.unlock();
    }
    lock.lock();
    if (idleCommitters_ > 0 && CommitDue()) commit_.notify_one();
    // The queue is shorter, or a path is done.
    if (runWaiting_) done_.notify_all();
  }
  --writing_;
  if (writing_ == 0) commit_.notify_all();
}

void CheckFileWriters::Commit() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (CommitDue()) {
      WaitingCheckFiles taken = std::exchange(written_, WaitingCheckFiles{});
      const std::vector<std::string> paths = taken.Paths();
      lock.unlock();
      std::vector<CheckFileFailure> failures = taken.Commit();
      lock.lock();
      if (!failures.empty()) {
        failures_.insert(failures_.end(), std::make_move_iterator(failures.begin()),
                         std::make_move_iterator(failures.end()));
        failuresWaiting_.store(true, std::memory_order_release);
      }
      for (const std::string& done : paths) Done(done);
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
