/*
 * Writes the named slots as lines; one failure makes the result false, yet later lines are still
 * attempted.
 */
#include "engine/StoredSlots.h"

#include "engine/RecordLine.h"

bool WriteStoredSlots(TextFile& file, const FileTable& table, unsigned entryCount) {
  bool written = true;
  for (unsigned k = 0; k < entryCount; ++k) {
    const FileRecord& slot = *table.slots[k];
    if (slot.name[0] != '\0') written = WriteRecordLine(file, slot) && written;
  }
  return written;
}
