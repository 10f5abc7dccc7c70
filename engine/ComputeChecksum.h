#pragma once

#include <cstdint>
#include <string>

#include "engine/FileRecord.h"
#include "platform/files/WholeFileReader.h"

class Reporter;
class WholeFileReader;

/// How far ComputeChecksum got with a file.
enum class ChecksumStatus {
  Complete,    ///< read to its end
  CannotOpen,  ///< the file could not be opened
  ReadFailed,  ///< a read failed part-way
  Abandoned,   ///< left part-way because a signal stopped the run
};

/// The result of ComputeChecksum; the sums are only meaningful when the status is Complete.
struct ChecksumResult {
  uint32_t checksum = 0;  ///< sum of the bytes modulo 2^32
  uint32_t crc = 0;       ///< CRC-32, or 0 when the CRC is not enabled
  ChecksumStatus status = ChecksumStatus::CannotOpen;
  bool uncached = false;  ///< the file's data had to come from the disk
};

/// Reads a file (a drive-form path) in blocks of kReadBufferSize bytes into readBuffer and sums
/// its bytes, with the CRC-32 as well when crcEnabled. With a reporter, pumps once after every
/// block read and abandons the file when a signal has stopped the run.
ChecksumResult ComputeChecksum(const char* filePath, int crcEnabled, unsigned char* readBuffer,
                               Reporter* reporter = nullptr);

/// ComputeChecksum of a file already open. listedSize, when given, is the size from the
/// directory listing: a short block that brings the count read to it ends the file; otherwise
/// one more read tells the end of the file from a read that failed part-way.
ChecksumResult ComputeChecksumOfOpenFile(WholeFileReader& file, int crcEnabled, unsigned char* readBuffer,
                                         const uint32_t* listedSize, Reporter* reporter);

/// The files of one checked directory: the directory is found once, and each file is opened by
/// the name its listing gave, so that checking many small files costs no lookups.
class DirectoryFiles {
 public:
  /// path is the checked directory in drive form, ending in a backslash.
  explicit DirectoryFiles(const char* path);

  /// ComputeChecksum of the file of slot.
  ChecksumResult Checksum(const FileRecord& slot, int crcEnabled, unsigned char* readBuffer,
                          Reporter* reporter) const;
  /// Opens the file of the slot to be checksummed next and lets the kernel start reading it,
  /// so that on a cold cache the disk works on it while the current file is summed. Only done
  /// while the files read lately were not in the cache: for cached files the hint costs more
  /// than it saves.
  void ReadAhead(const FileRecord& slot) const;

 private:
  bool OpenSlot(WholeFileReader& file, const FileRecord& slot) const;

  std::string drivePath_;
  OpenDirectory directory_;
  mutable WholeFileReader next_;
  mutable std::string nextName_;
};
