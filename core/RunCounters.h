#pragma once

#include <cstdint>

/// The counters of one run: zeroed when the run starts, kept up by the path comparison and the
/// run driver, shown by the run statistics.
struct RunCounters {
  uint32_t correct = 0;       ///< matched files with no difference
  uint32_t current = 0;       ///< taken files that are not the engine's own: correct + changed + bad + added
  uint32_t added = 0;         ///< new files of compared paths plus every file of a new path
  uint32_t deleted = 0;       ///< stored records whose file is gone
  uint32_t changed = 0;       ///< files whose date, time or size differ from the stored record
  uint32_t bad = 0;           ///< files with the stored date, time and size but another checksum or CRC
  uint32_t pathsChecked = 0;  ///< passes of the run driver's loop
  long double bytesChecked = 0;  ///< sum of the whole sizes of every file whose checksum was computed
  uint32_t startTick = 0;     ///< millisecond tick count at the start of the run
};
