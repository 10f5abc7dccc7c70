#pragma once

#include <string>
#include <vector>

#include "platform/files/DirectoryHandle.h"
#include "platform/files/HeldDescriptor.h"
#include "platform/files/TextFile.h"

/// What replacing asks of a file that is already there.
enum class ExistingTarget {
  Replace,         ///< replaced whatever its own permissions (a link there is replaced, not
                   ///< followed); its permissions are kept only when the running user owns it
  MustBeWritable,  ///< replaced only when this process may write it, as a plain open would, and
                   ///< its permissions kept, as a plain write would keep them
};

/// Writes a new version of a file under a temporary name in the same directory and then puts it
/// in place in one step, so that a failed write leaves the old version as it was.
class ReplacementFile {
 public:
  ReplacementFile() = default;
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  /// Starts a new version of the drive-form target in a temporary beside it that no other run
  /// or user can hold: a file without a name where the file system can make one (it is given a
  /// fresh name only when it is put in place), otherwise a fresh hidden name made exclusively
  /// ("." + the target's name + "." + random digits). Nothing already in the directory is
  /// touched. False when it cannot be created, or when existing asks for a writable target and
  /// the target is not. The temporary has mode 0600; it takes the permissions of an existing
  /// regular target as existing says.
  bool Begin(const char* targetDrivePath, ExistingTarget existing = ExistingTarget::Replace);
  /// The same for the target targetName in an open directory.
  bool BeginAt(Directory directory, const char* targetName, ExistingTarget existing = ExistingTarget::Replace);
  /// The same under the fixed temporary name temporaryName (a plain name), for a temporary the
  /// program's own directory keeps under a name of its own: a leftover of that name (or a link
  /// planted under it) is removed first and the temporary created new.
  bool BeginNamed(const char* targetDrivePath, const char* temporaryName,
                  ExistingTarget existing = ExistingTarget::Replace);
  /// The temporary file, to be written in between.
  TextFile& File() { return file_; }
  /// Flushes and syncs the temporary, renames it over the target (a symbolic link there is
  /// replaced, not followed), removes the temporaries of the target that runs which ended early
  /// left (see RemoveLeftoverTemporaries) and syncs the directory. When writing or renaming fails the
  /// temporary is removed, the target is left as it was, and the result is false. False also
  /// when only the final directory sync failed: the new version is then in place, but a crash
  /// could still bring back the old one.
  bool Commit();
  /// Leaves the written temporary in place when the rename itself fails, so that the new version
  /// is not lost with it (the target keeps its old version either way).
  void KeepTemporaryIfRenameFails() { keepOnFailedRename_ = true; }
  /// For a ReplacementBatch: ends the written temporary without syncing or renaming it and hands
  /// it over, still open (a temporary without a name is named when it is put in place).
  /// False when a write failed: the temporary is then removed.
  bool Prepare(struct PreparedReplacement* prepared);
  /// Closes and removes the temporary; the target stays as it was.
  void Abandon();
  /// Whether Begin succeeded and neither Commit nor Abandon has been called since.
  bool Active() const { return active_; }
  /// The directory the temporary and the target are in, held open since Begin (null before).
  const Directory& HeldDirectory() const { return directory_; }

 private:
  bool Start(Directory directory, const char* targetName, const char* temporaryName, ExistingTarget existing);

  TextFile file_;
  Directory directory_;
  std::string targetName_;
  std::string temporaryName_;  // empty while the temporary has no name
  bool fixedName_ = false;     // the temporary's name was given by the caller
  bool active_ = false;
  bool keepOnFailedRename_ = false;
};

/// A written temporary waiting to be put in place.
struct PreparedReplacement {
  Directory directory;        ///< where both names are
  std::string temporaryName;  ///< the written temporary; empty when it has no name yet
  std::string targetName;     ///< the file it replaces
  HeldDescriptor file;        ///< the temporary, held open (and locked) until it is put in place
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

/// Whether name has the form of a fresh temporary name made beside targetName ("." + targetName,
/// A-Z in any case, + "." + sixteen hexadecimal digits).
bool IsFreshTemporaryName(const std::string& name, const std::string& targetName);

/// Removes every leftover temporary of targetName in directory, as RemoveLeftoverTemporary does.
void RemoveLeftoverTemporaries(const DirectoryHandle& directory, const std::string& targetName);

/// Removes the entry name of directory when it is a temporary that a replacement left under a
/// fresh name because its program ended before putting it in place: a regular file of the
/// running user's, not empty, that no living process holds (a replacement holds its temporary
/// locked while its program lives). Anything else is left alone. False when nothing was removed.
bool RemoveLeftoverTemporary(const DirectoryHandle& directory, const char* name);
