#include "engine/FileTable.h"

#include <new>

namespace {

FileRecord* AllocateRecordDefault() { return new (std::nothrow) FileRecord(); }

FileRecord* (*recordAllocator)() = AllocateRecordDefault;

}  // namespace

FileTable* AllocateFileTable() {
  FileTable* table = new (std::nothrow) FileTable;
  if (table == nullptr) return nullptr;
  table->allocatedCount = 0;
  for (FileRecord*& slot : table->slots) slot = nullptr;
  return table;
}

void FreeFileTable(FileTable* table) {
  if (table == nullptr) return;
  for (unsigned k = table->allocatedCount; k > 0; --k) delete table->slots[k - 1];
  delete table;
}

bool AllocateNextRecord(FileTable& table) {
  if (table.allocatedCount >= kFileTableSize) return false;
  FileRecord* record = recordAllocator();
  if (record == nullptr) return false;
  table.slots[table.allocatedCount++] = record;
  return true;
}

void SetRecordAllocator(FileRecord* (*allocate)()) {
  recordAllocator = allocate != nullptr ? allocate : AllocateRecordDefault;
}
