#include "platform/files/FindFile.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/files/DirectoryHandle.h"
#include "platform/files/FileAttributes.h"
#include "platform/files/InstalledDrives.h"
#include "platform/files/PathWalk.h"

namespace {

constexpr unsigned kMaskedAttributes = kAttributeHidden | kAttributeSystem | kAttributeDirectory;

// Errors that mean an entry or a directory is simply not there (any more): everything else is
// a failure to read what is there.
bool IsAbsence(int error) { return error == ENOENT || error == ENOTDIR || error == ELOOP; }

bool WithinMask(unsigned attributes, unsigned mask) {
  return (attributes & kMaskedAttributes & ~mask) == 0;
}

void FillFromStatus(const char* name, const struct stat& status, unsigned attributes,
                    FindData* data) {
  std::memcpy(data->name, name, std::strlen(name) + 1);
  if ((status.st_mode & S_IWUSR) == 0) attributes |= kAttributeReadOnly;
  data->attributes = attributes;
  data->size = static_cast<uint32_t>(status.st_size);
  data->fullSize = status.st_size > 0 ? static_cast<uint64_t>(status.st_size) : 0;
  PackDosDateTime(static_cast<int64_t>(status.st_mtim.tv_sec), &data->date, &data->time);
}

// Decides whether the entry name of the directory open as directoryFd is reported, and fills
// data when it is. type is the entry's dirent type (DT_UNKNOWN when the file system gives none).
// An entry whose status cannot be read sets *unreadable.
bool EvaluateEntry(int directoryFd, const char* name, unsigned char type, unsigned mask,
                   FindDetail detail, FindData* data, bool* unreadable) {
  if (std::strlen(name) > kLongestName) return false;
  unsigned attributes = name[0] == '.' ? kAttributeHidden : 0;
  if (!WithinMask(attributes, mask)) return false;
  if (type == DT_DIR && !WithinMask(attributes | kAttributeDirectory, mask)) return false;
  if (type == DT_FIFO || type == DT_SOCK || type == DT_CHR || type == DT_BLK) return false;
  if (detail == FindDetail::NamesAndKinds && (type == DT_REG || type == DT_DIR)) {
    // The listing's own type is enough when only names and kinds are wanted.
    std::memcpy(data->name, name, std::strlen(name) + 1);
    data->attributes = attributes | (type == DT_DIR ? kAttributeDirectory : kAttributeArchive);
    data->size = 0;
    data->fullSize = 0;
    data->date = 0;
    data->time = 0;
    data->throughLink = false;
    return true;
  }

  struct stat status {};
  bool throughLink = type == DT_LNK;
  const auto examine = [&](int flags) {
    if (fstatat(directoryFd, name, &status, flags) == 0) return true;
    if (!IsAbsence(errno)) *unreadable = true;
    return false;
  };
  if (!examine(AT_SYMLINK_NOFOLLOW)) return false;
  if (S_ISLNK(status.st_mode)) {
    // A link counts only when it leads to a regular file of its own owner: anybody can make a
    // link to a file only root may read.
    throughLink = true;
    const uid_t linkOwner = status.st_uid;
    if (!examine(0) || !S_ISREG(status.st_mode) || status.st_uid != linkOwner) return false;
  }
  if (S_ISDIR(status.st_mode)) {
    attributes |= kAttributeDirectory;
  } else if (S_ISREG(status.st_mode)) {
    attributes |= kAttributeArchive;
  } else {
    return false;
  }
  if (!WithinMask(attributes, mask)) return false;
  FillFromStatus(name, status, attributes, data);
  data->throughLink = throughLink;
  return true;
}

bool IsLaterThan(const LocalDateTime& a, const LocalDateTime& b) {
  const int left[] = {a.year, a.month, a.day, a.hour, a.minute, a.second};
  const int right[] = {b.year, b.month, b.day, b.hour, b.minute, b.second};
  for (int i = 0; i < 6; ++i) {
    if (left[i] != right[i]) return left[i] > right[i];
  }
  return false;
}

}  // namespace

FindFile::~FindFile() { Close(); }

bool FindFile::First(const char* pattern, unsigned attributeMask, FindData* data,
                     FindDetail detail) {
  Close();
  unreadable_ = false;
  if (pattern == nullptr || data == nullptr) return false;
  const char* lastSeparator = std::strrchr(pattern, '\\');
  if (lastSeparator == nullptr) return false;
  std::string directoryPart(pattern, lastSeparator + 1);
  std::string name(lastSeparator + 1);
  bool wildcard = name == "*.*";
  if (!wildcard && (name.empty() || name.find_first_of("*?") != std::string::npos)) return false;

  OpenFailure failure = OpenFailure::None;
  Directory directory = OpenDriveDirectory(directoryPart, &failure);
  if (!directory) {
    unreadable_ = failure == OpenFailure::Failed;
    return false;
  }
  if (!wildcard) {
    bool ambiguous = false;
    singleNameText_ = FindNameIn(*directory, name, &ambiguous);
    if (ambiguous) return false;
  }
  // A second descriptor with a reading position of its own, given up with the search.
  directoryFd_ = openat(directory->Fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directoryFd_ < 0) {
    unreadable_ = true;
    return false;
  }
  // A directory of a pseudo file system (/proc, /sys, ...) or of an image mount belongs to no
  // drive: what it holds is not files of a disk, and some of it never ends when read.
  if (DeviceHasNoDrive(directory->Identity().device)) {
    unreadable_ = true;
    Close();
    return false;
  }
  // A directory that can be listed but not searched shows names whose files cannot be reached.
  if (faccessat(directoryFd_, ".", R_OK | X_OK, AT_EACCESS) != 0) unreadable_ = true;
  mask_ = attributeMask;
  detail_ = detail;
  if (wildcard) {
    DIR* stream = fdopendir(directoryFd_);
    if (stream == nullptr) {
      unreadable_ = true;
      Close();
      return false;
    }
    directory_ = stream;
    bool driveRoot = directoryPart.size() == 3;
    dotEntriesLeft_ = (!driveRoot && (attributeMask & kAttributeDirectory) != 0) ? 2 : 0;
  } else {
    singleName_ = true;
  }
  if (Next(data)) return true;
  Close();
  return false;
}

bool FindFile::Next(FindData* data) {
  if (data == nullptr || directoryFd_ < 0) return false;
  if (singleName_) {
    if (singleDone_) return false;
    singleDone_ = true;
    return EvaluateEntry(directoryFd_, singleNameText_.c_str(), DT_UNKNOWN, mask_, detail_, data,
                         &unreadable_);
  }
  if (dotEntriesLeft_ > 0 && NextDotEntry(data)) return true;
  return NextFromDirectory(data);
}

bool FindFile::NextDotEntry(FindData* data) {
  while (dotEntriesLeft_ > 0) {
    const char* name = dotEntriesLeft_ == 2 ? "." : "..";
    --dotEntriesLeft_;
    struct stat status {};
    if (fstatat(directoryFd_, name, &status, 0) != 0) continue;
    FillFromStatus(name, status, kAttributeDirectory, data);
    data->throughLink = false;
    return true;
  }
  return false;
}

bool FindFile::NextFromDirectory(FindData* data) {
  DIR* stream = static_cast<DIR*>(directory_);
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(stream);
    if (entry == nullptr) {
      if (errno != 0) unreadable_ = true;
      return false;
    }
    const char* name = entry->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    if (EvaluateEntry(directoryFd_, name, entry->d_type, mask_, detail_, data, &unreadable_)) {
      return true;
    }
  }
}

void FindFile::Close() {
  if (directory_ != nullptr) {
    closedir(static_cast<DIR*>(directory_));  // Also closes directoryFd_.
  } else if (directoryFd_ >= 0) {
    close(directoryFd_);
  }
  directory_ = nullptr;
  directoryFd_ = -1;
  mask_ = 0;
  detail_ = FindDetail::Full;
  dotEntriesLeft_ = 0;
  singleName_ = false;
  singleDone_ = false;
  singleNameText_.clear();
}

uint16_t PackDosDate(int year, int month, int day) {
  return static_cast<uint16_t>((year - 1980) * 512 + month * 32 + day);
}

uint16_t PackDosTime(int hour, int minute, int second) {
  return static_cast<uint16_t>(hour * 2048 + minute * 32 + second / 2);
}

void PackDosLocalDateTime(const LocalDateTime& when, uint16_t* date, uint16_t* time) {
  static constexpr LocalDateTime kEarliest{1980, 1, 1, 0, 0, 0};
  static constexpr LocalDateTime kLatest{2107, 12, 31, 23, 59, 58};
  LocalDateTime value = when;
  if (IsLaterThan(kEarliest, value)) value = kEarliest;
  if (IsLaterThan(value, kLatest)) value = kLatest;
  if (value.second > 59) value.second = 59;  // A leap second has no DOS form.
  *date = PackDosDate(value.year, value.month, value.day);
  *time = PackDosTime(value.hour, value.minute, value.second);
}

void PackDosDateTime(int64_t unixSeconds, uint16_t* date, uint16_t* time) {
  LocalDateTime local{};
  if (!LocalDateTimeFromUnix(unixSeconds, &local)) {
    // Beyond what the C library converts: far before 1980 or far after 2107.
    local = unixSeconds < 0 ? LocalDateTime{1, 1, 1, 0, 0, 0} : LocalDateTime{9999, 1, 1, 0, 0, 0};
  }
  PackDosLocalDateTime(local, date, time);
}
