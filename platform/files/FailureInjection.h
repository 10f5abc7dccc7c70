#pragma once

// A seam for tests of failing disks, in builds with test hooks only (platform/system/TestHooks.h):
// the environment variable KORVELIN_FAIL_IO names one operation of the file layer, the number of its call that is to fail and the
// error it fails with (EIO, ENOSPC or EOPNOTSUPP), such as "write:3:EIO" or "rename:1:ENOSPC".
// That call then fails with
// errno set, and a line on standard error tells which failure was injected.

/// The operations of the file layer that can be made to fail.
enum class FileOperation {
  Create,  ///< opening a file for writing
  Write,   ///< writing buffered text to a file
  Sync,    ///< forcing a file or a directory to the disk
  Close,   ///< closing a file that was written
  Rename,  ///< renaming a file
};

/// Whether this call of operation is to fail; sets errno when it is. Always false without
/// KORVELIN_FAIL_IO, and always false in a build without test hooks.
bool InjectedFailure(FileOperation operation);

/// Reads KORVELIN_FAIL_IO again and counts the calls afresh, for a test that sets it in its own
/// process; the setting is otherwise read once, at the first call.
void ReloadFailureInjection();
