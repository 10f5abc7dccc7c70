#include "engine/EveryPathStore.h"

#include <cstring>
#include <new>
#include <string>

#include "engine/DirectoryAhead.h"
#include "engine/PackedRecords.h"
#include "engine/ReadDirectory.h"
#include "engine/ReleaseLater.h"
#include "engine/StoredSlots.h"
#include "platform/files/FileAt.h"
#include "platform/files/FileAttributes.h"
#include "platform/files/FileOperations.h"
#include "platform/files/FindFile.h"

namespace {
// Threads that make and write check files during a run (besides those that put them in place).
// Making a file costs the most where the file system must search for a free inode (a tree that
// fills its groups, or files removed just before): there a first run writing 100,000 check files
// took 0.79 of its time with four writers instead of two; eight were no faster.
constexpr unsigned kCheckFileWriters = 4;
// A directory of more entries writes its check file on the run's thread, which hands it over
// written: the records of a directory are not held in memory twice over.
constexpr unsigned kMostEntriesInMemory = 16384;
}  // namespace

// Check files written completely before a run was given up are put in place all the same.
EveryPathStore::~EveryPathStore() {
  try {
    if (writers_ != nullptr) {
      writers_->Finish();
      TellFailures();
    }
    batch_.End(reporter_);
  } catch (const std::bad_alloc&) {
  }
}

StoreStart EveryPathStore::BeginRun() {
  writers_ = std::make_unique<CheckFileWriters>(kCheckFileWriters);
  if (!writers_->Running()) writers_.reset();
  if (writers_ == nullptr) batch_.Begin();
  return StoreStart::Ready;
}

void EveryPathStore::TellFailures() {
  for (const CheckFileFailure& failure : writers_->TakeFailures()) ReportCheckFileFailure(reporter_, failure);
}

StoreNames EveryPathStore::NamesIn(const char*, const DirectoryHandle*) const {
  StoreNames names;
  names.checkFile = kCheckFileListedName;
  names.replacedFile = kCheckFileName;
  return names;
}

void EveryPathStore::ReachPath(const char* path) {
  waited_ = false;
  if (writers_ != nullptr) {
    waited_ = writers_->WaitFor(path);
    TellFailures();
  }
  waited_ = batch_.CommitFor(reporter_, path) || waited_;
}

PathStoredData EveryPathStore::FindStoredData(const char* path, const DirectoryScan& scan) {
  PathStoredData state;
  directory_ = scan.directory;
  entryCount_ = scan.entryCount;
  listedCheckFile_.clear();
  readAhead_.reset();
  checkFileName_.clear();
  if (scan.checkFileTaken) {
    // Opened by the name and identity the listing just gave, without looking it up again.
    listedCheckFile_ = scan.checkFileName;
    listedCheckFileIdentity_ = scan.checkFileIdentity;
    readAhead_ = scan.readAhead;
    checkFileName_ = scan.checkFileName;
    state.old = true;
    return state;
  }
  if (directory_ && !scan.checkFileListed && !waited_) {
    // The listing, as the run came, had no check file, and none of the run's was put there since.
    checkFileName_ = kCheckFileName;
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
  // Read by its lister and still as read: read from memory, with no open of its name.
  const std::shared_ptr<FilesReadAhead> readAhead = std::move(readAhead_);
  int keptFd = -1;
  std::string keptBytes;
  const bool kept = readAhead != nullptr && directory_ && !listedCheckFile_.empty() &&
                    readAhead->TakeKeptFile(listedCheckFile_, listedCheckFileIdentity_, &keptFd, &keptBytes);
  const bool opened = kept ? ReadKeptCheckFileHead(reporter_, path, keptFd, keptBytes, head_)
                           : ReadListedCheckFileHead(reporter_, path, directory_, listedCheckFile_,
                                                     listedCheckFileIdentity_, head_);
  if (!opened) return false;
  *count = head_.count;
  return true;
}

StoredLine EveryPathStore::ReadRecord(StoredRecord* record) { return ReadStoredRecord(head_.file, head_.form, record); }

void EveryPathStore::CloseRecords() {
  // The last close of a file costs more than reading a small check file from memory.
  std::shared_ptr<const void> open = head_.file.CloseLater();
  if (released_ != nullptr) released_->Add(std::move(open));
}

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
  // The writers make the check file in the directory; what fails is told when they are done.
  inMemory_ = writers_ != nullptr && directory_ && entryCount_ <= kMostEntriesInMemory;
  if (inMemory_) return true;
  return BeginCheckFile(reporter_, checkFile_, path, directory_);
}

void EveryPathStore::EndRecords(const char* path, const FileTable& table, unsigned entryCount, uint32_t count,
                                const NewPathCounts* newPath) {
  const NewPathCounts counts = newPath != nullptr ? *newPath : NewPathCounts{};
  if (inMemory_) {
    inMemory_ = false;
    // Packed: the writer puts the records in text form, beside the run.
    std::string packed = writers_->SpareBytes();
    PackCheckFileRecords(table, entryCount, count, packed);
    writers_->WriteRecords(directory_, checkFileName_, path, std::move(packed), counts);
    TellFailures();
    return;
  }
  WriteCheckFileHead(checkFile_.File(), count);
  WriteStoredSlots(checkFile_.File(), table, entryCount);
  if (writers_ == nullptr) {
    CommitCheckFile(reporter_, checkFile_, path, &batch_, newPath);
    return;
  }
  PreparedReplacement prepared;
  if (checkFile_.File().HadError() || !checkFile_.Prepare(&prepared)) {
    checkFile_.Abandon();
    ReportCheckFileFailure(reporter_, {path, counts});
    return;
  }
  writers_->PutInPlace(std::move(prepared), path, counts);
  TellFailures();
}

void EveryPathStore::AbandonRecords() {
  inMemory_ = false;
  checkFile_.Abandon();
}

bool EveryPathStore::FinishRun(bool) {
  if (writers_ != nullptr) {
    writers_->Finish();
    TellFailures();
    writers_.reset();
  }
  batch_.End(reporter_);
  return true;
}
