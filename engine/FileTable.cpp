/*
 * Keeps a growing table of heap records that the table itself owns. When a table or a record is
 * added, a lack of memory comes back as nullptr or false, not as an exception.
 */
#include "engine/FileTable.h"

#include <new>

namespace {

FileRecord* AllocateRecordDefault() { return new (std::nothrow) FileRecord(); }

FileRecord* (*recordAllocator)() = AllocateRecordDefault;

}  // namespace

FileTable* AllocateFileTable() { return new (std::nothrow) FileTable; }

void FreeFileTable(FileTable* table) {
  if (table == nullptr) return;
  for (unsigned k = table->allocatedCount; k > 0; --k) delete table->slots[k - 1];
  delete table;
}

bool AllocateNextRecord(FileTable& table) {
  FileRecord* record = recordAllocator();
  if (record == nullptr) return false;
  try {
    table.slots.push_back(record);
  } catch (const std::bad_alloc&) {
    delete record;
    return false;
  }
  // Counted only once the pointer is stored, so freeing never reads past the slots.
  ++table.allocatedCount;
  return true;
}

void TrimFileTable(FileTable& table, unsigned kept) {
  if (table.allocatedCount <= kept) return;
  // Deleted before the resize, which drops only the pointers.
  for (unsigned k = table.allocatedCount; k > kept; --k) delete table.slots[k - 1];
  table.slots.resize(kept);
  table.slots.shrink_to_fit();
  table.allocatedCount = kept;
}

void SetRecordAllocator(FileRecord* (*allocate)()) {
  recordAllocator = allocate != nullptr ? allocate : AllocateRecordDefault;
}
