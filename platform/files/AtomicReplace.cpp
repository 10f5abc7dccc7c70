#include "platform/files/AtomicReplace.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/files/FailureInjection.h"
#include "platform/files/PathMapping.h"

namespace {

bool IsPlainName(const char* name) {
  return name != nullptr && name[0] != '\0' && std::strcmp(name, ".") != 0 &&
         std::strcmp(name, "..") != 0 && std::strpbrk(name, "\\/") == nullptr;
}

// Makes the rename itself durable; file systems that cannot sync a directory say EINVAL.
bool SyncDirectory(const std::string& directory) {
  int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = (!InjectedFailure(FileOperation::Sync) && fsync(fd) == 0) || errno == EINVAL;
  close(fd);
  return ok;
}

// Syncs the whole file system that holds directory: one journal commit for every file written.
bool SyncFileSystemOf(const std::string& directory) {
  int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = !InjectedFailure(FileOperation::Sync) && syncfs(fd) == 0;
  close(fd);
  return ok;
}

// The directories of entries, one per file system.
std::vector<std::string> OneDirectoryPerFileSystem(const std::vector<PreparedReplacement>& entries) {
  std::vector<std::string> directories;
  std::vector<dev_t> devices;
  for (const PreparedReplacement& entry : entries) {
    struct stat status {};
    if (stat(entry.directoryPath.c_str(), &status) != 0) continue;
    bool known = false;
    for (dev_t device : devices) known = known || device == status.st_dev;
    if (known) continue;
    devices.push_back(status.st_dev);
    directories.push_back(entry.directoryPath);
  }
  return directories;
}

}  // namespace

ReplacementFile::~ReplacementFile() { Abandon(); }

bool ReplacementFile::Begin(const char* targetDrivePath, const char* temporaryName) {
  Abandon();
  if (targetDrivePath == nullptr || !IsPlainName(temporaryName)) return false;
  const char* lastSeparator = std::strrchr(targetDrivePath, '\\');
  if (lastSeparator == nullptr || lastSeparator[1] == '\0') return false;
  std::string target;
  std::string temporary;
  std::string temporaryDrivePath(targetDrivePath, lastSeparator + 1);
  temporaryDrivePath += temporaryName;
  if (!MapToRealPath(targetDrivePath, &target) || !MapToRealPath(temporaryDrivePath.c_str(), &temporary)) {
    return false;
  }
  if (target == temporary) return false;

  if (unlink(temporary.c_str()) != 0 && errno != ENOENT) return false;
  if (!file_.OpenReal(temporary, TextMode::CreateNew)) return false;
  // A settings file that the user made private stays private.
  struct stat status {};
  if (lstat(target.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
    fchmod(file_.Descriptor(), status.st_mode & 0777);
  }
  targetPath_ = target;
  temporaryPath_ = temporary;
  directoryPath_ = target.substr(0, target.rfind('/') + 1);
  active_ = true;
  return true;
}

bool ReplacementFile::Commit() {
  if (!active_) return false;
  active_ = false;
  bool written = file_.Sync();
  written = file_.Close() && written;
  if (!written) {
    unlink(temporaryPath_.c_str());
    return false;
  }
  if (InjectedFailure(FileOperation::Rename) || rename(temporaryPath_.c_str(), targetPath_.c_str()) != 0) {
    if (!keepOnFailedRename_) unlink(temporaryPath_.c_str());
    return false;
  }
  return SyncDirectory(directoryPath_);
}

bool ReplacementFile::Prepare(PreparedReplacement* prepared) {
  if (!active_) return false;
  active_ = false;
  bool written = file_.Flush();
  written = file_.Close() && written;
  if (!written) {
    unlink(temporaryPath_.c_str());
    return false;
  }
  *prepared = PreparedReplacement{temporaryPath_, targetPath_, directoryPath_};
  return true;
}

std::vector<size_t> ReplacementBatch::CommitAll() {
  std::vector<PreparedReplacement> entries = std::move(entries_);
  entries_.clear();
  std::vector<size_t> failed;
  std::vector<std::string> fileSystems = OneDirectoryPerFileSystem(entries);
  bool synced = true;
  for (const std::string& directory : fileSystems) synced = SyncFileSystemOf(directory) && synced;
  for (size_t i = 0; i < entries.size(); ++i) {
    // Nothing is renamed unless its data is known to be on the disk.
    if (!synced || InjectedFailure(FileOperation::Rename) ||
        rename(entries[i].temporaryPath.c_str(), entries[i].targetPath.c_str()) != 0) {
      unlink(entries[i].temporaryPath.c_str());
      failed.push_back(i);
    }
  }
  // As with a single replacement, a rename that may not survive a crash counts as failed,
  // although the new version is in place.
  bool renamesSynced = true;
  for (const std::string& directory : fileSystems) {
    renamesSynced = SyncFileSystemOf(directory) && renamesSynced;
  }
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
  unlink(temporaryPath_.c_str());
}
