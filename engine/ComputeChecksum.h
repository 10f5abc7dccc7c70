#pragma once

#include <cstdint>

/// How far ComputeChecksum got with a file.
enum class ChecksumStatus {
  Complete,    ///< read to its end
  CannotOpen,  ///< the file could not be opened
  ReadFailed,  ///< a read failed part-way
};

/// The result of ComputeChecksum; the sums are only meaningful when the status is Complete.
struct ChecksumResult {
  uint32_t checksum = 0;  ///< sum of the bytes modulo 2^32
  uint32_t crc = 0;       ///< CRC-32, or 0 when the CRC is not enabled
  ChecksumStatus status = ChecksumStatus::CannotOpen;
};

/// Reads a file (a drive-form path) in blocks of kReadBufferSize bytes into readBuffer and sums
/// its bytes, with the CRC-32 as well when crcEnabled; pumps pending window messages once after
/// every block read.
ChecksumResult ComputeChecksum(const char* filePath, int crcEnabled, unsigned char* readBuffer);
