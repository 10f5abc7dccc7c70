#include "engine/ReleaseLater.h"

namespace {
// Objects handed over at once: a wake-up of the thread costs about what freeing a few does.
constexpr size_t kBatch = 256;
}  // namespace

ReleaseLater::ReleaseLater() {
  batch_.reserve(kBatch);
  thread_.Start([this] { Release(); });
}

ReleaseLater::~ReleaseLater() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  work_.notify_one();
  thread_.JoinAll();
  batch_.clear();
  handed_.clear();
}

void ReleaseLater::Add(std::shared_ptr<const void> object) {
  if (!object) return;
  if (thread_.Count() == 0) return;  // let go here, now
  batch_.push_back(std::move(object));
  if (batch_.size() < kBatch) return;
  bool wake = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The thread lags behind: this batch joins the one it has not taken yet.
    if (handed_.empty()) {
      handed_.swap(batch_);
    } else {
      handed_.insert(handed_.end(), std::make_move_iterator(batch_.begin()), std::make_move_iterator(batch_.end()));
      batch_.clear();
    }
    wake = waiting_;
  }
  if (wake) work_.notify_one();
  batch_.reserve(kBatch);
}

void ReleaseLater::Release() {
  std::vector<std::shared_ptr<const void>> taken;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    waiting_ = true;
    work_.wait(lock, [this] { return stopping_ || !handed_.empty(); });
    waiting_ = false;
    taken.swap(handed_);
    const bool stopping = stopping_;
    lock.unlock();
    taken.clear();
    if (stopping) return;
    lock.lock();
  }
}
