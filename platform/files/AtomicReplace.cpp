#include "platform/files/AtomicReplace.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/files/FailureInjection.h"
#include "platform/files/PathMapping.h"

namespace {

bool IsPlainName(const char* name) {
  return name != nullptr && name[0] != '\0' && std::strcmp(name, ".") != 0 &&
         std::strcmp(name, "..") != 0 && std::strpbrk(name, "\\/") == nullptr;
}

// Makes the rename itself durable; file systems that cannot sync a directory say EINVAL.
bool SyncDirectory(const std::string& directory) {
  int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = (!InjectedFailure(FileOperation::Sync) && fsync(fd) == 0) || errno == EINVAL;
  close(fd);
  return ok;
}

}  // namespace

ReplacementFile::~ReplacementFile() { Abandon(); }

bool ReplacementFile::Begin(const char* targetDrivePath, const char* temporaryName) {
  Abandon();
  if (targetDrivePath == nullptr || !IsPlainName(temporaryName)) return false;
  const char* lastSeparator = std::strrchr(targetDrivePath, '\\');
  if (lastSeparator == nullptr || lastSeparator[1] == '\0') return false;
  std::string target;
  std::string temporary;
  std::string temporaryDrivePath(targetDrivePath, lastSeparator + 1);
  temporaryDrivePath += temporaryName;
  if (!MapToRealPath(targetDrivePath, &target) || !MapToRealPath(temporaryDrivePath.c_str(), &temporary)) {
    return false;
  }
  if (target == temporary) return false;

  if (unlink(temporary.c_str()) != 0 && errno != ENOENT) return false;
  if (!file_.OpenReal(temporary, TextMode::CreateNew)) return false;
  // A settings file that the user made private stays private.
  struct stat status {};
  if (lstat(target.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
    fchmod(file_.Descriptor(), status.st_mode & 0777);
  }
  targetPath_ = target;
  temporaryPath_ = temporary;
  directoryPath_ = target.substr(0, target.rfind('/') + 1);
  active_ = true;
  return true;
}

bool ReplacementFile::Commit() {
  if (!active_) return false;
  active_ = false;
  bool written = file_.Sync();
  written = file_.Close() && written;
  if (!written || InjectedFailure(FileOperation::Rename) ||
      rename(temporaryPath_.c_str(), targetPath_.c_str()) != 0) {
    unlink(temporaryPath_.c_str());
    return false;
  }
  return SyncDirectory(directoryPath_);
}

void ReplacementFile::Abandon() {
  if (!active_) return;
  active_ = false;
  file_.Close();
  unlink(temporaryPath_.c_str());
}
