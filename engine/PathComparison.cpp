#include "engine/PathComparison.h"

#include <cstring>
#include <string>

#include "engine/CheckFile.h"
#include "engine/CombinedFile.h"
#include "engine/ComputeChecksum.h"
#include "engine/FileTable.h"
#include "engine/NameOrder.h"
#include "platform/files/AtomicReplace.h"
#include "platform/files/FileOperations.h"
#include "platform/files/TextFile.h"
#include "platform/system/StringCompare.h"
#include "report/ResultLists.h"

namespace {

// A file missing from the end of a damaged check file is reported as a bad line, but a damaged
// count could ask for billions; no file written by the program holds more records than this.
constexpr uint32_t kMissingLineReportLimit = kFileTableSize;

void AddEntry(MainDialogState& dialog, int category, const char* prefix, const char* path, const char* name) {
  std::string text = prefix;
  text += path;
  text += name;
  AddResultEntry(dialog, category, text.c_str());
}

// Checksums one slot; an unreadable file is reported and leaves the slot as it is.
bool ChecksumSlot(MainDialogState& dialog, RunCounters& counters, const char* path, const DirectoryFiles& files,
                  FileRecord& slot) {
  const ProcessValues& process = *dialog.process;
  const ChecksumResult result = files.Checksum(slot, process.settings.crc32, process.ReadBuffer);
  if (result.status != ChecksumStatus::Complete) {
    AddEntry(dialog, ResultErrors, "Can't read file - ", path, slot.name);
    return false;
  }
  slot.checksum = result.checksum;
  slot.crc = result.crc;
  slot.crcValid = static_cast<uint8_t>(process.settings.crc32 != 0);
  counters.bytesChecked += slot.size;
  return true;
}

// An unreadable file with a stored record keeps that record unchanged.
void KeepStoredRecord(FileRecord& slot, const StoredRecord& stored) {
  slot.size = stored.size;
  slot.date = stored.date;
  slot.time = stored.time;
  slot.checksum = stored.checksum;
  slot.crc = stored.crc;
  slot.crcValid = static_cast<uint8_t>(stored.crcValid != 0);
}

bool WriteSlots(TextFile& file, const FileTable& table, unsigned entryCount) {
  bool written = true;
  for (unsigned k = 0; k < entryCount; ++k) {
    const FileRecord& slot = *table.slots[k];
    if (slot.name[0] != '\0') written = WriteRecordLine(file, slot) && written;
  }
  return written;
}

// The engine's own files of a compared path: the check file in EveryPath mode; the combined
// file and its temporary in the working directory in OneFile mode.
class EngineFiles {
 public:
  EngineFiles(const MainDialogState& dialog, const char* path) {
    everyPath_ = dialog.StorageMode == EveryPath;
    workDirectory_ = !everyPath_ && lstrcmpA(path, dialog.process->WorkDirectory) == 0;
    combinedName_ = std::string(dialog.process->ProfileName) + ".ALL";
    LowerCaseAZ(combinedName_.data());
  }

  bool Holds(const char* name) const {
    if (everyPath_) return std::strcmp(name, kCheckFileListedName) == 0;
    return workDirectory_ && (combinedName_ == name || std::strcmp(name, kCombinedTemporaryListedName) == 0);
  }

 private:
  bool everyPath_ = true;
  bool workDirectory_ = false;
  std::string combinedName_;
};

void CountFinding(MainDialogState& dialog, RunCounters& counters, PairFinding finding, const char* path,
                  const char* name) {
  switch (finding) {
    case PairFinding::Correct:
      ++counters.correct;
      break;
    case PairFinding::ChangedTime:
      AddEntry(dialog, ResultChanged, "", path, name);
      ++counters.changed;
      break;
    case PairFinding::ChangedSize:
      AddEntry(dialog, ResultChanged, "L!:", path, name);
      ++counters.changed;
      break;
    case PairFinding::BadChecksum:
      AddEntry(dialog, ResultBad, "", path, name);
      ++counters.bad;
      break;
    case PairFinding::BadCrc:
      AddEntry(dialog, ResultBad, "C!:", path, name);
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

void RecordNewPath(MainDialogState& dialog, RunCounters& counters, const char* path, const DirectoryScan& scan,
                   TextFile* combinedTemporary) {
  FileTable& table = *dialog.process->fileTable;
  const bool oneFile = dialog.StorageMode == OneFile;
  ReplacementFile checkFile;
  if (!oneFile && !BeginCheckFile(dialog, checkFile, path)) return;
  const DirectoryFiles files(path);

  uint32_t count = scan.entryCount - (scan.tempFileTaken ? 1u : 0u);
  counters.added += count;
  counters.current += count;
  // Every file is checksummed before anything is written, so that the head's count leaves out
  // the files that cannot be read.
  for (unsigned k = 0; k < scan.entryCount; ++k) {
    FileRecord& slot = *table.slots[k];
    if (k + 1 < scan.entryCount) files.ReadAhead(*table.slots[k + 1]);
    if (scan.tempFileTaken && std::strcmp(slot.name, kCombinedTemporaryListedName) == 0) {
      slot.name[0] = '\0';
    } else if (!ChecksumSlot(dialog, counters, path, files, slot)) {
      slot.name[0] = '\0';
      --count;
      --counters.added;
      --counters.current;
    }
    if (dialog.StopRequested) break;
  }
  if (dialog.StopRequested) {
    // An interrupted path leaves no check file; in OneFile mode the run discards the temporary.
    if (!oneFile) checkFile.Abandon();
    return;
  }

  if (oneFile) {
    WriteSectionHead(*combinedTemporary, count, path);
    WriteSlots(*combinedTemporary, table, scan.entryCount);
    return;
  }
  WriteCheckFileHead(checkFile.File(), count);
  WriteSlots(checkFile.File(), table, scan.entryCount);
  CommitCheckFile(dialog, checkFile, path);
}

bool CompareOldPath(MainDialogState& dialog, RunCounters& counters, const char* path, const DirectoryScan& scan,
                    int hidden, CombinedFileReader* combined, TextFile* combinedTemporary) {
  FileTable& table = *dialog.process->fileTable;
  const Settings& settings = dialog.process->settings;
  const bool oneFile = dialog.StorageMode == OneFile;
  const EngineFiles engineFiles(dialog, path);
  const DirectoryFiles files(path);

  CheckFileHead head;
  LineReader* source;
  RecordForm form;
  uint32_t storedCount;
  if (oneFile) {
    source = &combined->file;
    form = combined->legacy ? LegacyForm : CurrentForm;
    storedCount = TakeUpSection(*combined);
  } else {
    if (!ReadCheckFileHead(dialog, path, head)) return false;
    source = &head.file;
    form = head.form;
    storedCount = head.count;
  }

  uint32_t storedIndex = 0;
  unsigned tableIndex = 0;
  bool needRecord = true;
  bool needChecksum = true;
  bool rewriteNeeded = false;
  unsigned leftOutCount = 0;
  bool slotReadable = false;
  uint32_t missingReported = 0;
  StoredRecord stored;
  while (!dialog.StopRequested && (storedIndex < storedCount || tableIndex < scan.entryCount)) {
    while (storedIndex < storedCount && needRecord) {
      const StoredLine line = ReadStoredRecord(*source, form, &stored);
      if (line == StoredLine::Good) {
        needRecord = false;
        break;
      }
      if (line == StoredLine::Missing && missingReported++ == kMissingLineReportLimit) {
        storedIndex = storedCount;
        break;
      }
      ReportBadLine(dialog, storedIndex, path);
      ++storedIndex;
    }

    FileRecord* slot = tableIndex < scan.entryCount ? table.slots[tableIndex] : nullptr;
    if (slot != nullptr && needChecksum) {
      needChecksum = false;
      if (tableIndex + 1 < scan.entryCount) files.ReadAhead(*table.slots[tableIndex + 1]);
      slotReadable = ChecksumSlot(dialog, counters, path, files, *slot);
    }

    const bool haveStored = storedIndex < storedCount && !needRecord;
    if (slot != nullptr && haveStored && lstrcmpA(slot->name, stored.name) == 0) {
      if (slotReadable) {
        CountFinding(dialog, counters, ClassifyMatchedPair(*slot, stored, settings, &rewriteNeeded), path, slot->name);
      } else {
        KeepStoredRecord(*slot, stored);
      }
      ++tableIndex;
      ++storedIndex;
      needRecord = true;
      needChecksum = true;
    } else if (haveStored && (slot == nullptr || NameOrder(slot->name, stored.name) >= 0)) {
      AddEntry(dialog, ResultDeleted, "", path, stored.name);
      rewriteNeeded = true;
      ++storedIndex;
      ++counters.deleted;
      needRecord = true;
    } else if (slot != nullptr) {
      if (!slotReadable || engineFiles.Holds(slot->name)) {
        slot->name[0] = '\0';
        ++leftOutCount;
      } else {
        AddEntry(dialog, ResultNew, "", path, slot->name);
        rewriteNeeded = true;
        ++counters.added;
        ++counters.current;
      }
      needChecksum = true;
      ++tableIndex;
    }
  }

  if (!oneFile) head.file.Close();
  if (dialog.StopRequested) return true;

  if (!oneFile && scan.entryCount + (hidden ? 1u : 0u) == 1) {
    DeleteFile((std::string(path) + kCheckFileName).c_str());
    return false;
  }
  if (!rewriteNeeded && !oneFile) return false;

  const uint32_t count = scan.entryCount - leftOutCount;
  if (oneFile) {
    WriteSectionHead(*combinedTemporary, count, path);
    WriteSlots(*combinedTemporary, table, scan.entryCount);
    return false;
  }
  ReplacementFile checkFile;
  if (!BeginCheckFile(dialog, checkFile, path)) return false;
  WriteCheckFileHead(checkFile.File(), count);
  WriteSlots(checkFile.File(), table, scan.entryCount);
  CommitCheckFile(dialog, checkFile, path);
  return false;
}
