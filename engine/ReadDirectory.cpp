#include "engine/ReadDirectory.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/CaseTwins.h"
#include "engine/FileTable.h"
#include "engine/Reporter.h"
#include "platform/files/AtomicReplace.h"
#include "platform/files/FileAt.h"
#include "platform/files/FileTimeSteps.h"
#include "platform/files/FindFile.h"
#include "platform/files/InstalledDrives.h"
#include "platform/files/PathWalk.h"
#include "platform/files/StorableNames.h"
#include "platform/system/StringCompare.h"

namespace {



void ReportPath(Reporter& reporter, const char* message, const char* path) {
  ReportJoined(reporter, ResultErrors, message, path, "");
}

// What a listed entry is as a file of the directory: a regular file, or a link that leads to a
// regular file of its own owner (what it leads to in *target). False for anything else.
bool IsCheckedFile(const DirectoryHandle& directory, const DirectoryEntry& entry, LinkTarget* target,
                   bool* otherOwner) {
  *otherOwner = false;
  if (entry.kind == EntryKind::RegularFile) return true;
  if (entry.kind != EntryKind::SymbolicLink) return false;
  if (!ReadLinkTarget(directory, entry.name.c_str(), target) || !target->regularFile) return false;
  // A kernel file (a link to /proc/self/mounts, as /etc/mtab is) is never the same twice and some
  // never end: like a link to a pipe, it is no file to check.
  if (target->kernelFile) return false;
  // Anybody may link to a file only root can read: its size, time and sums are not theirs to see.
  if (target->owner != entry.owner) {
    *otherOwner = true;
    return false;
  }
  return true;
}

// A slot that stands for twins of the lower-cased name: nothing of theirs is read or stored.
void KeepAsStored(FileRecord& slot, const std::string& lower) {
  slot.name = lower;
  slot.listedName.Clear();
  slot.throughLink = false;
  slot.listedIdentity = FileIdentity{};
  slot.listedVersionProven = false;
  slot.time = 0;
  slot.date = 0;
  slot.modifiedSeconds = INT64_MIN;
  slot.size = 0;
  slot.fullSize = 0;
  slot.checksum = 0;
  slot.crc = 0;
  slot.crcValid = 0;
  slot.keptAsStored = true;
}

}  // namespace

void ReportUnstorableName(Reporter& reporter, const char* path, const char* name) {
  std::string text = "File name can't be stored - ";
  text += path;
  for (const char* c = name; *c != '\0'; ++c) {
    const unsigned char byte = static_cast<unsigned char>(*c);
    text += byte < 0x20 || byte == 0x7F ? '?' : *c;
  }
  reporter.Report(ResultErrors, text.c_str(), nullptr);
}

DirectoryScan ReadDirectory(Reporter& reporter, FileTable& table, const char* path, const StoreNames& names) {
  ReachedDirectory reached;
  reached.directory = OpenDriveDirectory(path, &reached.failure, &reached.realPath);
  if (reached.directory) reached.version = reached.directory->OpenedVersion();
  return ReadDirectory(reporter, table, path, names, reached);
}

DirectoryListing ListReachedDirectory(const ReachedDirectory& reached, const ListingBounds& bounds) {
  DirectoryListing listed;
  if (!reached.directory) return listed;
  // What a pseudo file system holds is not files of a disk, and some of it never ends when read.
  if (DeviceHasNoDrive(reached.directory->Identity().device)) {
    listed.incomplete = true;
    return listed;
  }
  return ListDirectory(*reached.directory, bounds);
}

DirectoryScan ReadDirectory(Reporter& reporter, FileTable& table, const char* path, const StoreNames& names,
                            const ReachedDirectory& reached, std::vector<DirectoryEntry>* listing) {
  return ReadDirectory(reporter, table, path, names, reached, ListReachedDirectory(reached), listing);
}

DirectoryScan ReadDirectory(Reporter& reporter, FileTable& table, const char* path, const StoreNames& names,
                            const ReachedDirectory& reached, DirectoryListing listed,
                            std::vector<DirectoryEntry>* listing) {
  DirectoryScan scan;
  if (!reached.directory) {
    // Gone, or not a directory now: nothing to read. Existing but closed: not an empty one,
    // which would drop its stored files as deleted.
    if (reached.failure == OpenFailure::Failed) {
      ReportPath(reporter, "Can't read directory - ", path);
      scan.unreadable = true;
    }
    return scan;
  }
  const DirectoryHandle& directory = *reached.directory;
  if (listed.overBudget) {
    // More entries than a listing may hold: the directory is kept as it was stored.
    ReportPath(reporter, "Out of memory reading directory - ", path);
    scan.unreadable = true;
    return scan;
  }
  if (listed.incomplete) {
    ReportPath(reporter, "Can't read directory - ", path);
    scan.unreadable = true;
    return scan;
  }
  scan.directory = reached.directory;
  scan.realPath = reached.realPath;

  // Names that only differ in case cannot be told apart in a record: none of them is checked.
  const CaseTwins twins(listed.entries, IsFileEntry);

  // Taken for the whole directory, the part read would have the rest listed as deleted and
  // their records dropped: the directory is handled as one that cannot be read.
  auto nextSlot = [&]() -> FileRecord* {
    if (scan.entryCount == table.allocatedCount && !AllocateNextRecord(table)) {
      ReportPath(reporter, "Out of memory reading directory - ", path);
      scan.unreadable = true;
      return nullptr;
    }
    return table.slots[scan.entryCount];
  };
  std::unordered_set<std::string> twinsKept;
  std::vector<std::string> leftovers;
  for (const DirectoryEntry& entry : listed.entries) {
    if (names.checkFile != nullptr && EqualIgnoringCaseAZ(entry.name, names.checkFile)) scan.checkFileListed = true;
    if (entry.name[0] == '.' && names.replacedFile != nullptr && entry.kind == EntryKind::RegularFile &&
        IsFreshTemporaryName(entry.name, names.replacedFile)) {
      leftovers.push_back(entry.name);
    }
    if (!IsLookedAtName(entry.name)) continue;
    LinkTarget target;
    bool otherOwner = false;
    if (!IsCheckedFile(directory, entry, &target, &otherOwner)) {
      if (otherOwner) ReportJoined(reporter, ResultErrors, "Link to another owner's file not checked - ", path, entry.name.c_str());
      continue;
    }
    const std::string lower = LowerCasedAZ(entry.name);
    if (!IsStorableFileName(lower)) {
      ReportUnstorableName(reporter, path, lower.c_str());
      continue;
    }
    if (twins.Has(lower)) {
      ReportUnstorableName(reporter, path, entry.name.c_str());
      // Neither twin is read, and the stored record of their name stays as it is.
      if (!twinsKept.insert(lower).second) continue;
      FileRecord* kept = nextSlot();
      if (kept == nullptr) break;
      KeepAsStored(*kept, lower);
      ++scan.entryCount;
      continue;
    }

    FileRecord* slot = nextSlot();
    if (slot == nullptr) break;
    const bool throughLink = entry.kind == EntryKind::SymbolicLink;
    FileRecord& record = *slot;
    record.keptAsStored = false;
    record.name = lower;
    record.listedName = entry.name;
    record.throughLink = throughLink;
    record.listedIdentity = entry.identity;
    record.listedVersion = entry.Version();
    record.listedVersionProven =
        !throughLink && !ChangeMayHideLater(entry.changedNanoseconds, listed.listedAt, directory.ChangeTimeStep());
    uint16_t date = 0;
    uint16_t time = 0;
    record.modifiedSeconds = throughLink ? target.modifiedSeconds : entry.modifiedSeconds;
    PackDosDateTime(record.modifiedSeconds, &date, &time);
    record.time = time;
    record.date = date;
    record.fullSize = throughLink ? target.size : entry.size;
    record.size = static_cast<uint32_t>(record.fullSize);
    if (names.checkFile != nullptr && lower == names.checkFile) {
      scan.checkFileTaken = 1;
      scan.checkFileName = entry.name;
      scan.checkFileIdentity = entry.identity;
    }
    if (names.temporary != nullptr && lower == names.temporary) {
      scan.tempFileTaken = 1;
      scan.temporaryName = names.temporary;
    }
    ++scan.entryCount;
  }
  for (const std::string& name : leftovers) RemoveLeftoverTemporary(directory, name.c_str());
  if (listing != nullptr) *listing = std::move(listed.entries);
  return scan;
}
