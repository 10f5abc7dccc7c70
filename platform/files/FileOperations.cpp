#include "platform/files/FileOperations.h"

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/files/FailureInjection.h"
#include "platform/files/PathMapping.h"

bool DeleteFile(const char* drivePath) {
  std::string realPath;
  if (!MapToRealPath(drivePath, &realPath)) return false;
  struct stat status {};
  if (lstat(realPath.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) return false;
  return unlink(realPath.c_str()) == 0;
}

bool RenameFile(const char* fromDrivePath, const char* toDrivePath) {
  std::string from;
  std::string to;
  if (!MapToRealPath(fromDrivePath, &from) || !MapToRealPath(toDrivePath, &to)) return false;
  struct stat status {};
  if (lstat(from.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) return false;
  return !InjectedFailure(FileOperation::Rename) && rename(from.c_str(), to.c_str()) == 0;
}

bool PathExists(const char* drivePath) {
  std::string realPath;
  if (!MapToRealPath(drivePath, &realPath)) return false;
  struct stat status {};
  return stat(realPath.c_str(), &status) == 0;
}
