#pragma once

#include <cstdint>

/// Milliseconds of a monotonic clock, wrapping at 2^32 (about 49.7 days).
uint32_t GetTickCount();

/// A calendar date and wall-clock time in the local time zone.
struct LocalDateTime {
  int year;    ///< Full year, such as 2024.
  int month;   ///< 1 to 12.
  int day;     ///< 1 to 31.
  int hour;    ///< 0 to 23.
  int minute;  ///< 0 to 59.
  int second;  ///< 0 to 59 (60 only in a leap second).
};

/// The current local date and time.
LocalDateTime GetLocalTime();

/// Converts seconds since 1970-01-01 00:00:00 UTC to local time; false when out of range.
bool LocalDateTimeFromUnix(int64_t unixSeconds, LocalDateTime* result);

/// Replaces the clock behind GetTickCount (for tests); nullptr restores the real clock.
void SetTickCountSource(uint32_t (*source)());

/// Replaces the clock behind GetLocalTime (for tests); nullptr restores the real clock.
void SetLocalTimeSource(LocalDateTime (*source)());
