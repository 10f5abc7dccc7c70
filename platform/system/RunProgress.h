#pragma once

#include <cstdint>

/// Files and bytes the running check has done so far.
struct RunProgressCounts {
  bool started = false;  ///< a run has begun in this process
  uint64_t files = 0;  ///< files whose checksum is complete
  uint64_t bytes = 0;  ///< bytes read for checksums, those of the file being read included
};

/// Sets the progress of the run to zero and marks it begun; the run calls it as it begins.
void ResetRunProgress();
/// Counts bytes just read for a checksum. Safe from any thread.
void AddRunProgressBytes(uint64_t bytes);
/// Counts one file whose checksum is complete. Safe from any thread.
void AddRunProgressFile();
/// The progress so far, for a progress display.
RunProgressCounts CurrentRunProgress();
