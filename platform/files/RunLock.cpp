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
constexpr int kOpenFlags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
// How often opening is tried again when other runs make or replace the file at the same moment.
constexpr int kOpenAttempts = 8;

// Whether file is a lock file of this user's own: a regular file with one link that it owns.
bool OwnLockFile(int file) {
  struct stat status {};
  return fstat(file, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid() && status.st_nlink == 1;
}

int CreateLockFile(int directory) {
  const int file = openat(directory, kRunLockName, kOpenFlags | O_CREAT | O_EXCL, 0600);
  // Whatever the umask: the owner must be able to open it again next time.
  if (file >= 0) fchmod(file, 0600);
  return file;
}

// Opens this user's lock file in the working directory, making it when it is missing; -1 with
// errno (EEXIST: something that is not this user's lock file has its name and cannot be
// removed). The directory is the one the program's own files are opened in: the working
// directory's own descriptor when workDirectory names it, never one found by mapping its name
// back. Whatever else has the name (another user's file, which that user could hold for ever, a
// link, a pipe, a directory) is removed, never opened through, and the lock file made anew.
// Another run may make the file between any two of these steps: then the file it made is taken.
int OpenLockFileIn(int at) {
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    int file = openat(at, kRunLockName, kOpenFlags);
    if (file >= 0 && OwnLockFile(file)) return file;
    if (file >= 0) close(file);
    if (file < 0 && errno != ENOENT && errno != ELOOP && errno != ENXIO && errno != EISDIR &&
        errno != EACCES && errno != EPERM) {
      return -1;
    }
    if (file < 0 && errno == ENOENT) {
      file = CreateLockFile(at);
      if (file >= 0 || errno != EEXIST) return file;
      continue;  // Made by another run just now: open that one.
    }
    struct stat status {};
    if (fstatat(at, kRunLockName, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (unlinkat(at, kRunLockName, S_ISDIR(status.st_mode) ? AT_REMOVEDIR : 0) != 0 && errno != ENOENT) {
      errno = EEXIST;
      return -1;
    }
    file = CreateLockFile(at);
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
