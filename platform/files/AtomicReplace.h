#pragma once

#include <string>
#include <vector>

#include "platform/files/DirectoryHandle.h"
#include "platform/files/TextFile.h"

/// What replacing asks of a file that is already there.
enum class ExistingTarget {
  Replace,         ///< replaced whatever its own permissions (a link there is replaced, not followed)
  MustBeWritable,  ///< replaced only when this process may write it, as a plain open would
};

/// Writes a new version of a file under a temporary name in the same directory and then puts it
/// in place in one step, so that a failed write leaves the old version as it was.
class ReplacementFile {
 public:
  ReplacementFile() = default;
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  /// Creates the temporary temporaryName (a plain name) beside the drive-form target, after
  /// removing a leftover of that name; false when it cannot be created, or when existing asks
  /// for a writable target and the target is not. The temporary is created as
  /// TextFile::OpenAt creates a new file (mode 0600) and takes the permissions of an existing
  /// regular target.
  bool Begin(const char* targetDrivePath, const char* temporaryName,
             ExistingTarget existing = ExistingTarget::Replace);
  /// The same for the target targetName in an open directory.
  bool BeginAt(Directory directory, const char* targetName, const char* temporaryName,
               ExistingTarget existing = ExistingTarget::Replace);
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
  /// The directory the temporary and the target are in, held open since Begin (null before).
  const Directory& HeldDirectory() const { return directory_; }

 private:
  TextFile file_;
  Directory directory_;
  std::string targetName_;
  std::string temporaryName_;
  bool active_ = false;
  bool keepOnFailedRename_ = false;
};

/// A written temporary waiting to be put in place.
struct PreparedReplacement {
  Directory directory;        ///< where both names are
  std::string temporaryName;  ///< the written temporary
  std::string targetName;     ///< the file it replaces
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
