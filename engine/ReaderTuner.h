#pragma once

#include <cstdint>

/// Chooses how many files are read at once on a file system, from what the device reports and
/// then from what the reads show: data in the cache needs only processors, so the count stays at
/// the processor count while the files come from the cache; files from the device get more
/// readers while that raises the throughput and fewer when it falls.
class ReaderTuner {
 public:
  /// processors is the usable processor count, limit the most readers ever (at least 1);
  /// rotational is the device's own report, a hint only (virtual disks often report it wrongly).
  ReaderTuner(unsigned processors, unsigned limit, bool rotational);

  /// The readers to use now.
  unsigned Readers() const { return readers_; }

  /// Takes one measured interval: bytes and files finished in it, its length, and whether any of
  /// those files had to come from the device. Returns the readers for the next interval.
  unsigned Sample(uint64_t bytes, uint64_t files, double seconds, bool fromDevice);

 private:
  unsigned Clamp(double readers) const;

  unsigned processors_;
  unsigned limit_;
  unsigned deviceStart_;
  unsigned readers_;
  bool onDevice_ = false;
  double lastRate_ = 0;
  int direction_ = 1;
};
