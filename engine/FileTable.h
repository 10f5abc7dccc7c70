#pragma once

#include <vector>

#include "engine/FileRecord.h"

/// The records of the directory being checked. Records are allocated the first time a directory
/// needs the slot and then reused by every later directory; sorting moves the pointers only.
/// The table grows as far as memory allows, so a directory of any size is read whole.
struct FileTable {
  std::vector<FileRecord*> slots;  ///< one allocated record per slot
  unsigned allocatedCount = 0;     ///< records allocated so far (the size of slots); only grows
};

/// Allocates the table with no records in it; nullptr when memory is short.
FileTable* AllocateFileTable();

/// Frees every allocated record, from the last slot down to the first, and then the table.
void FreeFileTable(FileTable* table);

/// Gives the next slot its record; false when memory is short.
bool AllocateNextRecord(FileTable& table);

/// Frees the records beyond the first kept ones: after a directory of very many files, the run
/// does not hold their memory for the rest of its directories.
void TrimFileTable(FileTable& table, unsigned kept);

/// Replaces the record allocator (for tests; the allocator must use plain new). nullptr
/// restores the default.
void SetRecordAllocator(FileRecord* (*allocate)());
