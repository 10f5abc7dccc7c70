#pragma once

#include <cstdint>

#include "engine/RecordLine.h"

class DirectoryHandle;
class ReleaseLater;
struct DirectoryScan;
struct FileTable;
struct RunCounters;

/// Names of a directory's listing that the store marks in its DirectoryScan.
struct StoreNames {
  const char* checkFile = nullptr;  ///< a taken entry of this name sets checkFileTaken
  const char* temporary = nullptr;  ///< a taken entry of this name sets tempFileTaken
  /// The temporaries that a run which ended early left beside this file (see
  /// RemoveLeftoverTemporary) are removed; never taken either way.
  const char* replacedFile = nullptr;
};

/// What the store knows of a path when its directory has been read.
struct PathStoredData {
  bool old = false;     ///< the path has stored data: it is compared, not recorded as new
  bool hidden = false;  ///< the check file exists but was not among the taken entries
};

/// What a new path's records added to the counters; taken back when they cannot be stored.
struct NewPathCounts {
  RunCounters* counters = nullptr;
  uint32_t files = 0;
  long double bytes = 0;
};

/// How the start of a run went for the store.
enum class StoreStart {
  Ready,        ///< the run can check
  CannotRead,   ///< existing stored data cannot be read; it is kept and the run does not start
  CannotWrite,  ///< the new stored data cannot be written; the run does not start
};

/// Where the stored records of the checked paths live: a check file in every checked directory,
/// or one combined file read and written in step with the paths. The run driver and the
/// comparison work through it alone; the storage mode is chosen where the store is made.
class RecordStore {
 public:
  virtual ~RecordStore() = default;

  /// Prepares the run. A failure has been told in a message box.
  virtual StoreStart BeginRun() = 0;
  /// The store's names in the listing of path, whose directory the walk holds as directory
  /// (null where a directory is read by its path text alone).
  virtual StoreNames NamesIn(const char* path, const DirectoryHandle* directory) const = 0;
  /// path is the next path taken, before its directory is read: the stored data of paths the
  /// run no longer reaches before it is passed over.
  virtual void ReachPath(const char* path) = 0;
  /// Whether path, whose directory has been read into scan, has stored data.
  virtual PathStoredData FindStoredData(const char* path, const DirectoryScan& scan) = 0;
  /// The directory of path exists but could not be read, or the walk does not enter it (a twin,
  /// another file system): its stored data, and that of the paths below it, is kept as it is.
  /// path is the path last reached.
  virtual void KeepStoredData(const char* path) = 0;

  /// Opens the stored records of path for the comparison and gives their count. False when they
  /// cannot be read (told in the Errors list): the path is then neither compared nor rewritten.
  virtual bool OpenRecords(const char* path, uint32_t* count) = 0;
  /// Reads the next stored record of the path opened.
  virtual StoredLine ReadRecord(StoredRecord* record) = 0;
  /// Closes what OpenRecords opened.
  virtual void CloseRecords() = 0;
  /// While the run goes, what the store is done with may be let go through released, on a thread
  /// of its own (nullptr: let go at once, as after the run).
  virtual void ReleaseThrough(ReleaseLater* released) { (void)released; }
  /// Whether name, a file of path without a stored record, is one of the store's own files:
  /// checksummed, but neither listed, counted nor stored.
  virtual bool IsOwnFile(const char* path, const DirectoryScan& scan, const char* name) const = 0;
  /// After the comparison of path: whether its records are to be written. May remove stored
  /// data that has nothing left to describe.
  virtual bool Rewrites(const char* path, const DirectoryScan& scan, const PathStoredData& state,
                        bool rewriteNeeded) = 0;

  /// Starts the new records of path. False when they cannot be written (told in the Errors
  /// list); then nothing of the path is to be counted.
  virtual bool BeginRecords(const char* path) = 0;
  /// Writes count records, the table's first entryCount slots less those with blank names, and
  /// puts them in place. newPath, for a new path, is what it added to the counters: taken back
  /// when the records cannot be put in place.
  virtual void EndRecords(const char* path, const FileTable& table, unsigned entryCount, uint32_t count,
                          const NewPathCounts* newPath) = 0;
  /// Drops the records begun for path: the run was stopped.
  virtual void AbandonRecords() = 0;

  /// Ends the run; after a stop the old stored data stays as it was. False when the new stored
  /// data could not be put in place (told in a message box).
  virtual bool FinishRun(bool stopped) = 0;
};
