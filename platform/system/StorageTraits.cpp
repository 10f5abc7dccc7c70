/*
 * Asks the kernel whether a file's start is cached and whether a device rotates.
 * DeviceKindOfOpenFile takes a device number from fstat and hands it to DeviceKindOf, which reads
 * sysfs and has the text classified. What cannot be determined comes back as Unknown, or as false
 * from DeviceOfPath.
 */
#include "platform/system/StorageTraits.h"

#include <errno.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/uio.h>

#include <fstream>

namespace {

// An unreadable file gives an empty line, which is classified as Unknown and sends DeviceKindOf on
// to its next path.
std::string FirstLine(const std::string& path) {
  std::ifstream file(path);
  std::string line;
  if (file) std::getline(file, line);
  return line;
}

}  // namespace

CacheState ProbeFirstBlockCached(int fd, void* buffer, unsigned long size) {
  if (fd < 0 || buffer == nullptr || size == 0) return CacheState::Unknown;
  iovec piece{buffer, size};
  const ssize_t got = preadv2(fd, &piece, 1, 0, RWF_NOWAIT);
  // A short read counts too: even fewer bytes than size came without waiting.
  if (got >= 0) return CacheState::Cached;
  if (errno == EAGAIN) return CacheState::Uncached;
  return CacheState::Unknown;
}

DeviceKind DeviceKindFromFlagText(const std::string& text) {
  if (text.empty()) return DeviceKind::Unknown;
  if (text[0] == '0') return DeviceKind::NonRotational;
  if (text[0] == '1') return DeviceKind::Rotational;
  return DeviceKind::Unknown;
}

DeviceKind DeviceKindOf(uint64_t device) {
  const std::string base = "/sys/dev/block/" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
  // A whole disk has its own queue; a partition's queue is its parent's.
  for (const char* queue : {"/queue/rotational", "/../queue/rotational"}) {
    // The kernel follows a link such as 8:1 before applying "..", so the second path reaches the
    // disk above a partition.
    const DeviceKind kind = DeviceKindFromFlagText(FirstLine(base + queue));
    if (kind != DeviceKind::Unknown) return kind;
  }
  return DeviceKind::Unknown;
}

DeviceKind DeviceKindOfOpenFile(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0) return DeviceKind::Unknown;
  return DeviceKindOf(static_cast<uint64_t>(status.st_dev));
}

bool DeviceOfPath(const std::string& path, uint64_t* device) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return false;
  *device = static_cast<uint64_t>(status.st_dev);
  return true;
}
