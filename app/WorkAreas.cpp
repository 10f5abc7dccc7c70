/*
 * Allocates and frees the read buffer and the file table as a pair.
 */
#include "app/WorkAreas.h"

#include <new>

#include "engine/FileTable.h"

bool AllocateWorkAreas(ProcessValues& process) {
  // With nothrow, a failed allocation gives null to test instead of an exception.
  process.ReadBuffer = new (std::nothrow) unsigned char[kReadBufferSize];
  if (process.ReadBuffer == nullptr) return false;
  process.fileTable = AllocateFileTable();
  if (process.fileTable == nullptr) {
    delete[] process.ReadBuffer;
    process.ReadBuffer = nullptr;
    return false;
  }
  return true;
}

void FreeWorkAreas(ProcessValues& process) {
  FreeFileTable(process.fileTable);
  process.fileTable = nullptr;
  delete[] process.ReadBuffer;
  process.ReadBuffer = nullptr;
}
