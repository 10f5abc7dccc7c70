#include "platform/files/WholeFileReader.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>

#include "platform/files/PathMapping.h"

namespace {

constexpr off_t kSequentialHintSize = 64 * 1024;

// Not updating the access time saves a metadata write per file, but only the owner (or root)
// may ask for it; once refused, it is not asked again, which saves a second open per file.
// Files are read by several threads at once.
std::atomic<bool> noAccessTimeRefused{false};

// A kernel or file system that cannot read from the cache only is not asked again.
std::atomic<bool> cachedReadsUnsupported{false};

int OpenForReading(int directoryFd, const char* path, int extraFlags = 0) {
  const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | extraFlags;
  if (!noAccessTimeRefused) {
    int fd = openat(directoryFd, path, flags | O_NOATIME);
    if (fd >= 0 || errno != EPERM) return fd;
    noAccessTimeRefused = true;
  }
  return openat(directoryFd, path, flags);
}

}  // namespace

OpenDirectory::~OpenDirectory() { Close(); }

bool OpenDirectory::Open(const std::string& realPath) {
  Close();
  fd_ = open(realPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return fd_ >= 0;
}

void OpenDirectory::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

WholeFileReader::~WholeFileReader() { Close(); }

bool WholeFileReader::Open(const char* drivePath) {
  Close();
  std::string realPath;
  if (!MapToRealPath(drivePath, &realPath)) return false;
  return OpenReal(realPath);
}

bool WholeFileReader::OpenReal(const std::string& realPath) {
  Close();
  fd_ = OpenForReading(AT_FDCWD, realPath.c_str());
  uint64_t size = 0;
  if (fd_ < 0 || !TakeRegularFile(&size)) return false;
  if (size > static_cast<uint64_t>(kSequentialHintSize)) posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
  return true;
}

// Between the listing and the open another process may put a pipe or a device (/dev/zero
// through a link, say) in a file's place; read, a pipe would pass for an empty file and a device
// might never end.
bool WholeFileReader::TakeRegularFile(uint64_t* size) {
  struct stat status {};
  if (fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) {
    Close();
    return false;
  }
  *size = static_cast<uint64_t>(status.st_size);
  typeKnown_ = true;
  return true;
}

bool WholeFileReader::OpenListedFileIn(const OpenDirectory& directory, const char* name,
                                       uint64_t expectedSize) {
  Close();
  if (directory.fd_ < 0 || name == nullptr || name[0] == '\0' || std::strchr(name, '/')) {
    return false;
  }
  fd_ = OpenForReading(directory.fd_, name, O_NOFOLLOW);
  if (fd_ < 0) return false;
  if (expectedSize > static_cast<uint64_t>(kSequentialHintSize)) {
    posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
  }
  return true;
}

bool WholeFileReader::ConfirmRegularFile() {
  if (fd_ < 0) return false;
  if (typeKnown_) return true;
  uint64_t size = 0;
  return TakeRegularFile(&size);
}

bool WholeFileReader::OpenIn(const OpenDirectory& directory, const char* name,
                             uint64_t expectedSize) {
  Close();
  if (directory.fd_ < 0 || name == nullptr || name[0] == '\0' || std::strchr(name, '/')) {
    return false;
  }
  fd_ = OpenForReading(directory.fd_, name);
  uint64_t size = 0;
  if (fd_ < 0 || !TakeRegularFile(&size)) return false;
  if (expectedSize > static_cast<uint64_t>(kSequentialHintSize)) {
    posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
  }
  return true;
}

void WholeFileReader::ReadAheadWhole() {
  if (fd_ >= 0) posix_fadvise(fd_, 0, 0, POSIX_FADV_WILLNEED);
}

long WholeFileReader::Read(void* buffer, unsigned long count) {
  if (fd_ < 0 || buffer == nullptr) return -1;
  if (count > static_cast<unsigned long>(LONG_MAX)) count = LONG_MAX;
  if (firstRead_ && !cachedReadsUnsupported) {
    // The first read asks for cached data only, which tells for free whether the file had to
    // come from the disk; then the plain read below waits for it.
    firstRead_ = false;
    iovec piece{buffer, count};
    ssize_t got = preadv2(fd_, &piece, 1, -1, RWF_NOWAIT);
    if (got > 0) return static_cast<long>(got);
    foundUncached_ = got < 0 && errno == EAGAIN;
    if (got < 0 && (errno == EOPNOTSUPP || errno == EINVAL || errno == ENOSYS)) {
      cachedReadsUnsupported = true;
    }
  }
  for (;;) {
    ssize_t got = read(fd_, buffer, count);
    if (got >= 0) return static_cast<long>(got);
    if (errno != EINTR) return -1;
  }
}

long WholeFileReader::ReadAt(void* buffer, unsigned long count, uint64_t offset) const {
  if (fd_ < 0 || buffer == nullptr) return -1;
  if (count > static_cast<unsigned long>(LONG_MAX)) count = LONG_MAX;
  for (;;) {
    ssize_t got = pread(fd_, buffer, count, static_cast<off_t>(offset));
    if (got >= 0) return static_cast<long>(got);
    if (errno != EINTR) return -1;
  }
}

bool WholeFileReader::RegularFileSize(uint64_t* size) {
  if (fd_ < 0) return false;
  struct stat status {};
  if (fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) return false;
  typeKnown_ = true;
  *size = static_cast<uint64_t>(status.st_size);
  return true;
}

void WholeFileReader::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  firstRead_ = true;
  foundUncached_ = false;
  typeKnown_ = false;
}
