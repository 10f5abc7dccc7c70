#pragma once

/// Deletes the file of a drive-form path; never a directory. False when nothing was deleted.
bool DeleteFile(const char* drivePath);
/// Renames a file, replacing an existing target in one step; false on failure.
bool RenameFile(const char* fromDrivePath, const char* toDrivePath);
/// Whether a drive-form path names an existing file or directory.
bool PathExists(const char* drivePath);
