#include "platform/files/FileTimeSteps.h"

#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>

namespace {

constexpr int64_t kMillisecond = 1000000;
constexpr int64_t kSecond = 1000 * kMillisecond;

// File systems whose times move in steps of up to two seconds, or whose times are set by a
// server with a clock of its own.
bool KeepsCoarseTimes(int64_t type) {
  switch (static_cast<uint32_t>(type)) {
    case 0x4d44u:      // FAT
    case 0x2011BAB0u:  // exFAT
    case 0x6969u:      // NFS
    case 0x517Bu:      // SMB
    case 0xFF534D42u:  // CIFS
    case 0xFE534D42u:  // SMB2
    case 0x65735546u:  // FUSE
    case 0x01021997u:  // 9P
    case 0x00c36400u:  // Ceph
      return true;
    default:
      return false;
  }
}

int64_t ClockStep() {
  timespec resolution{};
  if (clock_getres(CLOCK_REALTIME_COARSE, &resolution) != 0) return 10 * kMillisecond;
  return int64_t{resolution.tv_sec} * kSecond + resolution.tv_nsec;
}

}  // namespace

int64_t WallClockNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return int64_t{now.tv_sec} * kSecond + now.tv_nsec;
}

FileVersion VersionOfStatus(const struct stat& status) {
  FileVersion version;
  version.identity = FileIdentity{static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
  version.size = static_cast<uint64_t>(status.st_size);
  version.modifiedNanoseconds = int64_t{status.st_mtim.tv_sec} * kSecond + status.st_mtim.tv_nsec;
  version.changedNanoseconds = int64_t{status.st_ctim.tv_sec} * kSecond + status.st_ctim.tv_nsec;
  return version;
}

int64_t ChangeTimeStep(int fd) {
  static const int64_t clockStep = ClockStep();
  struct statfs system {};
  const bool coarse = fstatfs(fd, &system) != 0 || KeepsCoarseTimes(static_cast<int64_t>(system.f_type));
  // A millisecond more than the steps, for the time between taking the clock and the look.
  return (coarse ? 2 * kSecond : 0) + clockStep + kMillisecond;
}

bool ChangeMayHideLater(int64_t changedNs, int64_t startedNs, int64_t stepNs) {
  // A change time without a fraction of a second comes from a file system that keeps whole
  // seconds (or was set so): a second more.
  if (changedNs % kSecond == 0) stepNs += kSecond;
  return changedNs + stepNs >= startedNs;
}
