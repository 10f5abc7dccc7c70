#include "engine/SecondLookThread.h"

#include <chrono>
#include <iterator>

namespace {
// About the time the run takes for a few small directories: longer gaps mean the run is waiting
// for something else, and the thread may as well sleep.
constexpr auto kSpin = std::chrono::microseconds(50);
}  // namespace

SecondLookThread::SecondLookThread(Look look) : look_(std::move(look)) {
  thread_.Start([this] { Work(); });
}

SecondLookThread::~SecondLookThread() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.JoinAll();
}

void SecondLookThread::Post(std::vector<std::shared_ptr<PendingRead>> files) {
  if (!Running() || files.empty()) return;
  bool wake = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (posted_.empty()) {
      posted_.swap(files);
    } else {
      posted_.insert(posted_.end(), std::make_move_iterator(files.begin()), std::make_move_iterator(files.end()));
    }
    posts_.fetch_add(1, std::memory_order_release);
    wake = sleeping_;
  }
  if (wake) wake_.notify_one();
}

bool SecondLookThread::AwaitPost(uint64_t seen) const {
  const auto until = std::chrono::steady_clock::now() + kSpin;
  for (;;) {
    for (int k = 0; k < 64; ++k) {
      if (posts_.load(std::memory_order_acquire) != seen) return true;
    }
    if (std::chrono::steady_clock::now() >= until) return false;
  }
}

void SecondLookThread::Work() {
  std::vector<std::shared_ptr<PendingRead>> taken;
  uint64_t seen = 0;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (posted_.empty() && !stopping_) {
      lock.unlock();
      AwaitPost(seen);
      lock.lock();
      while (posted_.empty() && !stopping_) {
        sleeping_ = true;
        wake_.wait(lock);
        sleeping_ = false;
      }
    }
    if (stopping_) return;
    taken.swap(posted_);
    seen = posts_.load(std::memory_order_relaxed);
    lock.unlock();
    for (const std::shared_ptr<PendingRead>& file : taken) look_(file);
    // The run may be done with them already: they are let go here, descriptors and all.
    taken.clear();
    lock.lock();
  }
}
