/*
 * Deletes or tests a drive-form path by opening its parent directory first, then acting on the
 * last name relative to that open directory.
 */
#include "platform/files/FileOperations.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <string>

#include "platform/files/DirectoryHandle.h"
#include "platform/files/DriveFile.h"
#include "platform/files/FailureInjection.h"
#include "platform/files/FileAt.h"
#include "platform/files/PathWalk.h"


bool DeleteFile(const char* drivePath) {
  std::string name;
  const Directory directory = OpenParentOfDriveFile(drivePath, &name);
  return directory && DeleteAt(*directory, name.c_str());
}

bool PathExists(const char* drivePath) {
  const std::string path = drivePath != nullptr ? drivePath : "";
  // With a trailing backslash only a directory that opens counts as existing.
  if (!path.empty() && path.back() == '\\') return OpenDriveDirectory(path) != nullptr;
  std::string name;
  const Directory directory = OpenParentOfDriveFile(drivePath, &name);
  struct stat status {};
  // Flags of 0 follow symbolic links, so a dangling link counts as missing.
  return directory && fstatat(directory->Fd(), name.c_str(), &status, 0) == 0;
}
