#include "engine/PathComparison.h"

#include <cstring>
#include <string>

#include "engine/CheckFile.h"
#include "engine/ComputeChecksum.h"
#include "engine/FileTable.h"
#include "engine/NameOrder.h"
#include "engine/Reporter.h"
#include "platform/system/StringCompare.h"

namespace {

// The real paths of the files of one checked path, for the reporter: the real path the walk
// reached the directory by, and each file's name from the directory's listing.
class RealNames {
 public:
  explicit RealNames(const DirectoryScan& scan) : directory_(scan.realPath) {}

  const char* Of(const FileRecord& slot) {
    if (directory_.empty()) return nullptr;
    name_ = directory_ + slot.listedName;
    return name_.c_str();
  }

 private:
  const std::string& directory_;
  std::string name_;
};

// Checksums one slot; an unreadable file is reported and leaves the slot as it is.
bool ChecksumSlot(const RunContext& run, const char* path, const DirectoryFiles& files, FileRecord& slot,
                  RealNames& names) {
  const ChecksumResult result = files.Checksum(slot, run.settings.crc32, run.readBuffer, &run.reporter);
  if (result.status == ChecksumStatus::Abandoned) return false;
  if (result.status != ChecksumStatus::Complete) {
    ReportJoined(run.reporter, ResultErrors, "Can't read file - ", path, slot.name, names.Of(slot));
    return false;
  }
  slot.checksum = result.checksum;
  slot.crc = result.crc;
  slot.crcValid = static_cast<uint8_t>(run.settings.crc32 != 0);
  run.counters.bytesChecked += static_cast<long double>(slot.fullSize);
  run.reporter.FileChecked();
  return true;
}

// An unreadable file with a stored record keeps that record unchanged.
void KeepStoredRecord(FileRecord& slot, const StoredRecord& stored) { TakeStoredFields(slot, stored); }

void CountFinding(Reporter& reporter, RunCounters& counters, PairFinding finding, const char* path,
                  const FileRecord& slot, RealNames& names) {
  const char* name = slot.name;
  switch (finding) {
    case PairFinding::Correct:
      ++counters.correct;
      break;
    case PairFinding::ChangedTime:
      ReportJoined(reporter, ResultChanged, "", path, name, names.Of(slot));
      ++counters.changed;
      break;
    case PairFinding::ChangedSize:
      ReportJoined(reporter, ResultChanged, "L!:", path, name, names.Of(slot));
      ++counters.changed;
      break;
    case PairFinding::BadChecksum:
      ReportJoined(reporter, ResultBad, "", path, name, names.Of(slot));
      ++counters.bad;
      break;
    case PairFinding::BadCrc:
      ReportJoined(reporter, ResultBad, "C!:", path, name, names.Of(slot));
      ++counters.bad;
      break;
  }
  ++counters.current;
}

}  // namespace

PairFinding ClassifyMatchedPair(FileRecord& slot, const StoredRecord& stored, const Settings& settings,
                                bool* rewriteNeeded) {
  uint32_t storedCrc = stored.crc;
  if (!stored.crcValid) {
    storedCrc = slot.crc;
    if (settings.crc32) *rewriteNeeded = true;
  } else if (!settings.crc32) {
    slot.crc = stored.crc;
  }

  const bool sameTime = (slot.checksum == stored.checksum && slot.crc == storedCrc && settings.timeignore) ||
                        (slot.date == stored.date && slot.time == stored.time);
  if (!sameTime) {
    *rewriteNeeded = true;
    return PairFinding::ChangedTime;
  }
  if (slot.size != stored.size) {
    *rewriteNeeded = true;
    return PairFinding::ChangedSize;
  }
  if (slot.checksum != stored.checksum) {
    *rewriteNeeded = true;
    if (!settings.badignore) {
      slot.checksum = stored.checksum;
      if (stored.crcValid) {
        slot.crc = stored.crc;
        slot.crcValid = 1;
      } else {
        slot.crcValid = 0;
      }
    }
    return PairFinding::BadChecksum;
  }
  if (slot.crc != storedCrc) {
    *rewriteNeeded = true;
    if (!settings.badignore) {
      slot.checksum = stored.checksum;
      slot.crc = stored.crc;
    }
    return PairFinding::BadCrc;
  }
  return PairFinding::Correct;
}

void RecordNewPath(const RunContext& run, const char* path, const DirectoryScan& scan) {
  FileTable& table = run.table;
  RecordStore& store = run.store;
  if (!store.BeginRecords(path)) return;
  const DirectoryFiles files(path, scan.directory, run.readers, scan.readAhead);
  files.Plan(table, scan.entryCount, scan.tempFileTaken ? kCombinedTemporaryListedName : nullptr);
  RealNames names(scan);

  NewPathCounts counted;
  counted.counters = &run.counters;
  const long double bytesBefore = run.counters.bytesChecked;
  uint32_t count = scan.entryCount - (scan.tempFileTaken ? 1u : 0u);
  run.counters.added += count;
  run.counters.current += count;
  // Every file is checksummed before anything is written, so that the head's count leaves out
  // the files that cannot be read.
  for (unsigned k = 0; k < scan.entryCount; ++k) {
    FileRecord& slot = *table.slots[k];
    if (k + 1 < scan.entryCount) files.ReadAhead(*table.slots[k + 1]);
    if (scan.tempFileTaken && std::strcmp(slot.name, kCombinedTemporaryListedName) == 0) {
      slot.name[0] = '\0';
    } else if (slot.keptAsStored || !ChecksumSlot(run, path, files, slot, names)) {
      slot.name[0] = '\0';
      --count;
      --run.counters.added;
      --run.counters.current;
    }
    if (run.reporter.StopRequested()) break;
  }
  if (run.reporter.StopRequested()) {
    // An interrupted path leaves no records.
    store.AbandonRecords();
    return;
  }
  counted.files = count;
  counted.bytes = run.counters.bytesChecked - bytesBefore;
  store.EndRecords(path, table, scan.entryCount, count, &counted);
}

bool CompareOldPath(const RunContext& run, const char* path, const DirectoryScan& scan, const PathStoredData& state) {
  FileTable& table = run.table;
  RecordStore& store = run.store;
  Reporter& reporter = run.reporter;
  uint32_t storedCount = 0;
  if (!store.OpenRecords(path, &storedCount)) return false;
  const DirectoryFiles files(path, scan.directory, run.readers, scan.readAhead);
  files.Plan(table, scan.entryCount, nullptr);
  RealNames names(scan);

  uint32_t storedIndex = 0;
  unsigned tableIndex = 0;
  bool needRecord = true;
  bool needChecksum = true;
  bool rewriteNeeded = false;
  unsigned leftOutCount = 0;
  bool slotReadable = false;
  BadLines badLines(reporter, path);
  StoredRecord stored;
  while (!reporter.StopRequested() && (storedIndex < storedCount || tableIndex < scan.entryCount)) {
    while (storedIndex < storedCount && needRecord) {
      const StoredLine line = store.ReadRecord(&stored);
      if (line == StoredLine::Good) {
        needRecord = false;
        break;
      }
      // Lines missing from the end of a damaged file are bad lines too; once no more are told one
      // by one, the rest of a damaged count (which could ask for billions) is only counted.
      if (line == StoredLine::Missing && badLines.Full()) {
        badLines.Missing(storedCount - storedIndex);
        storedIndex = storedCount;
        break;
      }
      badLines.Line(storedIndex);
      ++storedIndex;
    }

    FileRecord* slot = tableIndex < scan.entryCount ? table.slots[tableIndex] : nullptr;
    if (slot != nullptr && needChecksum) {
      needChecksum = false;
      if (tableIndex + 1 < scan.entryCount) files.ReadAhead(*table.slots[tableIndex + 1]);
      slotReadable = !slot->keptAsStored && ChecksumSlot(run, path, files, *slot, names);
    }

    const bool haveStored = storedIndex < storedCount && !needRecord;
    if (slot != nullptr && haveStored && lstrcmpA(slot->name, stored.name) == 0) {
      if (slotReadable) {
        CountFinding(reporter, run.counters, ClassifyMatchedPair(*slot, stored, run.settings, &rewriteNeeded), path,
                     *slot, names);
      } else {
        KeepStoredRecord(*slot, stored);
      }
      ++tableIndex;
      ++storedIndex;
      needRecord = true;
      needChecksum = true;
    } else if (haveStored && (slot == nullptr || NameOrder(slot->name, stored.name) >= 0)) {
      ReportJoined(reporter, ResultDeleted, "", path, stored.name);
      rewriteNeeded = true;
      ++storedIndex;
      ++run.counters.deleted;
      needRecord = true;
    } else if (slot != nullptr) {
      if (!slotReadable || store.IsOwnFile(path, scan, slot->name)) {
        slot->name[0] = '\0';
        ++leftOutCount;
      } else {
        ReportJoined(reporter, ResultNew, "", path, slot->name, names.Of(*slot));
        rewriteNeeded = true;
        ++run.counters.added;
        ++run.counters.current;
      }
      needChecksum = true;
      ++tableIndex;
    }
  }

  // The stored records are read completely and closed before anything is written.
  store.CloseRecords();
  badLines.Finish();
  if (reporter.StopRequested()) return true;
  if (!store.Rewrites(path, scan, state, rewriteNeeded)) return false;
  if (!store.BeginRecords(path)) return false;
  store.EndRecords(path, table, scan.entryCount, scan.entryCount - leftOutCount, nullptr);
  return false;
}
