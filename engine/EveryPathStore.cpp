#include "engine/EveryPathStore.h"

#include <cstring>
#include <new>
#include <string>

#include "engine/ReadDirectory.h"
#include "engine/StoredSlots.h"
#include "platform/files/FileAt.h"
#include "platform/files/FileAttributes.h"
#include "platform/files/FileOperations.h"
#include "platform/files/FindFile.h"

// Check files written completely before a run was given up are put in place all the same.
EveryPathStore::~EveryPathStore() {
  try {
    batch_.End(reporter_);
  } catch (const std::bad_alloc&) {
  }
}

StoreStart EveryPathStore::BeginRun() {
  batch_.Begin();
  return StoreStart::Ready;
}

StoreNames EveryPathStore::NamesIn(const char*, const DirectoryHandle*) const {
  StoreNames names;
  names.checkFile = kCheckFileListedName;
  names.replacedFile = kCheckFileName;
  return names;
}

void EveryPathStore::ReachPath(const char* path) { batch_.CommitFor(reporter_, path); }

PathStoredData EveryPathStore::FindStoredData(const char* path, const DirectoryScan& scan) {
  PathStoredData state;
  directory_ = scan.directory;
  listedCheckFile_.clear();
  if (scan.checkFileTaken) {
    // Opened by the name and identity the listing just gave, without looking it up again.
    listedCheckFile_ = scan.checkFileName;
    listedCheckFileIdentity_ = scan.checkFileIdentity;
    state.old = true;
    return state;
  }
  if (directory_) {
    // The check file can exist without having been taken, when the listing stopped early.
    const std::string name = CheckFileNameIn(*directory_);
    state.hidden = !name.empty() && FileEntryExists(*directory_, name.c_str());
    state.old = state.hidden;
    return state;
  }
  // The check file can exist without having been taken, when the listing stopped early.
  const std::string pattern = std::string(path) + kCheckFileListedName;
  FindFile search;
  FindData found;
  state.hidden = search.First(pattern.c_str(), kAttributeHidden, &found);
  state.old = state.hidden;
  return state;
}

bool EveryPathStore::OpenRecords(const char* path, uint32_t* count) {
  if (!ReadListedCheckFileHead(reporter_, path, directory_, listedCheckFile_, listedCheckFileIdentity_, head_)) {
    return false;
  }
  *count = head_.count;
  return true;
}

StoredLine EveryPathStore::ReadRecord(StoredRecord* record) { return ReadStoredRecord(head_.file, head_.form, record); }

void EveryPathStore::CloseRecords() { head_.file.Close(); }

bool EveryPathStore::IsOwnFile(const char*, const DirectoryScan&, const char* name) const {
  return std::strcmp(name, kCheckFileListedName) == 0;
}

bool EveryPathStore::Rewrites(const char* path, const DirectoryScan& scan, const PathStoredData& state,
                              bool rewriteNeeded) {
  // A check file that is the only file left in its directory goes: the directory is new again.
  if (scan.entryCount + (state.hidden ? 1u : 0u) == 1) {
    if (directory_) {
      const std::string name = CheckFileNameIn(*directory_);
      if (!name.empty()) DeleteAt(*directory_, name.c_str());
    } else {
      DeleteFile((std::string(path) + kCheckFileName).c_str());
    }
    return false;
  }
  return rewriteNeeded;
}

bool EveryPathStore::BeginRecords(const char* path) {
  return BeginCheckFile(reporter_, checkFile_, path, directory_);
}

void EveryPathStore::EndRecords(const char* path, const FileTable& table, unsigned entryCount, uint32_t count,
                                const NewPathCounts* newPath) {
  WriteCheckFileHead(checkFile_.File(), count);
  WriteStoredSlots(checkFile_.File(), table, entryCount);
  CommitCheckFile(reporter_, checkFile_, path, &batch_, newPath);
}

void EveryPathStore::AbandonRecords() { checkFile_.Abandon(); }

bool EveryPathStore::FinishRun(bool) {
  batch_.End(reporter_);
  return true;
}
