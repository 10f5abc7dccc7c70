#pragma once

#include <cstdint>

#include "core/ProgramTypes.h"
#include "engine/RecordName.h"
#include "platform/files/DirectoryHandle.h"

/// One file of the directory being checked.
struct FileRecord {
  uint32_t time;      ///< last-write time, local, DOS-packed in the low 16 bits
  uint32_t date;      ///< last-write date, local, DOS-packed in the low 16 bits
  uint32_t size;      ///< low 32 bits of the file's size in bytes
  uint32_t checksum;  ///< sum of the file's bytes modulo 2^32
  uint32_t crc;       ///< CRC-32 of the file's bytes, or a value carried over from the stored data
  uint8_t crcValid;   ///< nonzero when crc is to be written with the record
  RecordName name;  ///< the name with A-Z lower-cased; blanked (empty) when left out
  // The file system distinguishes case, so the file is opened by the name it is listed under.
  RecordName listedName;  ///< the name exactly as the directory lists it
  bool throughLink;     ///< listed as a symbolic link to a regular file
  uint64_t fullSize;    ///< the whole size in bytes, for the statistics (size keeps the low 32 bits)
  /// The last-write time (seconds since the epoch) date and time were packed from; the lowest
  /// value when they were not packed from one.
  int64_t modifiedSeconds = INT64_MIN;
  /// Device and inode the listing showed for a plain file: the file read must be that one.
  FileIdentity listedIdentity;
  /// What the listing's status read showed of a plain file, and whether it proves the file's
  /// state: its last change was more than a step of the file times before the listing. A file
  /// found the same at the end of its read was then that version all along.
  FileVersion listedVersion;
  bool listedVersionProven = false;
  /// Stands for names the listing holds more than once in different case: no file is read for
  /// it, and its stored record, when there is one, is kept as it is.
  bool keptAsStored = false;
};
