#include "platform/files/AtomicReplace.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/files/FailureInjection.h"
#include "platform/files/FileAt.h"
#include "platform/files/PathWalk.h"

namespace {

bool IsPlainName(const char* name) {
  return name != nullptr && name[0] != '\0' && std::strcmp(name, ".") != 0 &&
         std::strcmp(name, "..") != 0 && std::strpbrk(name, "\\/") == nullptr;
}

// Makes the rename itself durable.
bool SyncDirectory(const DirectoryHandle& directory) {
  return !InjectedFailure(FileOperation::Sync) && SyncDirectoryHandle(directory);
}

// Syncs the whole file system that holds directory: one journal commit for every file written.
bool SyncFileSystemOf(const DirectoryHandle& directory) {
  return !InjectedFailure(FileOperation::Sync) && syncfs(directory.Fd()) == 0;
}

// The directories of entries, one per file system.
std::vector<Directory> OneDirectoryPerFileSystem(const std::vector<PreparedReplacement>& entries) {
  std::vector<Directory> directories;
  for (const PreparedReplacement& entry : entries) {
    bool known = false;
    for (const Directory& directory : directories) {
      known = known || directory->Identity().device == entry.directory->Identity().device;
    }
    if (!known) directories.push_back(entry.directory);
  }
  return directories;
}

}  // namespace

ReplacementFile::~ReplacementFile() { Abandon(); }

bool ReplacementFile::Begin(const char* targetDrivePath, const char* temporaryName, ExistingTarget existing) {
  Abandon();
  if (targetDrivePath == nullptr || !IsPlainName(temporaryName)) return false;
  std::string target;
  Directory directory = OpenParentOfDrivePath(targetDrivePath, &target);
  if (!directory) return false;
  bool ambiguous = false;
  target = FindNameIn(*directory, target, &ambiguous);
  if (ambiguous) return false;
  return BeginAt(std::move(directory), target.c_str(), temporaryName, existing);
}

bool ReplacementFile::BeginAt(Directory directory, const char* targetName, const char* temporaryName,
                              ExistingTarget existing) {
  Abandon();
  if (!directory || !IsPlainName(targetName) || !IsPlainName(temporaryName)) return false;
  bool ambiguous = false;
  const std::string temporary = FindNameIn(*directory, temporaryName, &ambiguous);
  if (ambiguous || temporary == targetName) return false;
  // Without the right to write the file itself, the program may not replace it either, even
  // where the directory would let it: a read-only file stays as the user made it.
  if (existing == ExistingTarget::MustBeWritable && !MayWriteExisting(*directory, targetName)) return false;

  if (unlinkat(directory->Fd(), temporary.c_str(), 0) != 0 && errno != ENOENT) return false;
  if (!file_.OpenAt(*directory, temporary.c_str(), TextMode::CreateNew)) return false;
  // A file the user made private, or shared, keeps its permissions; a new one is private.
  uint32_t mode = 0;
  if (RegularFileMode(*directory, targetName, &mode)) fchmod(file_.Descriptor(), mode & 07777);
  directory_ = std::move(directory);
  targetName_ = targetName;
  temporaryName_ = temporary;
  active_ = true;
  return true;
}

bool ReplacementFile::Commit() {
  if (!active_) return false;
  active_ = false;
  bool written = file_.Sync();
  written = file_.Close() && written;
  if (!written) {
    DeleteAt(*directory_, temporaryName_.c_str());
    return false;
  }
  if (InjectedFailure(FileOperation::Rename) ||
      !RenameAt(*directory_, temporaryName_.c_str(), *directory_, targetName_.c_str())) {
    if (!keepOnFailedRename_) DeleteAt(*directory_, temporaryName_.c_str());
    return false;
  }
  return SyncDirectory(*directory_);
}

bool ReplacementFile::Prepare(PreparedReplacement* prepared) {
  if (!active_) return false;
  active_ = false;
  bool written = file_.Flush();
  written = file_.Close() && written;
  if (!written) {
    DeleteAt(*directory_, temporaryName_.c_str());
    return false;
  }
  *prepared = PreparedReplacement{directory_, temporaryName_, targetName_};
  return true;
}

std::vector<size_t> ReplacementBatch::CommitAll() {
  std::vector<PreparedReplacement> entries = std::move(entries_);
  entries_.clear();
  std::vector<size_t> failed;
  std::vector<Directory> fileSystems = OneDirectoryPerFileSystem(entries);
  bool synced = true;
  for (const Directory& directory : fileSystems) synced = SyncFileSystemOf(*directory) && synced;
  for (size_t i = 0; i < entries.size(); ++i) {
    const PreparedReplacement& entry = entries[i];
    // Nothing is renamed unless its data is known to be on the disk.
    if (!synced || InjectedFailure(FileOperation::Rename) ||
        !RenameAt(*entry.directory, entry.temporaryName.c_str(), *entry.directory, entry.targetName.c_str())) {
      DeleteAt(*entry.directory, entry.temporaryName.c_str());
      failed.push_back(i);
    }
  }
  // As with a single replacement, a rename that may not survive a crash counts as failed,
  // although the new version is in place.
  bool renamesSynced = true;
  for (const Directory& directory : fileSystems) renamesSynced = SyncFileSystemOf(*directory) && renamesSynced;
  if (!renamesSynced) {
    failed.clear();
    for (size_t i = 0; i < entries.size(); ++i) failed.push_back(i);
  }
  return failed;
}

void ReplacementFile::Abandon() {
  if (!active_) return;
  active_ = false;
  file_.Close();
  DeleteAt(*directory_, temporaryName_.c_str());
}
