/*
 * Works on single entries of an open directory: opening, creating, examining, renaming and
 * deleting them by name. Opening an existing file joins a look at the name with a check of the
 * descriptor, because the entry can be replaced between the two steps; Confirm makes that check by
 * comparing device and inode. New files go through CreatePrivate, which refuses an existing entry.
 * The only state shared between calls is the flag that remembers a refused O_NOATIME.
 */
#include "platform/files/FileAt.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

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

// Checks that fd is a regular file and, when identity is given, that one; closes it otherwise.
FileVersion VersionOf(const struct stat& status) {
  FileVersion version;
  version.identity = IdentityOf(status);
  version.size = static_cast<uint64_t>(status.st_size);
  // Seconds and nanoseconds become one number, so 2 s and 5 ns give 2000000005. The widening to 64
  // bits comes before the multiplication, which would overflow a 32-bit type.
  version.modifiedNanoseconds = int64_t{status.st_mtim.tv_sec} * 1000000000 + status.st_mtim.tv_nsec;
  version.changedNanoseconds = int64_t{status.st_ctim.tv_sec} * 1000000000 + status.st_ctim.tv_nsec;
  return version;
}

// Takes over fd: on failure it is closed here and the result holds -1, so callers must not close
// it again. A null identity accepts whichever regular file was opened, as needed after following a
// link.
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
  opened.version = VersionOf(status);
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
    // The identity comes from the look before the open, so a file put in its place meanwhile is
    // refused by Confirm.
    const FileIdentity identity = IdentityOf(status);
    return Confirm(fd, &identity, failure);
  }
  if (!S_ISLNK(status.st_mode) || rule != LinkRule::SameOwnerLinks) {
    Tell(failure, OpenFailure::NotAllowed);
    return OpenedFile();
  }
  // A link is followed by the open itself; what it opened decides: only a regular file of the
  // link's own owner, so that nobody can make the program read for them what they may not.
  const int fd = OpenForReading(directory.Fd(), name, kReadFlags & ~O_NOFOLLOW);
  if (fd < 0) {
    Tell(failure, FailureOf(errno));
    return OpenedFile();
  }
  OpenedFile opened = Confirm(fd, nullptr, failure);
  if (opened.fd < 0) return opened;
  struct stat target {};
  // status still describes the link itself, as it was read without following, while target
  // describes the file that was opened.
  if (fstat(opened.fd, &target) != 0 || target.st_uid != status.st_uid) {
    close(opened.fd);
    Tell(failure, OpenFailure::NotAllowed);
    return OpenedFile();
  }
  opened.throughLink = true;
  return opened;
}

bool VersionOfOpenFile(int fd, FileVersion* version) {
  struct stat status {};
  if (fd < 0 || fstat(fd, &status) != 0) return false;
  *version = VersionOf(status);
  return true;
}

bool VersionAt(const DirectoryHandle& directory, const char* name, FileVersion* version) {
  struct stat status {};
  if (!IsPlainName(name) || fstatat(directory.Fd(), name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode)) {
    return false;
  }
  *version = VersionOf(status);
  return true;
}

OpenedFile OpenListedFileAt(const DirectoryHandle& directory, const char* name, const FileIdentity& identity,
                            OpenFailure* failure, ListedCheck check) {
  if (!IsPlainName(name) || directory.Fd() < 0) {
    Tell(failure, OpenFailure::NotAllowed);
    return OpenedFile();
  }
  const int fd = OpenForReading(directory.Fd(), name, kReadFlags);
  if (fd < 0) {
    Tell(failure, FailureOf(errno));
    return OpenedFile();
  }
  if (check == ListedCheck::WhereShared && directory.ChangedOnlyByRootAndUs()) {
    // Nobody else can have put another entry in the listed one's place: its look stands.
    OpenedFile opened;
    // Without a status read, size and version keep their defaults; unconfirmed tells the caller
    // not to take that 0 for an empty file.
    opened.fd = fd;
    opened.identity = identity;
    opened.unconfirmed = true;
    Tell(failure, OpenFailure::None);
    return opened;
  }
  return Confirm(fd, &identity, failure);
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

// The mask drops the file type and keeps the permission, set-id and sticky bits: 0100644 becomes
// 0644.
bool RegularFileMode(const DirectoryHandle& directory, const char* name, uint32_t* mode) {
  struct stat status {};
  if (!IsPlainName(name) || fstatat(directory.Fd(), name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(status.st_mode)) {
    return false;
  }
  *mode = status.st_mode & 07777;
  return true;
}

bool ReadLinkTarget(const DirectoryHandle& directory, const char* name, LinkTarget* target) {
  struct stat status {};
  // Flags of 0 follow the link, so a dangling one fails here; an entry that is no link is
  // described as itself.
  if (!IsPlainName(name) || fstatat(directory.Fd(), name, &status, 0) != 0) return false;
  target->regularFile = S_ISREG(status.st_mode);
  target->owner = status.st_uid;
  target->size = static_cast<uint64_t>(status.st_size);
  target->modifiedSeconds = static_cast<int64_t>(status.st_mtim.tv_sec);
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
