#include "platform/files/FileAt.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>

#include "platform/files/FileTimeSteps.h"
#include "platform/files/InstalledDrives.h"

namespace {

// O_NOFOLLOW makes the open of a link fail with ELOOP, and O_NONBLOCK keeps the open of a pipe
// from waiting for its other end.
constexpr int kReadFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
constexpr int kWriteFlags = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
constexpr mode_t kPrivateMode = 0600;

// Not updating the access time saves a metadata write per file, but only the owner (or root)
// may ask for it; once refused, it is not asked again, which saves a second open per file.
std::atomic<bool> noAccessTimeRefused{false};

// A name with a slash, or "..", would let the lookup leave the directory whose handle the caller
// passed.
bool IsPlainName(const char* name) {
  return name != nullptr && name[0] != '\0' && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0 &&
         std::strchr(name, '/') == nullptr;
}

void Tell(OpenFailure* failure, OpenFailure value) {
  if (failure != nullptr) *failure = value;
}

// ELOOP comes from O_NOFOLLOW meeting a link, ENXIO for instance from a pipe opened for writing
// that has no reader: the entry is there but of the wrong kind, which differs from a failure to
// reach it.
OpenFailure FailureOf(int error) {
  if (error == ENOENT) return OpenFailure::Missing;
  if (error == ELOOP || error == ENOTDIR || error == EISDIR || error == ENXIO) return OpenFailure::NotAllowed;
  return OpenFailure::Failed;
}

FileIdentity IdentityOf(const struct stat& status) {
  return FileIdentity{static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
}

int OpenForReading(int directoryFd, const char* name, int flags) {
  if (!noAccessTimeRefused.load(std::memory_order_relaxed)) {
    const int fd = openat(directoryFd, name, flags | O_NOATIME);
    // Only EPERM leads to a second open without the flag; after another error errno is left as it
    // is for the caller to translate.
    if (fd >= 0 || errno != EPERM) return fd;
    // Relaxed order is enough, since the flag guards no other data: a thread that sees it late
    // merely makes one extra open.
    noAccessTimeRefused.store(true, std::memory_order_relaxed);
  }
  return openat(directoryFd, name, flags);
}

OpenedFile Confirm(int fd, const FileIdentity* identity, OpenFailure* failure) {
  OpenedFile opened;
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    close(fd);
    Tell(failure, OpenFailure::Failed);
    return opened;
  }
  if (!S_ISREG(status.st_mode) || (identity != nullptr && IdentityOf(status) != *identity)) {
    close(fd);
    Tell(failure, OpenFailure::NotAllowed);
    return opened;
  }
  opened.fd = fd;
  opened.size = static_cast<uint64_t>(status.st_size);
  opened.identity = IdentityOf(status);
  opened.version = VersionOfStatus(status);
  Tell(failure, OpenFailure::None);
  return opened;
}

int CreatePrivate(int directoryFd, const char* name, OpenFailure* failure) {
  // O_EXCL makes the call fail with EEXIST when the name is taken, even by a dangling link, so an
  // existing file is never given the private mode.
  const int fd = openat(directoryFd, name, kWriteFlags | O_CREAT | O_EXCL, kPrivateMode);
  if (fd < 0) {
    const int error = errno;
    Tell(failure, error == EEXIST ? OpenFailure::NotAllowed : FailureOf(error));
    // OpenForWritingAt reads errno after this returns, to tell a lost race (EEXIST) from other
    // failures.
    errno = error;
    return -1;
  }
  // The umask may have taken the owner's own bits away; a file the next run cannot read helps
  // nobody, and one others can read shows them the sums of files they may not read.
  if (fchmod(fd, kPrivateMode) != 0) {
    close(fd);
    unlinkat(directoryFd, name, 0);
    Tell(failure, OpenFailure::Failed);
    // close and unlinkat may have changed errno; a value other than EEXIST keeps OpenForWritingAt
    // from trying again.
    errno = EPERM;
    return -1;
  }
  Tell(failure, OpenFailure::None);
  return fd;
}

// Kernel file systems whose files are not data of a disk: what they show changes from one read
// to the next, and some never end.
bool IsPseudoFileSystem(int fd) {
  struct statfs system {};
  if (fstatfs(fd, &system) != 0) return true;
  switch (static_cast<uint32_t>(system.f_type)) {
    case 0x9fa0u:      // proc
    case 0x62656572u:  // sysfs
    case 0x64626720u:  // debugfs
    case 0x74726163u:  // tracefs
    case 0x73636673u:  // securityfs
    case 0x27e0ebu:    // cgroup
    case 0x63677270u:  // cgroup2
    case 0x1cd1u:      // devpts
    case 0xcafe4a11u:  // bpf
    case 0xde5e81e4u:  // efivarfs
    case 0x6165676Cu:  // pstore
    case 0x62656570u:  // configfs
    case 0x65735543u:  // fusectl
    case 0x19800202u:  // mqueue
    case 0xf97cff8cu:  // selinuxfs
    case 0x42494e4du:  // binfmt_misc
    case 0x6e736673u:  // nsfs
      return true;
    default:
      return false;
  }
}

// Opens for reading the file a link leads to, when it is a regular file of linkOwner on a disk.
// The link is first resolved to an O_PATH descriptor, which opens nothing for reading: a pipe,
// a device or a kernel file put at the end of the link is looked at but never opened. Only the
// inode so found is then opened, through the descriptor's own name, and checked to be it.
OpenedFile OpenLinkedFile(int directoryFd, const char* name, uid_t linkOwner, OpenFailure* failure) {
  const int pathFd = openat(directoryFd, name, O_PATH | O_CLOEXEC);
  if (pathFd < 0) {
    Tell(failure, FailureOf(errno));
    return OpenedFile();
  }
  struct stat target {};
  if (fstat(pathFd, &target) != 0 || !S_ISREG(target.st_mode) || target.st_uid != linkOwner ||
      DeviceHasNoDrive(static_cast<uint64_t>(target.st_dev)) || IsPseudoFileSystem(pathFd)) {
    close(pathFd);
    Tell(failure, OpenFailure::NotAllowed);
    return OpenedFile();
  }
  const std::string reopened = "/proc/self/fd/" + std::to_string(pathFd);
  const int fd = OpenForReading(AT_FDCWD, reopened.c_str(), kReadFlags & ~O_NOFOLLOW);
  const int error = errno;
  close(pathFd);
  if (fd < 0) {
    Tell(failure, error == ENOENT ? OpenFailure::Failed : FailureOf(error));
    return OpenedFile();
  }
  const FileIdentity identity = IdentityOf(target);
  return Confirm(fd, &identity, failure);
}

}  // namespace

OpenedFile OpenRegularFileAt(const DirectoryHandle& directory, const char* name, LinkRule rule,
                             OpenFailure* failure) {
  if (!IsPlainName(name) || directory.Fd() < 0) {
    Tell(failure, OpenFailure::NotAllowed);
    return OpenedFile();
  }
  struct stat status {};
  if (fstatat(directory.Fd(), name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
    Tell(failure, FailureOf(errno));
    return OpenedFile();
  }
  if (S_ISREG(status.st_mode)) {
    const int fd = OpenForReading(directory.Fd(), name, kReadFlags);
    if (fd < 0) {
      Tell(failure, FailureOf(errno));
      return OpenedFile();
    }
    const FileIdentity identity = IdentityOf(status);
    return Confirm(fd, &identity, failure);
  }
  if (!S_ISLNK(status.st_mode) || rule != LinkRule::SameOwnerLinks) {
    Tell(failure, OpenFailure::NotAllowed);
    return OpenedFile();
  }
  OpenedFile opened = OpenLinkedFile(directory.Fd(), name, status.st_uid, failure);
  opened.throughLink = opened.fd >= 0;
  return opened;
}

bool VersionOfOpenFile(int fd, FileVersion* version) {
  uint64_t names = 0;
  return VersionAndNamesOfOpenFile(fd, version, &names);
}

bool VersionAndNamesOfOpenFile(int fd, FileVersion* version, uint64_t* names) {
  struct stat status {};
  if (fd < 0 || fstat(fd, &status) != 0) return false;
  *version = VersionOfStatus(status);
  *names = static_cast<uint64_t>(status.st_nlink);
  return true;
}

bool VersionAt(const DirectoryHandle& directory, const char* name, FileVersion* version) {
  struct stat status {};
  if (!IsPlainName(name) || fstatat(directory.Fd(), name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode)) {
    return false;
  }
  *version = VersionOfStatus(status);
  return true;
}

namespace {
// Opens the plain name of directory for reading, never through a link, never blocking; -1 with
// *failure when it cannot be.
int OpenListedName(const DirectoryHandle& directory, const char* name, OpenFailure* failure) {
  if (!IsPlainName(name) || directory.Fd() < 0) {
    Tell(failure, OpenFailure::NotAllowed);
    return -1;
  }
  const int fd = OpenForReading(directory.Fd(), name, kReadFlags);
  if (fd < 0) Tell(failure, FailureOf(errno));
  return fd;
}
}  // namespace

OpenedFile OpenListedFileAt(const DirectoryHandle& directory, const char* name, const FileIdentity& identity,
                            OpenFailure* failure) {
  const int fd = OpenListedName(directory, name, failure);
  if (fd < 0) return OpenedFile();
  return Confirm(fd, &identity, failure);
}

OpenedFile OpenAsListedAt(const DirectoryHandle& directory, const char* name, const FileVersion& listed,
                          OpenFailure* failure) {
  const int fd = OpenListedName(directory, name, failure);
  if (fd < 0) return OpenedFile();
  OpenedFile opened;
  opened.fd = fd;
  opened.size = listed.size;
  opened.identity = listed.identity;
  opened.version = listed;
  Tell(failure, OpenFailure::None);
  return opened;
}

int OpenForWritingAt(const DirectoryHandle& directory, const char* name, WriteMode mode, OpenFailure* failure) {
  if (!IsPlainName(name) || directory.Fd() < 0) {
    Tell(failure, OpenFailure::NotAllowed);
    return -1;
  }
  if (mode == WriteMode::CreateNew) return CreatePrivate(directory.Fd(), name, failure);
  // Two tries: a file created or removed by someone else between the look and the open.
  for (int attempt = 0; attempt < 2; ++attempt) {
    struct stat status {};
    if (fstatat(directory.Fd(), name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) {
        Tell(failure, FailureOf(errno));
        return -1;
      }
      const int fd = CreatePrivate(directory.Fd(), name, failure);
      // EEXIST means that somebody created the entry after the look found none; the next round
      // treats it as an existing file.
      if (fd >= 0 || errno != EEXIST) return fd;
      continue;
    }
    if (!S_ISREG(status.st_mode)) {
      Tell(failure, OpenFailure::NotAllowed);
      return -1;
    }
    const int fd = openat(directory.Fd(), name, kWriteFlags | (mode == WriteMode::Append ? O_APPEND : 0));
    if (fd < 0) {
      // The entry vanished after the look, so the next round may create it.
      if (errno == ENOENT) continue;
      Tell(failure, FailureOf(errno));
      return -1;
    }
    const FileIdentity identity = IdentityOf(status);
    OpenedFile opened = Confirm(fd, &identity, failure);
    if (opened.fd < 0) return -1;
    // Emptying waits until Confirm has accepted the descriptor. O_TRUNC in the open itself would
    // already have emptied a file swapped in after the look.
    if (mode == WriteMode::Truncate && ftruncate(opened.fd, 0) != 0) {
      close(opened.fd);
      Tell(failure, OpenFailure::Failed);
      return -1;
    }
    return opened.fd;
  }
  // Reached when both rounds lost such a race.
  Tell(failure, OpenFailure::Failed);
  return -1;
}

bool MayWriteExisting(const DirectoryHandle& directory, const char* name) {
  if (!IsPlainName(name) || directory.Fd() < 0) return false;
  struct stat status {};
  // A missing entry counts as writable, but any other error, such as a directory that may not be
  // searched, does not.
  if (fstatat(directory.Fd(), name, &status, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  if (!S_ISREG(status.st_mode)) return false;
  const int fd = openat(directory.Fd(), name, kWriteFlags);
  if (fd < 0) return false;
  close(fd);
  return true;
}

bool RegularFileMode(const DirectoryHandle& directory, const char* name, uint32_t* mode, uint32_t* owner) {
  struct stat status {};
  if (!IsPlainName(name) || fstatat(directory.Fd(), name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(status.st_mode)) {
    return false;
  }
  *mode = status.st_mode & 07777;
  *owner = status.st_uid;
  return true;
}

bool DirectoryVersionAt(const DirectoryHandle& directory, const char* name, FileVersion* version,
                        OpenFailure* failure) {
  struct stat status {};
  if (!IsPlainName(name) || fstatat(directory.Fd(), name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
    Tell(failure, IsPlainName(name) ? FailureOf(errno) : OpenFailure::NotAllowed);
    return false;
  }
  if (!S_ISDIR(status.st_mode)) {
    Tell(failure, OpenFailure::NotAllowed);
    return false;
  }
  *version = VersionOfStatus(status);
  Tell(failure, OpenFailure::None);
  return true;
}

bool ReadLinkTarget(const DirectoryHandle& directory, const char* name, LinkTarget* target) {
  struct stat status {};
  if (!IsPlainName(name) || fstatat(directory.Fd(), name, &status, 0) != 0) return false;
  target->regularFile = S_ISREG(status.st_mode);
  target->owner = status.st_uid;
  target->size = static_cast<uint64_t>(status.st_size);
  target->modifiedSeconds = static_cast<int64_t>(status.st_mtim.tv_sec);
  target->kernelFile = DeviceHasNoDrive(static_cast<uint64_t>(status.st_dev));
  if (target->regularFile && !target->kernelFile) {
    // Looked at through a descriptor that opens nothing for reading.
    const int pathFd = openat(directory.Fd(), name, O_PATH | O_CLOEXEC);
    target->kernelFile = pathFd < 0 || IsPseudoFileSystem(pathFd);
    if (pathFd >= 0) close(pathFd);
  }
  return true;
}

bool FileEntryExists(const DirectoryHandle& directory, const char* name) {
  struct stat status {};
  return IsPlainName(name) && fstatat(directory.Fd(), name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
         !S_ISDIR(status.st_mode);
}

bool RenameAt(const DirectoryHandle& from, const char* fromName, const DirectoryHandle& to, const char* toName) {
  if (!IsPlainName(fromName) || !IsPlainName(toName)) return false;
  struct stat status {};
  // renameat would also move a directory, so the kind is looked at first.
  if (fstatat(from.Fd(), fromName, &status, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(status.st_mode)) return false;
  return renameat(from.Fd(), fromName, to.Fd(), toName) == 0;
}

bool DeleteAt(const DirectoryHandle& directory, const char* name) {
  if (!IsPlainName(name)) return false;
  // Without AT_REMOVEDIR, unlinkat refuses directories; a link is removed itself, not its target.
  return unlinkat(directory.Fd(), name, 0) == 0;
}

bool SyncDirectoryHandle(const DirectoryHandle& directory) {
  // fsync reports EINVAL for a descriptor that does not support syncing.
  return fsync(directory.Fd()) == 0 || errno == EINVAL;
}
