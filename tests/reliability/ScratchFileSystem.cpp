/*
 * Gives a test a tmpfs whose free space and free inodes it can set. Mount first enters a separate
 * mount namespace and then mounts; the Leave methods take up the surplus with filler files and
 * measure again to confirm the result. RemoveFillers undoes both, and the destructor unmounts.
 */
#include "tests/reliability/ScratchFileSystem.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr char kSpaceFiller[] = ".space-filler";

std::string Reason(const char* step) { return std::string(step) + ": " + std::strerror(errno); }

// Once per process: a mount namespace of its own in which mounts do not propagate back.
bool EnterPrivateNamespace(std::string* why) {
  static bool entered = false;
  static std::string failure;
  if (entered) return true;
  // The first failure is final: later calls repeat its reason without trying again.
  if (!failure.empty()) {
    *why = failure;
    return false;
  }
  // unshare comes first, because marking the mounts private before it would change those of the
  // namespace shared with other processes.
  if (unshare(CLONE_NEWNS) != 0) {
    failure = Reason("a mount namespace of its own (unshare) needs root");
  } else if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    failure = Reason("making the mounts private");
  } else {
    entered = true;
    return true;
  }
  *why = failure;
  return false;
}

}  // namespace

ScratchFileSystem::~ScratchFileSystem() {
  // MNT_DETACH takes the mount away even while files on it are open.
  if (mounted_) umount2(directory_.c_str(), MNT_DETACH);
}

bool ScratchFileSystem::Mount(const std::filesystem::path& directory, uint64_t bytes, uint64_t inodes,
                              std::string* why) {
  if (!EnterPrivateNamespace(why)) return false;
  const std::string options = "size=" + std::to_string(bytes) + ",nr_inodes=" + std::to_string(inodes) + ",mode=0755";
  if (mount("tmpfs", directory.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    *why = Reason("mounting a tmpfs");
    return false;
  }
  directory_ = directory;
  mounted_ = true;
  return true;
}

uint64_t ScratchFileSystem::FreeBytes() const {
  struct statvfs status {};
  if (statvfs(directory_.c_str(), &status) != 0) return 0;
  return static_cast<uint64_t>(status.f_bavail) * status.f_frsize;
}

uint64_t ScratchFileSystem::FreeInodes() const {
  struct statvfs status {};
  if (statvfs(directory_.c_str(), &status) != 0) return 0;
  return status.f_favail;
}

bool ScratchFileSystem::LeaveFreeBytes(uint64_t bytes) {
  const uint64_t free = FreeBytes();
  if (free < bytes) return false;
  const std::string path = (directory_ / kSpaceFiller).string();
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // fallocate refuses a length of 0, hence the first test. With 4096-byte pages and 1048576 bytes
  // free, asking for 10000 takes 254 pages and leaves 8192, so the method returns false.
  bool ok = free == bytes || fallocate(fd, 0, 0, static_cast<off_t>(free - bytes)) == 0;
  close(fd);
  return ok && FreeBytes() == bytes;
}

bool ScratchFileSystem::LeaveFreeInodes(uint64_t inodes) {
  while (FreeInodes() > inodes) {
    const std::string path = (directory_ / (".inode-filler-" + std::to_string(inodeFillers_))).string();
    // O_EXCL makes sure that each filler is a new inode; the number in the name carries on across
    // calls.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    close(fd);
    ++inodeFillers_;
  }
  return FreeInodes() == inodes;
}

void ScratchFileSystem::RemoveFillers() {
  unlink((directory_ / kSpaceFiller).c_str());
  for (; inodeFillers_ > 0; --inodeFillers_) {
    unlink((directory_ / (".inode-filler-" + std::to_string(inodeFillers_ - 1))).c_str());
  }
}
