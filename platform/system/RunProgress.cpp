#include "platform/system/RunProgress.h"

#include <atomic>

namespace {
// Only a display reads these, so no ordering with other memory is needed. Each has a cache line
// of its own: the readers add bytes all the time, the run's thread counts files.
alignas(64) std::atomic<uint64_t> filesDone{0};
alignas(64) std::atomic<uint64_t> bytesDone{0};
std::atomic<bool> runStarted{false};
}  // namespace

void ResetRunProgress() {
  filesDone.store(0, std::memory_order_relaxed);
  bytesDone.store(0, std::memory_order_relaxed);
  runStarted.store(true, std::memory_order_relaxed);
}

void AddRunProgressBytes(uint64_t bytes) { bytesDone.fetch_add(bytes, std::memory_order_relaxed); }

void AddRunProgressFile() { filesDone.fetch_add(1, std::memory_order_relaxed); }

// The three loads are separate, so counts taken during a run may belong to slightly different
// moments.
RunProgressCounts CurrentRunProgress() {
  return RunProgressCounts{runStarted.load(std::memory_order_relaxed),
                           filesDone.load(std::memory_order_relaxed),
                           bytesDone.load(std::memory_order_relaxed)};
}
