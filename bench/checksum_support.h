#pragma once

// Shared pieces of the checksum and directory benchmarks: a scratch directory that becomes
// drive c:, the process values a run has, and the reference kernels the program is measured
// against.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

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

/// A console reporter that also keeps the best time per iteration of every benchmark name.
class BestTimes : public benchmark::ConsoleReporter {
 public:
  BestTimes();
  void ReportRuns(const std::vector<Run>& runs) override;
  /// Seconds per iteration, best of the repetitions, by benchmark name.
  std::map<std::string, double> best;
};

/// The value of a "--flag=value" argument (fallback when there is none), which is taken out of
/// argv so that the benchmark library does not see it.
long FlagValue(int* argc, char** argv, const char* flag, long fallback);
