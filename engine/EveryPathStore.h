#pragma once

#include "engine/CheckFile.h"
#include "engine/RecordStore.h"
#include "platform/files/AtomicReplace.h"

class Reporter;

/// The stored records of every path in a check file "KORVELIN.CHK" of its own directory. Each
/// new version is written beside the old one and put in place in one rename; the renames of a
/// run wait in a batch, so that the disk is synced about once a second.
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
  bool IsOwnFile(const char* path, const DirectoryScan& scan, const char* name) const override;
  bool Rewrites(const char* path, const DirectoryScan& scan, const PathStoredData& state, bool rewriteNeeded) override;
  bool BeginRecords(const char* path) override;
  void EndRecords(const char* path, const FileTable& table, unsigned entryCount, uint32_t count,
                  const NewPathCounts* newPath) override;
  void AbandonRecords() override;
  bool FinishRun(bool stopped) override;

 private:
  Reporter& reporter_;
  CheckFileHead head_;
  ReplacementFile checkFile_;
  CheckFileBatch batch_;
  Directory directory_;  // the directory of the path in hand, as the walk opened it
  // Its check file as its listing showed it (empty name: not taken from the listing).
  std::string listedCheckFile_;
  FileIdentity listedCheckFileIdentity_;
};
