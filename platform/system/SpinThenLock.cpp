#include "platform/system/SpinThenLock.h"

#include "platform/system/ProcessorCount.h"

namespace {
// About 20 to 50 microseconds of tries: longer than the short holds it is for, shorter than a
// wake-up from sleep costs the thread that waits.
constexpr int kTries = 1000;

inline void PauseProcessor() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}
}  // namespace

std::unique_lock<std::mutex> SpinThenLock(std::mutex& mutex) {
  // On a single processor the holder cannot let go while this thread tries.
  static const int tries = UsableProcessorCount() > 1 ? kTries : 0;
  for (int attempt = 0; attempt < tries; ++attempt) {
    if (mutex.try_lock()) return std::unique_lock<std::mutex>(mutex, std::adopt_lock);
    PauseProcessor();
  }
  return std::unique_lock<std::mutex>(mutex);
}
