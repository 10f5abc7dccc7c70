/*
 * Reads a directory's identity, owner, mode and version once, when a handle takes over its
 * descriptor, and lists its entries relative to that descriptor. ListDirectory gets a stream of
 * its own from OpenDirectoryStream, reads the status of the names it yields without following
 * links, and sets flags that tell why a listing is not whole. A handle whose descriptor proved
 * unusable holds -1, and listing it gives an empty, incomplete result.
 */
#include "platform/files/DirectoryHandle.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/FileTimeSteps.h"

namespace {

EntryKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::RegularFile;
  if (S_ISDIR(mode)) return EntryKind::Directory;
  if (S_ISLNK(mode)) return EntryKind::SymbolicLink;
  return EntryKind::Other;
}

bool IsDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace

// The clock is read in the initializer list, before fstat: read afterwards, a change made between
// the two would seem older than the status that missed it.
DirectoryHandle::DirectoryHandle(int fd) : fd_(fd), openedAt_(WallClockNanoseconds()) {
  struct stat status {};
  // A descriptor that cannot be examined or is no directory is closed at once; the -1 left in fd_
  // keeps the destructor from closing it again.
  if (fd_ >= 0 && (fstat(fd_, &status) != 0 || !S_ISDIR(status.st_mode))) {
    close(fd_);
    fd_ = -1;
  }
  identity_ = FileIdentity{static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
  owner_ = status.st_uid;
  mode_ = status.st_mode;
  openedVersion_ = VersionOfStatus(status);
  changeTimeStep_ = fd_ >= 0 ? ::ChangeTimeStep(fd_) : 0;
}

// Judged by the owner and mode read when the handle was made; a later change of either does not
// show here.
bool DirectoryHandle::ChangedOnlyByRootAndUs() const {
  // With access lists the group bits are their mask: no group write means no named user's either.
  return fd_ >= 0 && (mode_ & (S_IWGRP | S_IWOTH)) == 0 && (owner_ == 0 || owner_ == geteuid());
}

DirectoryHandle::~DirectoryHandle() {
  if (fd_ >= 0) close(fd_);
}

DIR* OpenDirectoryStream(const DirectoryHandle& directory) {
  // Opening "." anew gives a separate reading position, which a duplicated descriptor would share
  // with the original.
  const int fd = openat(directory.Fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  // On success the stream owns fd, and closedir closes it; only after a failure must it be closed
  // here.
  DIR* stream = fdopendir(fd);
  if (stream == nullptr) close(fd);
  return stream;
}

// A name with capacity 30, for example, adds 30 + 1 + 16 = 47 bytes to the size of the entry.
size_t ListedEntryBytes(const DirectoryEntry& entry) {
  // A name longer than the string's own buffer lives on the heap, with the allocator's overhead.
  const size_t heapName = entry.name.capacity() > 15 ? entry.name.capacity() + 1 + 16 : 0;
  return sizeof(DirectoryEntry) + heapName;
}

DirectoryListing ListDirectory(const DirectoryHandle& directory, const ListingBounds& bounds) {
  DirectoryListing listing;
  listing.listedAt = WallClockNanoseconds();
  size_t bytes = 0;
  DIR* stream = directory.Fd() >= 0 ? OpenDirectoryStream(directory) : nullptr;
  if (stream == nullptr) {
    listing.incomplete = true;
    return listing;
  }
  const int fd = dirfd(stream);
  for (;;) {
    // readdir returns null both at the end and on an error, and only errno tells them apart, so it
    // must be cleared before each call.
    errno = 0;
    const dirent* entry = readdir(stream);
    if (entry == nullptr) {
      if (errno != 0) listing.incomplete = true;
      break;
    }
    if (IsDotOrDotDot(entry->d_name)) continue;
    // A listing called off keeps the entries read so far, unlike one that goes over its budget.
    if (bounds.callOff != nullptr && bounds.callOff->load(std::memory_order_relaxed)) {
      listing.incomplete = true;
      listing.calledOff = true;
      break;
    }
    struct stat status {};
    if (fstatat(fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) listing.incomplete = true;
      continue;
    }
    DirectoryEntry item;
    item.name = entry->d_name;
    item.kind = KindOf(status.st_mode);
    item.size = static_cast<uint64_t>(status.st_size);
    item.modifiedSeconds = static_cast<int64_t>(status.st_mtim.tv_sec);
    const FileVersion version = VersionOfStatus(status);
    item.modifiedNanoseconds = version.modifiedNanoseconds;
    item.changedNanoseconds = version.changedNanoseconds;
    item.identity = FileIdentity{static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
    item.owner = status.st_uid;
    item.mode = status.st_mode & 07777;
    // The vector grows by doubling: what it holds may be twice what its entries need.
    bytes += ListedEntryBytes(item);
    // With mostBytes 1000, a sum of 501 bytes already ends the listing, since 2 * 501 is above it.
    if (bounds.mostBytes != 0 && 2 * bytes > bounds.mostBytes) {
      listing.incomplete = true;
      listing.overBudget = true;
      listing.entries.clear();
      listing.entries.shrink_to_fit();
      break;
    }
    listing.entries.push_back(std::move(item));
  }
  closedir(stream);
  return listing;
}
