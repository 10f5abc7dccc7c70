#include "platform/files/RunLock.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "platform/files/DirectoryHandle.h"
#include "platform/files/PathWalk.h"

namespace {
constexpr int kOpenFlags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;  // for a new lock file
// How often opening is tried again when other runs make or replace the file at the same moment.
constexpr int kOpenAttempts = 8;

int CreateLockFile(int directory) {
  const int file = openat(directory, kRunLockName, kOpenFlags | O_CREAT | O_EXCL, 0600);
  // Whatever the umask: the owner must be able to open it again next time.
  if (file >= 0) fchmod(file, 0600);
  return file;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Opens the regular file that path (an O_PATH descriptor of the entry at in directory at) is,
// for writing when it is this user's own and for reading when it is another user's; -1 with errno.
int OpenRegularLockFile(int at, int path, const struct stat& status) {
  const int access = status.st_uid == geteuid() ? O_RDWR : O_RDONLY;
  const int flags = access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  // Reopened through the descriptor, the very file looked at is opened, whatever has its name now.
  int file = open(("/proc/self/fd/" + std::to_string(path)).c_str(), flags);
  if (file >= 0 || errno != ENOENT) return file;
  // Without /proc: by its name, never through a link, checked to be the same file.
  file = openat(at, kRunLockName, flags | O_NOFOLLOW);
  struct stat opened {};
  if (file >= 0 && (fstat(file, &opened) != 0 || !SameFile(opened, status))) {
    close(file);
    errno = EAGAIN;
    return -1;
  }
  return file;
}

// Opens the lock file in the working directory, making it when it is missing; -1 with errno
// (EEXIST: the name is taken by something that cannot be used and cannot be removed). The
// directory is the one the program's own files are opened in: the working directory's own
// descriptor when workDirectory names it, never one found by mapping its name back.
// A regular file of that name may be held by a run of its owner's at this moment: whoever owns
// it, it is never removed but locked where it is, this user's own through a descriptor for
// writing, another user's through one for reading (a lock needs no more); another user's file
// this user may not even read cannot be used. The entry is looked at through a descriptor that
// opens nothing, so that a pipe or device under the name is never opened; whatever is not a
// regular file (a link, a pipe, a directory) is removed and the lock file made anew. Another
// run may make or replace the file between any two of these steps: then it is looked at again.
int OpenLockFileIn(int at) {
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    const int path = openat(at, kRunLockName, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (path < 0 && errno == ENOENT) {
      const int file = CreateLockFile(at);
      if (file >= 0 || errno != EEXIST) return file;
      continue;  // Made by another run just now: open that one.
    }
    if (path < 0) return -1;
    struct stat status {};
    if (fstat(path, &status) != 0) {
      close(path);
      return -1;
    }
    if (S_ISREG(status.st_mode)) {
      const int file = OpenRegularLockFile(at, path, status);
      const int error = errno;
      close(path);
      if (file >= 0) return file;
      if (error == EAGAIN) continue;
      errno = error == EACCES || error == EPERM ? EEXIST : error;
      return -1;
    }
    close(path);
    struct stat named {};
    if (fstatat(at, kRunLockName, &named, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(named, status)) continue;
    if (unlinkat(at, kRunLockName, S_ISDIR(status.st_mode) ? AT_REMOVEDIR : 0) != 0 && errno != ENOENT) {
      errno = EEXIST;
      return -1;
    }
    const int file = CreateLockFile(at);
    if (file >= 0 || errno != EEXIST) return file;
  }
  errno = EEXIST;
  return -1;
}

// Whether the lock file open as file is still the one that has the lock file's name: another run
// may have removed the name and made a new file meanwhile, and a lock on a file without the name
// locks no one else out.
bool StillNamed(int at, int file) {
  struct stat named {};
  struct stat held {};
  return fstatat(at, kRunLockName, &named, AT_SYMLINK_NOFOLLOW) == 0 && fstat(file, &held) == 0 &&
         named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

Directory LockDirectory(const char* workDirectory) {
  std::string name;
  return OpenParentOfDrivePath((std::string(workDirectory) + kRunLockName).c_str(), &name);
}
}  // namespace

RunLock::~RunLock() {
  if (descriptor_ >= 0) close(descriptor_);
}

void RunLock::Release() {
  if (descriptor_ >= 0) close(descriptor_);
  descriptor_ = -1;
  held_ = false;
}

RunLockState RunLock::Take(const char* workDirectory) {
  if (held_) return RunLockState::Held;
  const Directory directory = LockDirectory(workDirectory);
  if (!directory || directory->Fd() < 0) return RunLockState::Unavailable;
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    if (descriptor_ < 0) {
      descriptor_ = OpenLockFileIn(directory->Fd());
      if (descriptor_ < 0) return errno == EEXIST ? RunLockState::Unusable : RunLockState::Unavailable;
    }
    if (flock(descriptor_, LOCK_EX | LOCK_NB) != 0) {
      return errno == EWOULDBLOCK ? RunLockState::Busy : RunLockState::Unavailable;
    }
    if (StillNamed(directory->Fd(), descriptor_)) {
      held_ = true;
      return RunLockState::Held;
    }
    Release();  // The name now belongs to another file: lock that one.
  }
  return RunLockState::Unusable;
}

RunLockState RunLock::Wait(const char* workDirectory, void (*onWait)()) {
  RunLockState state = Take(workDirectory);
  if (state != RunLockState::Busy) return state;
  if (onWait != nullptr) onWait();
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGTERM);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGHUP);
  // Look again every quarter of a second; the stop signals are blocked, so they are taken here.
  const timespec interval{0, 250'000'000};
  while ((state = Take(workDirectory)) == RunLockState::Busy) {
    if (sigtimedwait(&stops, nullptr, &interval) > 0) return RunLockState::Stopped;
  }
  return state;
}
