#include "platform/files/PrivateProfile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "platform/files/AtomicReplace.h"
#include "platform/files/DirectoryHandle.h"
#include "platform/files/DriveFile.h"
#include "platform/files/FileAt.h"
#include "platform/files/PathWalk.h"
#include "platform/files/PrivateProfileText.h"

namespace {

// What tells one version of a file from another.
struct FileVersion {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};

  bool operator==(const FileVersion& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
           changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
  }
};

FileVersion VersionOf(const struct stat& status) {
  return {status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
}

using SharedText = std::shared_ptr<const PrivateProfileText>;

// The text of the file read last, by its directory and name, for the version it had when it
// was read.
struct ReadCache {
  std::mutex mutex;
  FileIdentity directory;
  std::string name;
  FileVersion version;
  SharedText text;  // nullptr: nothing kept
};

ReadCache& Cache() {
  static ReadCache cache;
  return cache;
}

void Forget() {
  ReadCache& cache = Cache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  cache.text = nullptr;
}

// Reads an open regular file whole and gives the version it had when opened. A file that
// changes while it is read shows another version next time, so the text kept for this one is
// never taken for the new one.
bool ReadOpenFile(int fd, std::string* bytes, FileVersion* version) {
  bytes->clear();
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return false;
  *version = VersionOf(status);
  char block[16384];
  for (;;) {
    const ssize_t got = read(fd, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    bytes->append(block, static_cast<size_t>(got));
  }
}

// The text of the file of a drive-form path, from the cache when the file is still the version
// read last; an empty text when there is no file. nullptr when the file exists but cannot be
// read, or is not a regular file: it is opened through its directory's descriptor, without
// following a link and without blocking, so a pipe or device in its place never holds the
// program.
SharedText ReadText(const char* drivePath) {
  std::string name;
  OpenFailure failure = OpenFailure::None;
  const Directory directory = OpenParentOfDriveFile(drivePath, &name, &failure);
  const SharedText none = std::make_shared<const PrivateProfileText>(std::string());
  if (!directory) return failure == OpenFailure::Missing ? none : nullptr;

  ReadCache& cache = Cache();
  struct stat status {};
  if (fstatat(directory->Fd(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
    std::lock_guard<std::mutex> lock(cache.mutex);
    if (cache.text != nullptr && cache.directory == directory->Identity() && cache.name == name &&
        cache.version == VersionOf(status)) {
      return cache.text;
    }
  }
  const int fd = OpenRegularFileAt(*directory, name.c_str(), LinkRule::NoLinks, &failure).fd;
  if (fd < 0) return failure == OpenFailure::Missing ? none : nullptr;
  std::string bytes;
  FileVersion version;
  const bool read = ReadOpenFile(fd, &bytes, &version);
  close(fd);
  if (!read) return nullptr;
  SharedText text = std::make_shared<const PrivateProfileText>(std::move(bytes));
  std::lock_guard<std::mutex> lock(cache.mutex);
  cache.directory = directory->Identity();
  cache.name = name;
  cache.version = version;
  cache.text = text;
  return text;
}

size_t CopyValue(const std::string& value, char* result, unsigned long capacity) {
  size_t length = value.size() < capacity - 1 ? value.size() : capacity - 1;
  std::memcpy(result, value.data(), length);
  result[length] = '\0';
  return length;
}

}  // namespace

std::shared_ptr<const PrivateProfileText> ReadPrivateProfile(const char* drivePath) {
  if (drivePath == nullptr) return nullptr;
  return ReadText(drivePath);
}

unsigned long GetPrivateProfileString(const char* section, const char* key, const char* defaultText,
                                      char* result, unsigned long capacity, const char* drivePath) {
  if (result == nullptr || capacity == 0) return 0;
  const std::string fallback = defaultText != nullptr ? defaultText : "";
  const SharedText text = ReadPrivateProfile(drivePath);
  std::string value;
  if (text == nullptr || !text->Value(section, key, &value)) return CopyValue(fallback, result, capacity);
  return CopyValue(value, result, capacity);
}

bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* drivePath) {
  const PrivateProfileEntry entry{key, value};
  return WritePrivateProfileStrings(section, std::span(&entry, 1), drivePath);
}

bool WritePrivateProfileStrings(const char* section, std::span<const PrivateProfileEntry> entries,
                                const char* drivePath) {
  if (drivePath == nullptr) return false;
  const SharedText old = ReadText(drivePath);
  if (old == nullptr) return false;
  // Entries that would not read back as the same section, key and value are refused; the others
  // are written all the same.
  bool allTaken = true;
  std::string updated = old->Text();
  for (const PrivateProfileEntry& entry : entries) {
    std::string next;
    if (PrivateProfileWithValue(updated, section, entry.key, entry.value, &next)) {
      updated = std::move(next);
    } else {
      allTaken = false;
    }
  }
  if (updated == old->Text()) return allTaken;

  // A file the user may not write is left as it is, tried as a plain open for writing would try
  // it (so root may write a read-only file).
  ReplacementFile replacement;
  if (!replacement.Begin(drivePath, ExistingTarget::MustBeWritable)) return false;
  bool written = replacement.File().WriteRaw(updated.data(), updated.size());
  if (written) {
    written = replacement.Commit();
  } else {
    replacement.Abandon();
  }
  // The next read takes the file as it now is, whatever became of this write.
  Forget();
  return written && allTaken;
}
