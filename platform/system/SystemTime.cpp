/*
 * Supplies tick count and local time through replaceable sources. Each getter calls the installed
 * function, or the real clock when the pointer is null. The calendar conversion is shared with
 * callers that bring their own timestamp.
 */
#include "platform/system/SystemTime.h"

#include <time.h>

#include <atomic>

namespace {

uint32_t RealTickCount() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  uint64_t milliseconds = static_cast<uint64_t>(now.tv_sec) * 1000u +
                          static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  // Keeps the low 32 bits, so 4294967297 ms becomes 1.
  return static_cast<uint32_t>(milliseconds);
}

LocalDateTime RealLocalTime() {
  LocalDateTime result{};
  // If the conversion fails, the result stays all zeros, month and day included.
  LocalDateTimeFromUnix(static_cast<int64_t>(time(nullptr)), &result);
  return result;
}

std::atomic<uint32_t (*)()> tickCountSource{nullptr};
std::atomic<LocalDateTime (*)()> localTimeSource{nullptr};

}  // namespace

uint32_t GetTickCount() {
  // Loaded once into a local, so a source reset by another thread between the test and the call
  // cannot cause a null call.
  uint32_t (*source)() = tickCountSource.load(std::memory_order_relaxed);
  return source != nullptr ? source() : RealTickCount();
}

LocalDateTime GetLocalTime() {
  LocalDateTime (*source)() = localTimeSource.load(std::memory_order_relaxed);
  return source != nullptr ? source() : RealLocalTime();
}

bool LocalDateTimeFromUnix(int64_t unixSeconds, LocalDateTime* result) {
  time_t seconds = static_cast<time_t>(unixSeconds);
  // Where time_t is narrower than 64 bits, a value that does not survive the round trip is
  // refused.
  if (static_cast<int64_t>(seconds) != unixSeconds) return false;
  tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return false;
  result->year = local.tm_year + 1900;
  result->month = local.tm_mon + 1;
  result->day = local.tm_mday;
  result->hour = local.tm_hour;
  result->minute = local.tm_min;
  result->second = local.tm_sec;
  return true;
}

void SetTickCountSource(uint32_t (*source)()) { tickCountSource.store(source); }

void SetLocalTimeSource(LocalDateTime (*source)()) { localTimeSource.store(source); }
