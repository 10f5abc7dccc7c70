#pragma once

#include <cstdint>

#include "platform/files/FileVersion.h"

/// How far ComputeChecksum got with a file.
enum class ChecksumStatus {
  Complete,    ///< read to its end
  CannotOpen,  ///< the file could not be opened
  ReadFailed,  ///< a read failed part-way
  Abandoned,   ///< left part-way because a signal stopped the run
  Vanished,    ///< no file of the name was there any more when it was opened
  Unsteady,    ///< the file changed while it was read, every time it was read
};

/// The result of ComputeChecksum; the sums are only meaningful when the status is Complete.
struct ChecksumResult {
  uint32_t checksum = 0;  ///< sum of the bytes modulo 2^32
  uint32_t crc = 0;       ///< CRC-32, or 0 when the CRC is not enabled
  ChecksumStatus status = ChecksumStatus::CannotOpen;
  bool uncached = false;  ///< the file's data had to come from the disk
  bool steady = false;    ///< the file showed no change from its opening to its end
  /// The file as it was read (Complete only): its status at the opening, unchanged to the end of
  /// the read. Its size, date and time are the ones that go with the sums.
  FileVersion version;
};
