/*
 * Walks a directory tree depth first in a repeatable order that ignores ASCII case, and reads
 * single files in fixed-size blocks. The walk lists and sorts one directory at a time, passes its
 * files to the visitor, then recurses into its subdirectories. Each directory stream is closed
 * before any visit or recursion, so depth costs no open descriptors. Reading is separate from
 * walking: a visitor that wants the content makes that call itself.
 */
#include "bench/walk_order.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

struct Listing {
  std::vector<std::pair<std::string, uint64_t>> files;
  std::vector<std::string> subdirectories;
};

bool ListDirectory(const std::string& directory, bool statEntries, Listing* listing) {
  const int directoryFd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directoryFd < 0) return false;
  // On success the stream owns the descriptor and closedir releases it; only the failure path
  // closes it directly.
  DIR* stream = fdopendir(directoryFd);
  if (stream == nullptr) {
    close(directoryFd);
    return false;
  }
  while (dirent* entry = readdir(stream)) {
    if (IsSkippedName(entry->d_name)) continue;
    bool isDirectory = entry->d_type == DT_DIR;
    bool isFile = entry->d_type == DT_REG;
    uint64_t size = 0;
    // A link reported as DT_LNK is followed here: one to a regular file counts as a file, with its
    // target's size even without statEntries, while one to a directory is dropped, so it cannot
    // lead the walk into a cycle.
    if (statEntries || entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
      struct stat status {};
      if (fstatat(directoryFd, entry->d_name, &status, 0) != 0) continue;
      isDirectory = S_ISDIR(status.st_mode) && entry->d_type != DT_LNK;
      isFile = S_ISREG(status.st_mode);
      size = static_cast<uint64_t>(status.st_size);
    }
    if (isFile) {
      listing->files.emplace_back(entry->d_name, size);
    } else if (isDirectory) {
      listing->subdirectories.emplace_back(entry->d_name);
    }
  }
  closedir(stream);
  std::sort(listing->files.begin(), listing->files.end(),
            [](const auto& a, const auto& b) { return LowerNameLess(a.first, b.first); });
  // The program keeps the paths as "parent\name\", so a subdirectory sorts by its name
  // followed by the separator.
  std::sort(listing->subdirectories.begin(), listing->subdirectories.end(),
            [](const std::string& a, const std::string& b) {
              // Backslash (0x5C) sorts after '-' (0x2D), so "ab-c" comes before "ab", the reverse
              // of comparing the bare names.
              return LowerNameLess(a + '\\', b + '\\');
            });
  return true;
}

bool WalkDirectory(const std::string& directory, bool statEntries,
                   const std::function<void(const std::string&, uint64_t)>& visit,
                   WalkTotals* totals) {
  Listing listing;
  if (!ListDirectory(directory, statEntries, &listing)) {
    std::fprintf(stderr, "cannot list %s: %s\n", directory.c_str(), std::strerror(errno));
    return false;
  }
  ++totals->directories;
  std::string path = directory;
  if (path.empty() || path.back() != '/') path += '/';
  const size_t stem = path.size();
  for (const auto& [name, size] : listing.files) {
    // One buffer serves all entries, so a visitor must copy the path to keep it.
    path.resize(stem);
    path += name;
    ++totals->files;
    visit(path, size);
  }
  bool ok = true;
  for (const std::string& name : listing.subdirectories) {
    path.resize(stem);
    path += name;
    // The call stands left of && so that siblings are still walked after a failure.
    ok = WalkDirectory(path, statEntries, visit, totals) && ok;
  }
  return ok;
}

}  // namespace

bool IsSkippedName(const char* name) {
  if (name[0] == '.') return true;
  static const char kCheckFile[] = "korvelin.chk";
  // The count includes the terminating zero, so "korvelin.chk.tmp" does not match and a shorter
  // name stops at its own end.
  for (size_t k = 0; k < sizeof kCheckFile; ++k) {
    if (LowerAscii(name[k]) != kCheckFile[k]) return false;
  }
  return true;
}

bool LowerNameLess(const std::string& a, const std::string& b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t k = 0; k < common; ++k) {
    const auto left = static_cast<unsigned char>(LowerAscii(a[k]));
    const auto right = static_cast<unsigned char>(LowerAscii(b[k]));
    if (left != right) return left < right;
  }
  return a.size() < b.size();
}

bool WalkTree(const std::string& root, bool statEntries,
              const std::function<void(const std::string&, uint64_t)>& visit,
              WalkTotals* totals) {
  return WalkDirectory(root, statEntries, visit, totals);
}

int64_t ReadWholeFile(const char* path, unsigned char* buffer) {
  // The same open flags as the program: no access-time update where the owner may ask for it.
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOATIME);
  if (fd < 0) fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  int64_t total = 0;
  for (;;) {
    const ssize_t got = read(fd, buffer, kBenchReadSize);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    total += got;
    // A short block ends the file without another call: 70000 bytes take reads of 32768, 32768 and
    // 4464.
    if (static_cast<size_t>(got) < kBenchReadSize) break;
  }
  close(fd);
  return total;
}
