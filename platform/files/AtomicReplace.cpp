#include "platform/files/AtomicReplace.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <random>

#include "platform/files/DriveFile.h"
#include "platform/files/FailureInjection.h"
#include "platform/files/FileAt.h"
#include "platform/files/PathWalk.h"
#include "platform/system/StringCompare.h"

namespace {

// How much of the target's name a fresh temporary name keeps, so that it stays a legal name.
constexpr size_t kLongestKeptPart = 200;
// How often another fresh name is tried when one is taken.
constexpr int kFreshNameAttempts = 16;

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

// A name for a temporary beside targetName that nothing else has: hidden, so that a listing
// passes over it, and random, so that no other run or user can have it ready.
std::string FreshName(const std::string& targetName) {
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(generator()));
  return "." + targetName.substr(0, kLongestKeptPart) + "." + digits;
}

// Whether a failure to make a file without a name says that the file system (or the kernel) cannot
// make one at all, rather than that no file can be made there.
bool CannotMakeUnnamed(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

// Creates the temporary under a fresh name, exclusively, where no file without a name can be made.
bool CreateFresh(const DirectoryHandle& directory, const std::string& targetName, TextFile& file,
                 std::string* name) {
  for (int attempt = 0; attempt < kFreshNameAttempts; ++attempt) {
    *name = FreshName(targetName);
    if (file.OpenAt(directory, name->c_str(), TextMode::CreateNew)) return true;
    if (errno != EEXIST) break;
  }
  name->clear();
  return false;
}

// Gives the open file fd, which has no name, a fresh name in directory; the name is made by the
// link itself, which fails rather than replace anything there.
bool GiveFreshName(int fd, const DirectoryHandle& directory, const std::string& targetName, std::string* name) {
  // The descriptor itself is linked where the process may (a privilege root has): no path is
  // looked up. Otherwise its entry in /proc. Once refused, the descriptor is not tried again.
  static std::atomic<bool> descriptorRefused{false};
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < kFreshNameAttempts; ++attempt) {
    *name = FreshName(targetName);
    if (!descriptorRefused.load(std::memory_order_relaxed)) {
      if (linkat(fd, "", directory.Fd(), name->c_str(), AT_EMPTY_PATH) == 0) return true;
      if (errno == EEXIST) continue;
      if (errno == ENOENT || errno == EPERM) descriptorRefused.store(true, std::memory_order_relaxed);
    }
    if (linkat(AT_FDCWD, self.c_str(), directory.Fd(), name->c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno != EEXIST) break;
  }
  name->clear();
  return false;
}

}  // namespace

ReplacementFile::~ReplacementFile() { Abandon(); }

bool ReplacementFile::Begin(const char* targetDrivePath, ExistingTarget existing) {
  return BeginNamed(targetDrivePath, nullptr, existing);
}

bool ReplacementFile::BeginAt(Directory directory, const char* targetName, ExistingTarget existing) {
  return Start(std::move(directory), targetName, nullptr, existing);
}

bool ReplacementFile::BeginNamed(const char* targetDrivePath, const char* temporaryName, ExistingTarget existing) {
  Abandon();
  if (targetDrivePath == nullptr || (temporaryName != nullptr && !IsPlainName(temporaryName))) return false;
  std::string target;
  Directory directory = OpenParentOfDriveFile(targetDrivePath, &target);
  if (!directory) return false;
  return Start(std::move(directory), target.c_str(), temporaryName, existing);
}

bool ReplacementFile::Start(Directory directory, const char* targetName, const char* temporaryName,
                            ExistingTarget existing) {
  Abandon();
  if (!directory || !IsPlainName(targetName)) return false;
  std::string temporary;
  if (temporaryName != nullptr) {
    if (!IsPlainName(temporaryName)) return false;
    bool ambiguous = false;
    temporary = FindNameIn(*directory, temporaryName, &ambiguous);
    if (ambiguous || temporary == targetName) return false;
  }
  // Without the right to write the file itself, the program may not replace it either, even
  // where the directory would let it: a read-only file stays as the user made it.
  if (existing == ExistingTarget::MustBeWritable && !MayWriteExisting(*directory, targetName)) return false;

  if (temporaryName != nullptr) {
    if (unlinkat(directory->Fd(), temporary.c_str(), 0) != 0 && errno != ENOENT) return false;
    if (!file_.OpenAt(*directory, temporary.c_str(), TextMode::CreateNew)) return false;
  } else if (!file_.OpenUnnamedAt(*directory) &&
             !(CannotMakeUnnamed(errno) && CreateFresh(*directory, targetName, file_, &temporary))) {
    return false;
  }
  // Locked while this process lives, so that a later run tells a temporary being written from one
  // left by a run that ended before putting it in place (the kernel lets the lock go with the
  // process). A fresh file is locked before anything is written to it.
  flock(file_.Descriptor(), LOCK_EX | LOCK_NB);
  // A file the user made private, or shared, keeps its permissions; a new one is private. Where
  // any target is replaced, the file of another user keeps none of its own: it could have been
  // made readable to others to show them what the new version holds. A file this process may
  // write anyway keeps them, as a plain write would.
  uint32_t mode = 0;
  uint32_t owner = 0;
  if (RegularFileMode(*directory, targetName, &mode, &owner) &&
      (owner == geteuid() || existing == ExistingTarget::MustBeWritable)) {
    fchmod(file_.Descriptor(), mode & 07777);
  }
  directory_ = std::move(directory);
  targetName_ = targetName;
  temporaryName_ = temporary;
  fixedName_ = temporaryName != nullptr;
  active_ = true;
  return true;
}

bool ReplacementFile::Commit() {
  if (!active_) return false;
  active_ = false;
  bool written = file_.Sync();
  if (written && temporaryName_.empty()) {
    written = GiveFreshName(file_.Descriptor(), *directory_, targetName_, &temporaryName_);
  }
  // The lock stays until the temporary's name is gone.
  const HeldDescriptor lock(file_.IsOpen() ? dup(file_.Descriptor()) : -1);
  written = file_.Close() && written;
  if (!written) {
    if (!temporaryName_.empty()) DeleteAt(*directory_, temporaryName_.c_str());
    return false;
  }
  if (InjectedFailure(FileOperation::Rename) ||
      !RenameAt(*directory_, temporaryName_.c_str(), *directory_, targetName_.c_str())) {
    if (!keepOnFailedRename_) DeleteAt(*directory_, temporaryName_.c_str());
    return false;
  }
  if (!fixedName_) RemoveLeftoverTemporaries(*directory_, targetName_);
  return SyncDirectory(*directory_);
}

bool ReplacementFile::Prepare(PreparedReplacement* prepared) {
  if (!active_) return false;
  active_ = false;
  // Held open, and so locked, until it is put in place.
  const int fd = file_.Release();
  if (fd < 0) {
    if (!temporaryName_.empty()) DeleteAt(*directory_, temporaryName_.c_str());
    return false;
  }
  *prepared = PreparedReplacement{directory_, temporaryName_, targetName_, HeldDescriptor(fd)};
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
    PreparedReplacement& entry = entries[i];
    // Nothing is renamed unless its data is known to be on the disk. A temporary without a name
    // gets one only now, so that a run ended at any other moment leaves nothing behind.
    if (!synced || InjectedFailure(FileOperation::Rename) ||
        (entry.temporaryName.empty() &&
         !GiveFreshName(entry.file.Get(), *entry.directory, entry.targetName, &entry.temporaryName)) ||
        !RenameAt(*entry.directory, entry.temporaryName.c_str(), *entry.directory, entry.targetName.c_str())) {
      if (!entry.temporaryName.empty()) DeleteAt(*entry.directory, entry.temporaryName.c_str());
      failed.push_back(i);
    }
    entry.file.Close();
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
  if (!temporaryName_.empty()) DeleteAt(*directory_, temporaryName_.c_str());
}

bool IsFreshTemporaryName(const std::string& name, const std::string& targetName) {
  constexpr size_t kDigits = 16;
  const std::string kept = targetName.substr(0, kLongestKeptPart);
  if (name.size() != kept.size() + kDigits + 2 || name[0] != '.' || name[kept.size() + 1] != '.') return false;
  if (name.find_first_not_of("0123456789abcdef", kept.size() + 2) != std::string::npos) return false;
  return LowerCasedAZ(name.substr(1, kept.size())) == LowerCasedAZ(kept);
}

void RemoveLeftoverTemporaries(const DirectoryHandle& directory, const std::string& targetName) {
  DIR* stream = OpenDirectoryStream(directory);
  if (stream == nullptr) return;
  std::vector<std::string> leftovers;
  while (const dirent* entry = readdir(stream)) {
    if (IsFreshTemporaryName(entry->d_name, targetName)) leftovers.emplace_back(entry->d_name);
  }
  closedir(stream);
  for (const std::string& name : leftovers) RemoveLeftoverTemporary(directory, name.c_str());
}

bool RemoveLeftoverTemporary(const DirectoryHandle& directory, const char* name) {
  if (!IsPlainName(name) || directory.Fd() < 0) return false;
  // Looked at without opening it for reading: a pipe or device there is never opened.
  const HeldDescriptor path(openat(directory.Fd(), name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
  struct stat status {};
  if (path.Get() < 0 || fstat(path.Get(), &status) != 0 || !S_ISREG(status.st_mode) ||
      status.st_uid != geteuid() || status.st_size == 0) {
    return false;
  }
  const HeldDescriptor file(open(("/proc/self/fd/" + std::to_string(path.Get())).c_str(),
                                 O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.Get() < 0 || flock(file.Get(), LOCK_EX | LOCK_NB) != 0) return false;
  // Still the file of that name, now that nobody else can be writing it.
  struct stat named {};
  if (fstatat(directory.Fd(), name, &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_dev != status.st_dev ||
      named.st_ino != status.st_ino) {
    return false;
  }
  return unlinkat(directory.Fd(), name, 0) == 0;
}
