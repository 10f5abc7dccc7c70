#include "platform/files/WholeFileReader.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "platform/files/PathMapping.h"

namespace {

constexpr off_t kSequentialHintSize = 64 * 1024;

}  // namespace

WholeFileReader::~WholeFileReader() { Close(); }

bool WholeFileReader::Open(const char* drivePath) {
  Close();
  std::string realPath;
  if (!MapToRealPath(drivePath, &realPath)) return false;
  return OpenReal(realPath);
}

bool WholeFileReader::OpenReal(const std::string& realPath) {
  Close();
  // Not updating the access time saves a metadata write per file; only the owner may ask.
  fd_ = open(realPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOATIME);
  if (fd_ < 0) fd_ = open(realPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return false;
  struct stat status {};
  if (fstat(fd_, &status) != 0 || S_ISDIR(status.st_mode)) {
    Close();
    return false;
  }
  if (status.st_size > kSequentialHintSize) posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
  return true;
}

long WholeFileReader::Read(void* buffer, unsigned long count) {
  if (fd_ < 0 || buffer == nullptr) return -1;
  if (count > static_cast<unsigned long>(LONG_MAX)) count = LONG_MAX;
  char* target = static_cast<char*>(buffer);
  unsigned long total = 0;
  // Keep reading until the request is filled, so that a short block means the end of the file.
  while (total < count) {
    ssize_t got = read(fd_, target + total, count - total);
    if (got < 0) {
      if (errno == EINTR) continue;
      return total > 0 ? static_cast<long>(total) : -1;
    }
    if (got == 0) break;
    total += static_cast<unsigned long>(got);
  }
  return static_cast<long>(total);
}

void WholeFileReader::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}
