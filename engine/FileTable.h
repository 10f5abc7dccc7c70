#pragma once

#include "engine/FileRecord.h"

/// Number of slots of the file table: the most files one directory can hold for a check.
inline constexpr unsigned kFileTableSize = 10000;

/// The records of the directory being checked. Records are allocated the first time a directory
/// needs the slot and then reused by every later directory; sorting moves the pointers only.
struct FileTable {
  FileRecord* slots[kFileTableSize];  ///< slots below allocatedCount point to a record
  unsigned allocatedCount;            ///< records allocated so far; only grows
};

/// Allocates the pointer array with no records in it; nullptr when memory is short.
FileTable* AllocateFileTable();

/// Frees every allocated record, from the last slot down to the first, and then the array.
void FreeFileTable(FileTable* table);

/// Gives the next slot its record; false when all slots have one or the allocation failed.
bool AllocateNextRecord(FileTable& table);

/// Replaces the record allocator (for tests; the allocator must use plain new). nullptr
/// restores the default.
void SetRecordAllocator(FileRecord* (*allocate)());
