#pragma once

#include <cstdint>

/// Which file a name stands for: its device and inode.
struct FileIdentity {
  uint64_t device = 0;  ///< st_dev
  uint64_t inode = 0;   ///< st_ino
  bool operator==(const FileIdentity&) const = default;
};

/// What a status read tells of a file's bytes: while none of it changes, neither do they (a
/// write moves the change time, a replacement the identity). Of a directory, the same tells
/// that its entries have not changed: adding, removing or renaming one moves its change time.
struct FileVersion {
  FileIdentity identity;
  uint64_t size = 0;
  int64_t modifiedNanoseconds = 0;
  int64_t changedNanoseconds = 0;
  bool operator==(const FileVersion&) const = default;
};
