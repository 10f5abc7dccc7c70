#include "platform/files/PathMapping.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/files/InstalledDrives.h"
#include "platform/system/StringCompare.h"

namespace {

// An index from lower-cased names to the first entry of that spelling is trusted only when it
// was built well after the directory's last change: file times come from a coarse clock, so a
// change made in the same clock tick as the listing would leave the time unchanged.
constexpr int64_t kTrustMarginNanoseconds = 100 * 1000000LL;

struct DirectoryCache {
  uint64_t generation = 0;  // Of the drive table the directories were resolved under.
  std::string key;      // Drive letter and directory part of the drive-form path.
  std::string root;     // Mount point of the drive, ending in "/".
  std::string realDir;  // Resolved real directory, ending in "/".
  bool indexValid = false;
  dev_t device = 0;
  ino_t inode = 0;
  timespec modified{};
  std::unordered_map<std::string, std::string> index;  // Lower-cased name -> name on disk.
  // Where each directory component ends in key and in realDir, its backslash or "/" included.
  std::vector<size_t> keyEnds;
  std::vector<size_t> realEnds;
};

std::mutex cacheMutex;
DirectoryCache cache;

bool Exists(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0;
}

std::string LowerAZ(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

int64_t Nanoseconds(const timespec& time) {
  return static_cast<int64_t>(time.tv_sec) * 1000000000LL + time.tv_nsec;
}

// The entry of directory (ending in "/") that equals name without regard to case, or name.
std::string ScanForName(const std::string& directory, const std::string& name) {
  DIR* stream = opendir(directory.c_str());
  if (stream == nullptr) return name;
  std::string found = name;
  while (dirent* entry = readdir(stream)) {
    if (lstrcmpiA(entry->d_name, name.c_str()) == 0) {
      found = entry->d_name;
      break;
    }
  }
  closedir(stream);
  return found;
}

std::string ResolveComponent(const std::string& directory, const std::string& name) {
  if (Exists(directory + name)) return name;
  return ScanForName(directory, name);
}

// Resolves the final name in the cached directory, using and refreshing its name index.
std::string ResolveInCachedDirectory(const std::string& name) {
  if (Exists(cache.realDir + name)) return name;
  struct stat status {};
  if (stat(cache.realDir.c_str(), &status) != 0) return name;
  bool unchanged = cache.indexValid && status.st_dev == cache.device &&
                   status.st_ino == cache.inode &&
                   Nanoseconds(status.st_mtim) == Nanoseconds(cache.modified);
  if (!unchanged) {
    cache.indexValid = false;
    cache.index.clear();
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    if (Nanoseconds(now) - Nanoseconds(status.st_mtim) < kTrustMarginNanoseconds) {
      return ScanForName(cache.realDir, name);
    }
    DIR* stream = opendir(cache.realDir.c_str());
    if (stream == nullptr) return name;
    while (dirent* entry = readdir(stream)) cache.index.emplace(LowerAZ(entry->d_name), entry->d_name);
    closedir(stream);
    cache.indexValid = true;
    cache.device = status.st_dev;
    cache.inode = status.st_ino;
    cache.modified = status.st_mtim;
  }
  auto found = cache.index.find(LowerAZ(name));
  return found != cache.index.end() ? found->second : name;
}

bool ValidComponent(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// A drive-form path taken apart.
struct DrivePathParts {
  char letter = 0;
  std::vector<std::string> directories;
  std::string finalName;  // "" for a path ending in a backslash.
  std::string key;        // Lower-case letter and the directory part, as DirectoryCache::key.
};

bool ParseDrivePath(const char* drivePath, DrivePathParts* parts) {
  if (drivePath == nullptr) return false;
  char letter = drivePath[0];
  bool isLetter = (letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z');
  if (!isLetter || drivePath[1] != ':' || drivePath[2] != '\\') return false;
  const char* start = drivePath + 3;
  const char* lastSeparator = drivePath + 2;
  for (const char* cursor = start; *cursor != '\0'; ++cursor) {
    if (*cursor != '\\') continue;
    std::string name(start, cursor);
    if (!ValidComponent(name)) return false;
    parts->directories.push_back(std::move(name));
    start = cursor + 1;
    lastSeparator = cursor;
  }
  parts->finalName = start;
  if (!parts->finalName.empty() && !ValidComponent(parts->finalName)) return false;
  parts->letter = static_cast<char>(letter | 0x20);
  parts->key.assign(1, parts->letter);
  parts->key.append(drivePath + 1, lastSeparator + 1);
  return true;
}

bool IsDirectory(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// How many leading directories of parts the cache has resolved already and that are still
// directories. A walk down a tree asks for a directory that shares all but its last component
// with the one asked for before; those are not looked up again one by one from the root.
size_t SharedResolvedDirectories(const DrivePathParts& parts, const std::string& root) {
  if (cache.root != root) return 0;
  size_t shared = 0;
  while (shared < cache.keyEnds.size() && shared < parts.directories.size() &&
         parts.key.compare(0, cache.keyEnds[shared], cache.key, 0, cache.keyEnds[shared]) == 0) {
    ++shared;
  }
  if (shared > 0 && !IsDirectory(cache.realDir.substr(0, cache.realEnds[shared - 1]))) return 0;
  return shared;
}

// Makes the cache hold the resolved directory part of parts below root.
void ResolveDirectories(const DrivePathParts& parts, const std::string& root) {
  size_t shared = SharedResolvedDirectories(parts, root);
  std::string directory = root;
  std::vector<size_t> keyEnds;
  std::vector<size_t> realEnds;
  if (shared > 0) {
    directory = cache.realDir.substr(0, cache.realEnds[shared - 1]);
    keyEnds.assign(cache.keyEnds.begin(), cache.keyEnds.begin() + shared);
    realEnds.assign(cache.realEnds.begin(), cache.realEnds.begin() + shared);
  }
  size_t keyEnd = shared > 0 ? keyEnds.back() : 3;
  for (size_t i = shared; i < parts.directories.size(); ++i) {
    directory += ResolveComponent(directory, parts.directories[i]) + "/";
    keyEnd += parts.directories[i].size() + 1;
    keyEnds.push_back(keyEnd);
    realEnds.push_back(directory.size());
  }
  uint64_t generation = cache.generation;
  cache = DirectoryCache();
  cache.generation = generation;
  cache.key = parts.key;
  cache.root = root;
  cache.realDir = directory;
  cache.keyEnds = std::move(keyEnds);
  cache.realEnds = std::move(realEnds);
}

// Whether the cache holds the directory part of parts below root, still a directory.
bool CacheHoldsDirectory(const DrivePathParts& parts, const std::string& root) {
  return cache.key == parts.key && cache.root == root && IsDirectory(cache.realDir);
}

}  // namespace

MapResult MapDrivePath(const char* drivePath, std::string* realPath) {
  DrivePathParts parts;
  if (!ParseDrivePath(drivePath, &parts)) return MapResult::NotDriveForm;
  uint64_t generation = 0;
  std::shared_ptr<const DriveTable> table = CurrentDriveTable(&generation);
  const Drive* drive = table->Find(parts.letter);
  if (drive == nullptr) {
    return table->IsUnmounted(parts.letter) ? MapResult::DriveNotMounted : MapResult::UnknownDrive;
  }
  std::string root = drive->mountPoint;
  if (root.empty() || root.back() != '/') root += '/';

  std::lock_guard<std::mutex> lock(cacheMutex);
  if (cache.generation != generation) {
    cache = DirectoryCache();
    cache.generation = generation;
  }
  // The common case: one more file of the directory resolved last time.
  if (cache.key == parts.key && cache.root == root && !parts.finalName.empty() &&
      Exists(cache.realDir + parts.finalName)) {
    *realPath = cache.realDir + parts.finalName;
    return MapResult::Mapped;
  }
  if (!CacheHoldsDirectory(parts, root)) ResolveDirectories(parts, root);
  *realPath = parts.finalName.empty() ? cache.realDir
                                      : cache.realDir + ResolveInCachedDirectory(parts.finalName);
  return MapResult::Mapped;
}

bool MapToRealPath(const char* drivePath, std::string* realPath) {
  return MapDrivePath(drivePath, realPath) == MapResult::Mapped;
}

void ClearPathMappingCache() {
  std::lock_guard<std::mutex> lock(cacheMutex);
  cache = DirectoryCache();
}
