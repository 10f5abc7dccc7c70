#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/CombinedFile.h"
#include "engine/RecordStore.h"
#include "platform/files/AtomicReplace.h"

class Reporter;

/// The stored records of every path as a section of one combined file in the working
/// directory. The old combined file is read strictly forward, in step with the paths; the new
/// one is written to the temporary "KORVELIN.TMP" beside it and put in place in one rename when
/// the run finishes.
class OneFileStore : public RecordStore {
 public:
  /// workDirectory is in drive form, ending in a backslash; combinedName is the combined file's
  /// name in it (`ProfileName` + ".ALL").
  OneFileStore(Reporter& reporter, const char* workDirectory, const char* combinedName);

  StoreStart BeginRun() override;
  StoreNames NamesIn(const char* path, const DirectoryHandle* directory) const override;
  void ReachPath(const char* path) override;
  PathStoredData FindStoredData(const char* path, const DirectoryScan& scan) override;
  void KeepStoredData(const char* path) override;
  bool OpenRecords(const char* path, uint32_t* count) override;
  StoredLine ReadRecord(StoredRecord* record) override;
  void CloseRecords() override {}
  bool IsOwnFile(const char* path, const DirectoryScan& scan, const char* name) const override;
  bool Rewrites(const char*, const DirectoryScan&, const PathStoredData&, bool) override { return true; }
  bool BeginRecords(const char*) override { return true; }
  void EndRecords(const char* path, const FileTable& table, unsigned entryCount, uint32_t count,
                  const NewPathCounts* newPath) override;
  void AbandonRecords() override {}
  bool FinishRun(bool stopped) override;

 private:
  bool BelowUnreadable(const char* path) const;
  void PassSection();

  Reporter& reporter_;
  bool InWorkingDirectory(const char* path, const DirectoryHandle* directory) const;

  std::string workDirectory_;
  /// The directory the combined file and its temporary are in, once the run has begun.
  std::optional<FileIdentity> workIdentity_;
  std::string name_;       // ProfileName + ".ALL"
  std::string listedName_;  // the same lower-cased, as a listing of the working directory shows it
  CombinedFileReader reader_;
  RecordForm form_ = CurrentForm;
  ReplacementFile temporary_;
  // Directories of this run that could not be read; their sections, and those of the paths
  // below them, are carried over as they are.
  std::vector<std::string> unreadable_;
};
