#include "engine/PathComparison.h"

#include <cstring>
#include <string>

#include "engine/CheckFile.h"
#include "engine/DirectoryFiles.h"
#include "platform/files/FindFile.h"
#include "engine/FileTable.h"
#include "engine/NameOrder.h"
#include "engine/Reporter.h"
#include "platform/system/StringCompare.h"

namespace {

// The Errors text of a file that changed while it was read, every time it was read: its sums
// belong to no state the file ever had, so its stored record stays as it is.
constexpr char kFileChangingWhileRead[] = "File changed while read - ";

// The real paths of the files of one checked path, for the reporter: the real path the walk
// reached the directory by, and each file's name from the directory's listing.
class RealNames {
 public:
  explicit RealNames(const DirectoryScan& scan) : directory_(scan.realPath) {}

  // The result points into name_ and holds only until the next call; nullptr when the scan has no
  // real path.
  const char* Of(const FileRecord& slot) {
    if (directory_.empty()) return nullptr;
    name_ = directory_ + slot.listedName;
    return name_.c_str();
  }

 private:
  const std::string& directory_;
  std::string name_;
};

// What checksumming a slot came to.
enum class SlotRead {
  Read,      ///< its sums, size, date and time are those of the file as it was read
  Unread,    ///< it could not be read (told in the Errors list, or the run was stopped)
  Vanished,  ///< the file was gone when it was opened: as if the listing had not shown it
};

// The size, date and time of slot are the file's as it was read, which may be later than its
// listing: the sums are compared and stored with the state they belong to.
void TakeVersion(FileRecord& slot, const FileVersion& version) {
  constexpr int64_t kSecond = 1000000000;
  const int64_t modified = version.modifiedNanoseconds;
  const int64_t seconds = modified / kSecond - (modified % kSecond < 0 ? 1 : 0);
  // Most often the time the listing showed, already packed.
  if (seconds != slot.modifiedSeconds) {
    uint16_t date = 0;
    uint16_t time = 0;
    PackDosDateTime(seconds, &date, &time);
    slot.date = date;
    slot.time = time;
    slot.modifiedSeconds = seconds;
  }
  slot.fullSize = version.size;
  slot.size = static_cast<uint32_t>(version.size);
}

// Checksums one slot; an unreadable file is reported and leaves the slot as it is.
SlotRead ChecksumSlot(const RunContext& run, const char* path, DirectoryFiles& files, FileRecord& slot,
                      RealNames& names) {
  const ChecksumResult result = files.Checksum(slot, run.settings.crc32, run.readBuffer, &run.reporter);
  if (result.status == ChecksumStatus::Abandoned) return SlotRead::Unread;
  if (result.status == ChecksumStatus::Vanished) return SlotRead::Vanished;
  if (result.status == ChecksumStatus::Unsteady) {
    ReportJoined(run.reporter, ResultErrors, kFileChangingWhileRead, path, slot.name, names.Of(slot));
    return SlotRead::Unread;
  }
  if (result.status != ChecksumStatus::Complete) {
    ReportJoined(run.reporter, ResultErrors, "Can't read file - ", path, slot.name, names.Of(slot));
    return SlotRead::Unread;
  }
  TakeVersion(slot, result.version);
  slot.checksum = result.checksum;
  slot.crc = result.crc;
  slot.crcValid = static_cast<uint8_t>(run.settings.crc32 != 0);
  run.counters.bytesChecked += static_cast<long double>(slot.fullSize);
  run.reporter.FileChecked();
  return SlotRead::Read;
}

// An unreadable file with a stored record keeps that record unchanged.
void KeepStoredRecord(FileRecord& slot, const StoredRecord& stored) { TakeStoredFields(slot, stored); }

// Every matched pair counts as current, whatever the finding; correct, changed and bad divide that
// number.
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

// The slot must have been checksummed already. The first difference decides, in the order time,
// size, checksum, CRC: a file with a new time is changed even if its checksum differs too, and
// only one with the same time and size can be bad.
PairFinding ClassifyMatchedPair(FileRecord& slot, const StoredRecord& stored, const Settings& settings,
                                bool* rewriteNeeded) {
  uint32_t storedCrc = stored.crc;
  if (!stored.crcValid) {
    // With no stored CRC the slot's own stands in, so the CRC tests below cannot fail; the rewrite
    // adds the missing CRC.
    storedCrc = slot.crc;
    if (settings.crc32) *rewriteNeeded = true;
  } else if (!settings.crc32) {
    // No CRC was asked for in this run, so the stored one is taken over and compares equal.
    slot.crc = stored.crc;
  }

  // With timeignore, a file whose checksum and CRC both match passes as unchanged despite another
  // date or time.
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
      // The stored values go back into the record, so the next run finds the file bad again; with
      // badignore the new values are recorded and accepted.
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
  DirectoryFiles files(path, scan.directory, run.readers, scan.readAhead, run.ownReads, run.released);
  files.Plan(table, scan.entryCount, scan.temporaryName);
  RealNames names(scan);

  NewPathCounts counted;
  counted.counters = &run.counters;
  const long double bytesBefore = run.counters.bytesChecked;
  uint32_t count = scan.entryCount - (scan.tempFileTaken ? 1u : 0u);
  run.counters.added += count;
  run.counters.current += count;
  // Every file is checksummed before anything is written, so that the head's count leaves out
  // the files that cannot be read (or are gone).
  for (unsigned k = 0; k < scan.entryCount; ++k) {
    FileRecord& slot = *table.slots[k];
    if (k + 1 < scan.entryCount) files.ReadAhead(*table.slots[k + 1]);
    if (scan.temporaryName != nullptr && std::strcmp(slot.name, scan.temporaryName) == 0) {
      slot.name.Clear();
    } else if (slot.keptAsStored || ChecksumSlot(run, path, files, slot, names) != SlotRead::Read) {
      slot.name.Clear();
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

namespace {

// The merge of one compared path: its sorted files with its stored records, each step of which
// consumes a file, a stored record, or both.
class PathMerge {
 public:
  PathMerge(const RunContext& run, const char* path, const DirectoryScan& scan, uint32_t storedCount)
      : run_(run), path_(path), scan_(scan), storedCount_(storedCount),
        files_(path, scan.directory, run.readers, scan.readAhead, run.ownReads, run.released), names_(scan),
        badLines_(run.reporter, path) {
    files_.Plan(run.table, scan.entryCount, nullptr);
  }

  bool Done() const { return storedIndex_ >= storedCount_ && tableIndex_ >= scan_.entryCount; }

  // One step of the merge.
  void Step() {
    ReadStoredRecord();
    FileRecord* slot = tableIndex_ < scan_.entryCount ? run_.table.slots[tableIndex_] : nullptr;
    if (slot != nullptr && needChecksum_) {
      needChecksum_ = false;
      if (tableIndex_ + 1 < scan_.entryCount) files_.ReadAhead(*run_.table.slots[tableIndex_ + 1]);
      // A twin's slot keeps its stored record: nothing is read for it.
      slotRead_ = slot->keptAsStored ? SlotRead::Unread : ChecksumSlot(run_, path_, files_, *slot, names_);
    }
    const bool haveStored = storedIndex_ < storedCount_ && !needRecord_;
    if (slot != nullptr && haveStored && lstrcmpA(slot->name, stored_.name) == 0) {
      MatchedPair(*slot);
    } else if (haveStored && (slot == nullptr || NameOrder(slot->name, stored_.name) >= 0)) {
      StoredFileGone();
    } else if (slot != nullptr) {
      FileWithoutRecord(*slot);
    }
  }

  // The stored records are read completely before anything is written.
  void Finish() { badLines_.Finish(); }

  bool RewriteNeeded() const { return rewriteNeeded_; }
  unsigned LeftOut() const { return leftOutCount_; }

 private:
  // Reads stored lines until a good record is in hand (bad ones are told) or none is left.
  void ReadStoredRecord() {
    while (storedIndex_ < storedCount_ && needRecord_) {
      const StoredLine line = run_.store.ReadRecord(&stored_);
      if (line == StoredLine::Good) {
        needRecord_ = false;
        return;
      }
      // Lines missing from the end of a damaged file are bad lines too; once no more are told one
      // by one, the rest of a damaged count (which could ask for billions) is only counted.
      if (line == StoredLine::Missing && badLines_.Full()) {
        badLines_.Missing(storedCount_ - storedIndex_);
        storedIndex_ = storedCount_;
        return;
      }
      badLines_.Line(storedIndex_);
      ++storedIndex_;
    }
  }

  // A file and its stored record: classified, or the record kept when the file could not be
  // read; a file gone since the listing leaves its record Deleted.
  void MatchedPair(FileRecord& slot) {
    if (slotRead_ == SlotRead::Read) {
      CountFinding(run_.reporter, run_.counters, ClassifyMatchedPair(slot, stored_, run_.settings, &rewriteNeeded_),
                   path_, slot, names_);
    } else if (slotRead_ == SlotRead::Vanished) {
      ReportDeleted();
      LeaveOut(slot);
    } else {
      KeepStoredRecord(slot, stored_);
    }
    ++tableIndex_;
    ++storedIndex_;
    needRecord_ = true;
    needChecksum_ = true;
  }

  // A stored record whose file is not there.
  void StoredFileGone() {
    ReportDeleted();
    ++storedIndex_;
    needRecord_ = true;
  }

  // A file without a stored record: New, unless it could not be read or is the store's own.
  void FileWithoutRecord(FileRecord& slot) {
    if (slotRead_ != SlotRead::Read || run_.store.IsOwnFile(path_, scan_, slot.name)) {
      LeaveOut(slot);
    } else {
      ReportJoined(run_.reporter, ResultNew, "", path_, slot.name, names_.Of(slot));
      rewriteNeeded_ = true;
      ++run_.counters.added;
      ++run_.counters.current;
    }
    needChecksum_ = true;
    ++tableIndex_;
  }

  void ReportDeleted() {
    ReportJoined(run_.reporter, ResultDeleted, "", path_, stored_.name);
    rewriteNeeded_ = true;
    ++run_.counters.deleted;
  }

  void LeaveOut(FileRecord& slot) {
    slot.name.Clear();
    ++leftOutCount_;
  }

  const RunContext& run_;
  const char* path_;
  const DirectoryScan& scan_;
  const uint32_t storedCount_;
  DirectoryFiles files_;
  RealNames names_;
  BadLines badLines_;
  uint32_t storedIndex_ = 0;
  unsigned tableIndex_ = 0;
  bool needRecord_ = true;
  bool needChecksum_ = true;
  bool rewriteNeeded_ = false;
  unsigned leftOutCount_ = 0;
  SlotRead slotRead_ = SlotRead::Unread;
  StoredRecord stored_;
};

}  // namespace

bool CompareOldPath(const RunContext& run, const char* path, const DirectoryScan& scan, const PathStoredData& state) {
  RecordStore& store = run.store;
  uint32_t storedCount = 0;
  if (!store.OpenRecords(path, &storedCount)) return false;
  PathMerge merge(run, path, scan, storedCount);
  while (!run.reporter.StopRequested() && !merge.Done()) merge.Step();

  // The stored records are read completely and closed before anything is written.
  store.CloseRecords();
  merge.Finish();
  if (run.reporter.StopRequested()) return true;
  if (!store.Rewrites(path, scan, state, merge.RewriteNeeded())) return false;
  if (!store.BeginRecords(path)) return false;
  store.EndRecords(path, run.table, scan.entryCount, scan.entryCount - merge.LeftOut(), nullptr);
  return false;
}
