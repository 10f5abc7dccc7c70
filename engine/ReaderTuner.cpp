#include "engine/ReaderTuner.h"

#include <algorithm>

namespace {

// A file costs about as much as reading this many bytes: many small files with few bytes are as
// much work as a few big ones.
constexpr double kBytesPerFile = 64.0 * 1024;
// Changes smaller than this are noise, not a trend.
constexpr double kSignificantChange = 0.05;
constexpr double kStep = 1.5;

}  // namespace

ReaderTuner::ReaderTuner(unsigned processors, unsigned limit, bool rotational)
    : processors_(std::max(1u, processors)), limit_(std::max(1u, limit)) {
  // A spinning disk seeks between files read at once; solid state wants a deep queue.
  deviceStart_ = Clamp(rotational ? 4.0 : 4.0 * processors_);
  readers_ = Clamp(processors_);
}

unsigned ReaderTuner::Clamp(double readers) const {
  const double clamped = std::min<double>(limit_, std::max(1.0, readers));
  return static_cast<unsigned>(clamped + 0.5);
}

unsigned ReaderTuner::Sample(uint64_t bytes, uint64_t files, double seconds, bool fromDevice) {
  if (seconds <= 0) return readers_;
  if (!fromDevice) {
    // Cached data: one reader per processor does it all; more only wait for the processors.
    onDevice_ = false;
    lastRate_ = 0;
    direction_ = 1;
    readers_ = Clamp(processors_);
    return readers_;
  }
  const double rate = (static_cast<double>(bytes) + kBytesPerFile * static_cast<double>(files)) / seconds;
  if (!onDevice_) {
    // The first interval on the device starts from what the device says of itself.
    onDevice_ = true;
    lastRate_ = 0;
    direction_ = 1;
    readers_ = std::max(readers_, deviceStart_);
    return readers_;
  }
  if (lastRate_ > 0 && rate < lastRate_ * (1 - kSignificantChange)) {
    direction_ = -direction_;  // the last step made it worse: go back
  } else if (lastRate_ > 0 && rate < lastRate_ * (1 + kSignificantChange) && direction_ < 0) {
    lastRate_ = std::max(lastRate_, rate);
    return readers_;  // flat on the way down: stay
  }
  // Flat on the way up goes on up: a deep queue costs little where it does not help, and a
  // device that gains a few per cent at each step (many virtual disks) is only found so.
  lastRate_ = rate;
  const unsigned next = Clamp(direction_ > 0 ? readers_ * kStep : readers_ / kStep);
  if (next == readers_) direction_ = -direction_;
  readers_ = next;
  return readers_;
}
