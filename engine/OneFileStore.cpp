#include "engine/OneFileStore.h"

#include <cstring>

#include "engine/CheckFile.h"
#include "engine/ReadDirectory.h"
#include "engine/Reporter.h"
#include "engine/StoredSlots.h"
#include "platform/files/FileOperations.h"
#include "platform/system/StringCompare.h"

OneFileStore::OneFileStore(Reporter& reporter, const char* workDirectory, const char* combinedName)
    : reporter_(reporter), workDirectory_(workDirectory), name_(combinedName), listedName_(combinedName) {
  LowerCaseAZ(listedName_.data());
}

StoreStart OneFileStore::BeginRun() {
  // A leftover temporary (or a link planted under its name) is removed first and the file is
  // created new, so that the run never writes through an existing link.
  if (!BeginCombinedTemporary(temporary_, workDirectory_.c_str(), name_.c_str())) {
    reporter_.ShowMessage("Can't write to KORVELIN.TMP - Aborting");
    return StoreStart::CannotWrite;
  }
  temporary_.KeepTemporaryIfRenameFails();
  if (temporary_.HeldDirectory()) workIdentity_ = temporary_.HeldDirectory()->Identity();
  reader_.legacy = 1;
  // An absent combined file means no stored data; one that exists but cannot be read is kept,
  // and the run does not start: taken for absent, all its data would be replaced.
  const std::string path = workDirectory_ + name_;
  const bool opened = OpenCombinedFile(reader_, path.c_str());
  if ((!opened && PathExists(path.c_str())) || (opened && (reader_.file.Peek(), reader_.file.ReadFailed()))) {
    reader_.file.Close();
    reader_.open = 0;
    temporary_.Abandon();
    reporter_.ShowMessage(("Can't read " + name_ + " - Aborting").c_str());
    return StoreStart::CannotRead;
  }
  return StoreStart::Ready;
}

// The directory of the combined file is known by its device and inode, so that a directory whose
// name differs from it only in case, or by a character the drive form cannot hold, is never taken
// for it. Only a directory read by its path text alone (the stored-file readers' own tests and fuzz
// targets, which never begin a run) is compared by its text.
bool OneFileStore::InWorkingDirectory(const char* path, const DirectoryHandle* directory) const {
  if (directory != nullptr && workIdentity_) return directory->Identity() == *workIdentity_;
  return lstrcmpA(path, workDirectory_.c_str()) == 0;
}

StoreNames OneFileStore::NamesIn(const char* path, const DirectoryHandle* directory) const {
  StoreNames names;
  if (InWorkingDirectory(path, directory)) names.temporary = kCombinedTemporaryListedName;
  return names;
}

bool OneFileStore::BelowUnreadable(const char* path) const {
  for (const std::string& directory : unreadable_) {
    if (std::strncmp(path, directory.c_str(), directory.size()) == 0) return true;
  }
  return false;
}

// Passes over a section whose path this run does not take: listed once as vanished. A path
// below a directory that could not be read was not reached, not removed: its section is carried
// over as it is.
void OneFileStore::PassSection() {
  if (BelowUnreadable(reader_.sectionPath)) {
    CopySection(reporter_, reader_, temporary_.File());
  } else {
    const std::string text = std::string(reader_.sectionPath) + "*.*";
    reporter_.Report(ResultDeleted, text.c_str(), nullptr);
    SkipSection(reader_);
  }
  ReadSectionHead(reader_);
}

void OneFileStore::ReachPath(const char* path) {
  if (reader_.open && reader_.sectionPending) ReadSectionHead(reader_);
  while (reader_.open && lstrcmpA(path, reader_.sectionPath) > 0) PassSection();
}

PathStoredData OneFileStore::FindStoredData(const char* path, const DirectoryScan&) {
  PathStoredData state;
  state.old = reader_.open && lstrcmpA(path, reader_.sectionPath) == 0;
  return state;
}

void OneFileStore::KeepStoredData(const char* path) {
  unreadable_.emplace_back(path);
  if (!FindStoredData(path, DirectoryScan()).old) return;
  reader_.sectionPending = 1;
  CopySection(reporter_, reader_, temporary_.File());
}

bool OneFileStore::OpenRecords(const char*, uint32_t* count) {
  // The section in hand is consumed by the comparison.
  reader_.sectionPending = 1;
  form_ = reader_.legacy ? LegacyForm : CurrentForm;
  *count = TakeUpSection(reader_);
  return true;
}

StoredLine OneFileStore::ReadRecord(StoredRecord* record) { return ReadStoredRecord(reader_.file, form_, record); }

bool OneFileStore::IsOwnFile(const char* path, const DirectoryScan& scan, const char* name) const {
  return InWorkingDirectory(path, scan.directory.get()) &&
         (listedName_ == name || std::strcmp(name, kCombinedTemporaryListedName) == 0);
}

void OneFileStore::EndRecords(const char* path, const FileTable& table, unsigned entryCount, uint32_t count,
                              const NewPathCounts*) {
  WriteSectionHead(temporary_.File(), count, path);
  WriteStoredSlots(temporary_.File(), table, entryCount);
}

bool OneFileStore::FinishRun(bool stopped) {
  // After a stop the rest of the old combined file is not looked at.
  if (stopped) {
    reader_.file.Close();
    reader_.open = 0;
  }
  if (reader_.open && reader_.sectionPending) ReadSectionHead(reader_);
  while (reader_.open) PassSection();
  if (stopped) {
    temporary_.Abandon();
    return true;
  }
  // A read that failed part-way looked like the end of the file: the sections after it would
  // be lost with the old file.
  if (reader_.file.ReadFailed()) {
    temporary_.Abandon();
    reporter_.ShowMessage(("Can't read " + name_ + " - old data kept").c_str());
    return false;
  }
  // The temporary is on the disk before it replaces the old file in one rename, so that the old
  // data is never gone before the new data is safe.
  if (temporary_.File().HadError() || !temporary_.File().Sync()) {
    temporary_.Abandon();
    reporter_.ShowMessage("Error writing KORVELIN.TMP - old data kept");
    return false;
  }
  if (!temporary_.Commit()) {
    reporter_.ShowMessage(("Error renaming KORVELIN.TMP to " + name_).c_str());
    return false;
  }
  return true;
}
