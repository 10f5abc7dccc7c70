#pragma once

/// Deletes the file of a drive-form path; never a directory. False when nothing was deleted.
bool DeleteFile(const char* drivePath);
/// Whether a drive-form path names an existing file or directory.
bool PathExists(const char* drivePath);
