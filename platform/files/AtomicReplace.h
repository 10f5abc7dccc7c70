#pragma once

#include <string>
#include <vector>

#include "platform/files/TextFile.h"

/// Writes a new version of a file under a temporary name in the same directory and then puts it
/// in place in one step, so that a failed write leaves the old version as it was.
class ReplacementFile {
 public:
  ReplacementFile() = default;
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  /// Creates the temporary temporaryName (a plain name) beside the drive-form target, after
  /// removing a leftover of that name; false when it cannot be created. The temporary takes
  /// the permissions of an existing target.
  bool Begin(const char* targetDrivePath, const char* temporaryName);
  /// The temporary file, to be written in between.
  TextFile& File() { return file_; }
  /// Flushes and syncs the temporary, renames it over the target (a symbolic link there is
  /// replaced, not followed) and syncs the directory. When writing or renaming fails the
  /// temporary is removed, the target is left as it was, and the result is false. False also
  /// when only the final directory sync failed: the new version is then in place, but a crash
  /// could still bring back the old one.
  bool Commit();
  /// Leaves the written temporary in place when the rename itself fails, so that the new version
  /// is not lost with it (the target keeps its old version either way).
  void KeepTemporaryIfRenameFails() { keepOnFailedRename_ = true; }
  /// For a ReplacementBatch: closes the written temporary without syncing or renaming it and
  /// hands it over. False when a write failed: the temporary is then removed.
  bool Prepare(struct PreparedReplacement* prepared);
  /// Closes and removes the temporary; the target stays as it was.
  void Abandon();
  /// Whether Begin succeeded and neither Commit nor Abandon has been called since.
  bool Active() const { return active_; }

 private:
  TextFile file_;
  std::string targetPath_;
  std::string temporaryPath_;
  std::string directoryPath_;
  bool active_ = false;
  bool keepOnFailedRename_ = false;
};

/// A written temporary waiting to be put in place.
struct PreparedReplacement {
  std::string temporaryPath;
  std::string targetPath;
  std::string directoryPath;
};

/// Puts many prepared replacements in place with two syncs of each file system instead of a
/// sync per file: the temporaries are made durable first, only then renamed over their targets,
/// and the renames are made durable last. A crash at any moment leaves every target either its
/// old or its new version, and at worst a temporary beside it.
class ReplacementBatch {
 public:
  void Add(PreparedReplacement prepared) { entries_.push_back(std::move(prepared)); }
  size_t Size() const { return entries_.size(); }
  /// Syncs, renames and syncs again; the batch is empty afterwards. Returns the indices (in the
  /// order added) of the replacements that failed: their targets stay as they were and their
  /// temporaries are removed. When only the last sync fails, every replacement is in place but
  /// could still be undone by a crash, and all of them count as failed.
  std::vector<size_t> CommitAll();

 private:
  std::vector<PreparedReplacement> entries_;
};
