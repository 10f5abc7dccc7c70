#include "engine/SortFileTable.h"

#include <algorithm>

#include "engine/NameOrder.h"

void SortFileTable(FileTable& table, unsigned entryCount) {
  if (entryCount < 2) return;
  // With distinct names the exchange sort's result is the unique ascending order, so any
  // correct sort gives it.
  std::sort(table.slots.begin(), table.slots.begin() + entryCount, [](const FileRecord* a, const FileRecord* b) {
    const int order = NameOrder(a->name, b->name);
    if (order != 0) return order < 0;
    return NameOrder(a->listedName, b->listedName) < 0;
  });
}
