#pragma once

#include "engine/ComputeChecksum.h"
#include "platform/files/WholeFileReader.h"

class Reporter;

/// The checksum of the file of a drive-form path, found as the program finds an existing name
/// and read as the run reads an open file: what a run now would give for that file.
inline ChecksumResult ComputeChecksum(const char* filePath, bool crcEnabled, unsigned char* readBuffer,
                                      Reporter* reporter = nullptr) {
  WholeFileReader file;
  if (!file.Open(filePath)) return ChecksumResult();
  return ComputeChecksumOfOpenFile(file, crcEnabled, readBuffer, reporter);
}
