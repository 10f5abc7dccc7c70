#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>

/// The progress of a run as the status lines show it: files and bytes done and, when known, the
/// current rate, such as "[1234 files, 5.6 GB, 120.3 MB/s]". A negative rate is left out.
std::string ProgressText(uint64_t files, uint64_t bytes, double bytesPerSecond);

/// A byte count in decimal units: "532 B", "12.3 kB", "5.6 GB", "120 TB".
std::string ByteCountText(double bytes);

/// The reading rate over the last few seconds, from the byte counts shown so far.
class ProgressRate {
 public:
  /// Takes the count of bytes at now (one sample every so often is enough, however often it is
  /// called) and answers the bytes a second over the last five seconds, or -1 while less than
  /// half a second has been measured.
  double Sample(std::chrono::steady_clock::time_point now, uint64_t bytes);

 private:
  struct Point {
    std::chrono::steady_clock::time_point when;
    uint64_t bytes;
  };
  std::deque<Point> points_;
};
