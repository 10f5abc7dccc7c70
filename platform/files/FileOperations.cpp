#include "platform/files/FileOperations.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <string>

#include "platform/files/DirectoryHandle.h"
#include "platform/files/FailureInjection.h"
#include "platform/files/FileAt.h"
#include "platform/files/PathWalk.h"

namespace {

// The directory of a drive-form file path and the name it has there.
Directory ParentAndName(const char* drivePath, std::string* name) {
  Directory directory = OpenParentOfDrivePath(drivePath, name);
  if (!directory) return nullptr;
  bool ambiguous = false;
  *name = FindNameIn(*directory, *name, &ambiguous);
  return ambiguous ? nullptr : directory;
}

}  // namespace

bool DeleteFile(const char* drivePath) {
  std::string name;
  const Directory directory = ParentAndName(drivePath, &name);
  return directory && DeleteAt(*directory, name.c_str());
}

bool RenameFile(const char* fromDrivePath, const char* toDrivePath) {
  std::string from;
  std::string to;
  const Directory fromDirectory = ParentAndName(fromDrivePath, &from);
  if (!fromDirectory) return false;
  const Directory toDirectory = ParentAndName(toDrivePath, &to);
  if (!toDirectory) return false;
  return !InjectedFailure(FileOperation::Rename) && RenameAt(*fromDirectory, from.c_str(), *toDirectory, to.c_str());
}

bool PathExists(const char* drivePath) {
  const std::string path = drivePath != nullptr ? drivePath : "";
  if (!path.empty() && path.back() == '\\') return OpenDriveDirectory(path) != nullptr;
  std::string name;
  const Directory directory = ParentAndName(drivePath, &name);
  struct stat status {};
  return directory && fstatat(directory->Fd(), name.c_str(), &status, 0) == 0;
}
