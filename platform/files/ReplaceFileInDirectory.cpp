/*
 * Replaces a file by writing a temporary with a leading dot in the same directory and renaming it
 * over the target. The free functions drive one ReplacementAt, which owns its own directory
 * descriptor, the temporary's descriptor and the temporary's name. Begin has to succeed before
 * Write and Commit can; Abandon is the shared way out, and it removes the temporary as long as its
 * name is still set.
 */
#include "platform/files/ReplaceFileInDirectory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

namespace {

bool WriteAll(int fd, const std::string& content) {
  size_t done = 0;
  while (done < content.size()) {
    // write may take fewer bytes than asked: with 4 of 10 taken, the next call starts at byte 4
    // and asks for 6.
    const ssize_t written = write(fd, content.data() + done, content.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<size_t>(written);
  }
  return true;
}

}  // namespace

bool ReplaceFileInDirectory(const std::string& directory, const std::string& name,
                            const std::string& content) {
  const int folder = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return false;
  const bool replaced = ReplaceFileAt(folder, name, content, 0644);
  close(folder);
  return replaced;
}

bool ReplaceFileAt(int directoryFd, const std::string& name, const std::string& content,
                   unsigned mode) {
  ReplacementAt replacement;
  return replacement.Begin(directoryFd, name) && replacement.Write(content) &&
         replacement.Commit(mode);
}

ReplacementAt::~ReplacementAt() { Abandon(); }

bool ReplacementAt::Begin(int directoryFd, const std::string& name) {
  Abandon();
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
    return false;
  }
  // A duplicate of its own, so the caller may close directoryFd before Commit.
  directory_ = fcntl(directoryFd, F_DUPFD_CLOEXEC, 0);
  if (directory_ < 0) return false;
  name_ = name;
  // A fresh name each time, created exclusively: nothing planted under it can be written through.
  std::random_device random;
  for (int attempt = 0; attempt < 16 && fd_ < 0; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%08x", static_cast<unsigned>(random()));
    temporary_ = "." + name + suffix;
    fd_ = openat(directory_, temporary_.c_str(),
                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    // Only a name already taken is worth another try with a new suffix.
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ >= 0) return true;
  Abandon();
  return false;
}

bool ReplacementAt::Write(const std::string& content) {
  if (fd_ < 0 || failed_) return false;
  failed_ = !WriteAll(fd_, content);
  return !failed_;
}

bool ReplacementAt::Commit(unsigned mode) {
  if (fd_ < 0) return false;
  bool written = !failed_ && fchmod(fd_, static_cast<mode_t>(mode)) == 0 && fsync(fd_) == 0;
  // close stands left of && so that the descriptor is closed even when an earlier step failed.
  written = close(fd_) == 0 && written;
  fd_ = -1;
  if (!written || renameat(directory_, temporary_.c_str(), directory_, name_.c_str()) != 0) {
    Abandon();
    return false;
  }
  // After the rename nothing has this name any more; cleared, it keeps Abandon from unlinking it.
  temporary_.clear();
  fsync(directory_);
  Abandon();
  return true;
}

void ReplacementAt::Abandon() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (directory_ >= 0 && !temporary_.empty()) unlinkat(directory_, temporary_.c_str(), 0);
  temporary_.clear();
  if (directory_ >= 0) close(directory_);
  directory_ = -1;
  failed_ = false;
}

