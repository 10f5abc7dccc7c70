#pragma once

#include <string>

#include "platform/files/DriveFile.h"
#include "platform/files/FailureInjection.h"
#include "platform/files/FileAt.h"
#include "platform/files/PathWalk.h"
#include "platform/files/TextFile.h"
#include "platform/files/WholeFileReader.h"

// File operations that only the tests use, built from the file layer's own calls.

/// Renames the file of a drive-form path (found as the program finds an existing name) to
/// another drive-form path, replacing an existing target in one step; false on failure, and
/// when a rename failure has been injected.
inline bool RenameFile(const char* fromDrivePath, const char* toDrivePath) {
  std::string from;
  std::string to;
  const Directory fromDirectory = OpenParentOfDriveFile(fromDrivePath, &from);
  if (!fromDirectory) return false;
  const Directory toDirectory = OpenParentOfDriveFile(toDrivePath, &to);
  if (!toDirectory) return false;
  return !InjectedFailure(FileOperation::Rename) && RenameAt(*fromDirectory, from.c_str(), *toDirectory, to.c_str());
}

/// Opens the data file of a real path for reading, its directory reached as OpenRealDirectory
/// does and the file opened as WholeFileReader::OpenAt opens it.
inline bool OpenRealDataFile(WholeFileReader& file, const std::string& realPath) {
  std::string name;
  const Directory directory = OpenParentOfRealPath(realPath, &name);
  return directory && file.OpenAt(*directory, name.c_str(), 0);
}

/// Opens file by its real path, its directory reached as OpenRealDirectory does.
inline bool OpenRealTextFile(TextFile& file, const std::string& realPath, TextMode mode) {
  file.Close();
  std::string name;
  const Directory directory = OpenParentOfRealPath(realPath, &name);
  return directory && file.OpenAt(*directory, name.c_str(), mode);
}
