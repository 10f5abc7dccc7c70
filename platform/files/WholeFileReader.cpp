/*
 * Opens a regular file by its name in an open directory and reads it through the descriptor. Each
 * way of opening drops the previous file first, and the result of the open call goes through Take,
 * which records the descriptor, the failure and the version that SteadySinceOpened later compares
 * with. Read moves along the file and uses its first call to learn whether the data was cached,
 * while ReadAt touches neither the position nor that state. Close leaves the failure and the
 * opened version in place.
 */
#include "platform/files/WholeFileReader.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>

#include "platform/files/DriveFile.h"
#include "platform/files/FileAt.h"
#include "platform/files/PathWalk.h"

namespace {

// A file must be larger than this to get the hint; one of exactly 65536 bytes gets none.
constexpr uint64_t kSequentialHintSize = 64 * 1024;

// A kernel or file system that cannot read from the cache only is not asked again.
std::atomic<bool> cachedReadsUnsupported{false};

}  // namespace

bool OpenDirectory::Open(const std::string& realPath) {
  directory_ = OpenRealDirectory(realPath);
  return directory_ != nullptr;
}

void OpenDirectory::Close() { directory_.reset(); }

WholeFileReader::~WholeFileReader() { Close(); }

bool WholeFileReader::Open(const char* drivePath) {
  Close();
  // Set beforehand because a parent directory that cannot be opened returns without reaching Take.
  failure_ = OpenFailure::Failed;
  std::string name;
  const Directory directory = OpenParentOfDriveFile(drivePath, &name);
  return directory && OpenAt(*directory, name.c_str(), 0);
}

bool WholeFileReader::OpenAt(const DirectoryHandle& directory, const char* name, uint64_t expectedSize) {
  Close();
  OpenFailure failure = OpenFailure::None;
  const OpenedFile opened = OpenRegularFileAt(directory, name, LinkRule::SameOwnerLinks, &failure);
  return Take(opened, failure, expectedSize);
}

bool WholeFileReader::OpenListedAt(const DirectoryHandle& directory, const char* name, const FileIdentity& identity,
                                   uint64_t expectedSize) {
  Close();
  OpenFailure failure = OpenFailure::None;
  const OpenedFile opened = OpenListedFileAt(directory, name, identity, &failure);
  return Take(opened, failure, expectedSize);
}

bool WholeFileReader::SteadySinceOpened() const {
  FileVersion now;
  // A status that cannot be read counts as not steady.
  return VersionOfOpenFile(fd_, &now) && now == openedVersion_;
}

bool WholeFileReader::CurrentStatus(FileVersion* version, uint64_t* names) const {
  return VersionAndNamesOfOpenFile(fd_, version, names);
}

bool WholeFileReader::Take(const OpenedFile& opened, OpenFailure failure, uint64_t expectedSize) {
  // A missing descriptor without a reason becomes Failed, so Failure() cannot say None after a
  // failed open.
  failure_ = opened.fd < 0 && failure == OpenFailure::None ? OpenFailure::Failed : failure;
  if (opened.fd < 0) return false;
  fd_ = opened.fd;
  openedVersion_ = opened.version;
  // The larger size decides: 10 KB at opening with 1 MB expected still gets the hint. Its result
  // is ignored, as reading works without it.
  if (std::max(opened.size, expectedSize) > kSequentialHintSize) posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
  return true;
}

bool WholeFileReader::OpenAsListedIn(const OpenDirectory& directory, const char* name, const FileVersion& listed) {
  Close();
  failure_ = OpenFailure::Failed;
  // Checked before the handle is dereferenced, since it is null while no directory is open.
  if (!directory.IsOpen()) return false;
  OpenFailure failure = OpenFailure::None;
  const OpenedFile opened = OpenAsListedAt(*directory.Handle(), name, listed, &failure);
  return Take(opened, failure, listed.size);
}

bool WholeFileReader::OpenListedFileIn(const OpenDirectory& directory, const char* name, const FileIdentity& identity,
                                       uint64_t expectedSize) {
  Close();
  failure_ = OpenFailure::Failed;
  return directory.IsOpen() && OpenListedAt(*directory.Handle(), name, identity, expectedSize);
}

bool WholeFileReader::OpenIn(const OpenDirectory& directory, const char* name, uint64_t expectedSize) {
  Close();
  failure_ = OpenFailure::Failed;
  return directory.IsOpen() && OpenAt(*directory.Handle(), name, expectedSize);
}

void WholeFileReader::ReadAheadWhole() {
  // A length of 0 means up to the end of the file.
  if (fd_ >= 0) posix_fadvise(fd_, 0, 0, POSIX_FADV_WILLNEED);
}

long WholeFileReader::Read(void* buffer, unsigned long count) {
  if (fd_ < 0 || buffer == nullptr) return -1;
  // The count read is returned as a long, so a larger request could not be reported.
  if (count > static_cast<unsigned long>(LONG_MAX)) count = LONG_MAX;
  // Once the flag is set the probe is skipped and FoundUncached() stays false, whatever the cache
  // held. Relaxed order is enough because the flag guards no other data.
  if (firstRead_ && !cachedReadsUnsupported.load(std::memory_order_relaxed)) {
    // The first read asks for cached data only, which tells for free whether the file had to
    // come from the disk; then the plain read below waits for it.
    firstRead_ = false;
    iovec piece{buffer, count};
    // Offset -1 makes the call use and advance the file position, so the next read continues after
    // these bytes.
    ssize_t got = preadv2(fd_, &piece, 1, -1, RWF_NOWAIT);
    if (got > 0) return static_cast<long>(got);
    // Only EAGAIN means that the data was not at hand; a result of 0 or another error goes on to
    // the plain read without marking the file.
    foundUncached_ = got < 0 && errno == EAGAIN;
    if (got < 0 && (errno == EOPNOTSUPP || errno == EINVAL || errno == ENOSYS)) {
      cachedReadsUnsupported.store(true, std::memory_order_relaxed);
    }
  }
  for (;;) {
    ssize_t got = read(fd_, buffer, count);
    if (got >= 0) return static_cast<long>(got);
    // An interrupted read has transferred nothing, so repeating it loses no bytes.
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
  // On failure size is left untouched.
  if (fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) return false;
  *size = static_cast<uint64_t>(status.st_size);
  return true;
}

void WholeFileReader::Close() {
  if (fd_ >= 0) close(fd_);
  // Forgetting the number keeps a second Close, such as the destructor's, from closing a
  // descriptor that has since been reused.
  fd_ = -1;
  firstRead_ = true;
  foundUncached_ = false;
}
