#pragma once

// Shared pieces of the checksum and directory benchmarks: a scratch directory that becomes
// drive c:, the process values a run has, and the reference kernels the program is measured
// against.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/MainDialogState.h"

/// A scratch directory below $KORVELIN_BENCH_DIR (default: the system's temporary directory),
/// installed as drive c:; removed with its contents at the end.
class BenchDirectory {
 public:
  explicit BenchDirectory(const char* tag);
  ~BenchDirectory();
  const std::string& Real() const { return real_; }

 private:
  std::string real_;
};

/// The main dialog state and process values of a run in EveryPath mode, with the dialog made
/// headless from the real template so that any Errors entry lands in a real list.
class BenchRun {
 public:
  BenchRun();
  ~BenchRun();
  MainDialogState& State() { return state_; }
  unsigned char* ReadBuffer() { return process_.ReadBuffer; }

 private:
  struct Parts;
  Parts* parts_;
  ProcessValues process_;
  MainDialogState state_;
};

/// The reference byte sum: psadbw over 16 bytes at a time, with a plain tail.
uint32_t ReferenceByteSum(uint32_t sum, const unsigned char* data, size_t length);

/// Keeps a value alive so that the compiler cannot drop the work that made it.
void KeepValue(uint64_t value);

/// Pins the process to one processor, so that the ratios compare single-core throughput.
void PinToOneProcessor();
