#pragma once

#include <memory>
#include <string>

#include "engine/CheckFile.h"
#include "engine/CheckFileWriters.h"
#include "engine/RecordStore.h"
#include "platform/files/AtomicReplace.h"

class FilesReadAhead;
class Reporter;

/// The stored records of every path in a check file "KORVELIN.CHK" of its own directory. Each
/// new version is written beside the old one and put in place in one rename; the renames of a
/// run wait in batches, so that the disk is synced about once a second. During a run the check
/// files are written and put in place by writers of their own (see CheckFileWriters); what they
/// could not put in place is told as the run reaches its next path, ends a path's records or
/// finishes.
class EveryPathStore : public RecordStore {
 public:
  explicit EveryPathStore(Reporter& reporter) : reporter_(reporter) {}
  ~EveryPathStore() override;

  StoreStart BeginRun() override;
  StoreNames NamesIn(const char* path, const DirectoryHandle* directory) const override;
  void ReachPath(const char* path) override;
  PathStoredData FindStoredData(const char* path, const DirectoryScan& scan) override;
  void KeepStoredData(const char*) override {}
  bool OpenRecords(const char* path, uint32_t* count) override;
  StoredLine ReadRecord(StoredRecord* record) override;
  void CloseRecords() override;
  void ReleaseThrough(ReleaseLater* released) override { released_ = released; }
  bool IsOwnFile(const char* path, const DirectoryScan& scan, const char* name) const override;
  bool Rewrites(const char* path, const DirectoryScan& scan, const PathStoredData& state, bool rewriteNeeded) override;
  bool BeginRecords(const char* path) override;
  void EndRecords(const char* path, const FileTable& table, unsigned entryCount, uint32_t count,
                  const NewPathCounts* newPath) override;
  void AbandonRecords() override;
  bool FinishRun(bool stopped) override;

 private:
  // Tells what the writers could not put in place.
  void TellFailures();

  Reporter& reporter_;
  CheckFileHead head_;
  ReleaseLater* released_ = nullptr;
  ReplacementFile checkFile_;
  CheckFileBatch batch_;  // where no writer runs
  std::unique_ptr<CheckFileWriters> writers_;
  unsigned entryCount_ = 0;  // the listed entries of the path in hand
  bool inMemory_ = false;    // its new records are made in memory, for the writers
  bool waited_ = false;      // the run's new check file of the path in hand was put in place as it was reached
  // The name its new check file gets, as the listing showed it; empty: looked up when written.
  std::string checkFileName_;
  Directory directory_;  // the directory of the path in hand, as the walk opened it
  // Its check file as its listing showed it (empty name: not taken from the listing).
  std::string listedCheckFile_;
  // What its lister read of the path in hand, ahead of the run, when its check file was listed.
  std::shared_ptr<FilesReadAhead> readAhead_;
  FileIdentity listedCheckFileIdentity_;
};
