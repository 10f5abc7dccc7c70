/*
 * Replaces a file by writing a temporary next to it and renaming that over the name. The directory
 * is opened once, and the create, rename and unlink calls work relative to that descriptor, so
 * they stay in one directory even if its path is changed meanwhile.
 */
#include "platform/files/ReplaceFileInDirectory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  // Clears fd_ before closing, so the destructor cannot close the same number again, and reports a
  // failure that the destructor would drop.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return close(fd) == 0;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, const std::string& content) {
  size_t done = 0;
  while (done < content.size()) {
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
  if (name.empty() || name.find('/') != std::string::npos) return false;
  Descriptor folder(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.Get() < 0) return false;

  // A fresh name each time, created exclusively: nothing planted under it can be written through.
  std::random_device random;
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    char suffix[16];
    // The suffix takes 9 characters and a terminator: "a.ini" becomes ".a.ini.0012ab34", for
    // example.
    std::snprintf(suffix, sizeof suffix, ".%08x", static_cast<unsigned>(random()));
    temporary = "." + name + suffix;
    fd = openat(folder.Get(), temporary.c_str(),
                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    // A taken name leads to another try; other errors would fail again.
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  Descriptor file(fd);
  bool written = WriteAll(file.Get(), content) && fchmod(file.Get(), 0644) == 0 &&
                 fsync(file.Get()) == 0;
  // Close stands first so that it runs even after a failed write.
  written = file.Close() && written;
  if (!written || renameat(folder.Get(), temporary.c_str(), folder.Get(), name.c_str()) != 0) {
    unlinkat(folder.Get(), temporary.c_str(), 0);
    return false;
  }
  // The rename has already taken effect, so a failed directory sync does not change the result.
  fsync(folder.Get());
  return true;
}
