/*
 * Resolves a drive-form path to its open parent directory and the file's name on disk, refusing
 * names that are ambiguous by case.
 */
#include "platform/files/DriveFile.h"

Directory OpenParentOfDriveFile(const char* drivePath, std::string* name, OpenFailure* failure) {
  Directory directory = OpenParentOfDrivePath(drivePath, name, failure);
  if (!directory) return nullptr;
  bool ambiguous = false;
  *name = FindNameIn(*directory, *name, &ambiguous);
  if (!ambiguous) return directory;
  if (failure != nullptr) *failure = OpenFailure::NotAllowed;
  return nullptr;
}
