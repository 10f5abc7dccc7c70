#pragma once

/// Whether an existing file may be written as it is.
enum class ExistingFileAccess {
  Missing,      ///< there is no file by that name
  Writable,     ///< a regular file that this user may open for writing
  NotWritable,  ///< read-only for this user, a link, or not a regular file
};

/// Tries to open the file of a drive-form path for writing, without following a link, without
/// blocking and without changing it, and closes it again: the test that a plain open for writing
/// would make, so that root, who may write every file, is refused nothing that it could write.
/// Used before a file is replaced rather than written in place.
ExistingFileAccess ExistingFileWritable(const char* drivePath);
