/*
 * Finds out whether a drive-form path leads to a regular file that can be written, by looking at
 * the entry, opening it for real and comparing the two results.
 */
#include "platform/files/ExistingFileAccess.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/files/PathMapping.h"

ExistingFileAccess ExistingFileWritable(const char* drivePath) {
  std::string real;
  if (!MapToRealPath(drivePath, &real)) return ExistingFileAccess::Missing;
  struct stat status {};
  if (lstat(real.c_str(), &status) != 0) {
    return errno == ENOENT ? ExistingFileAccess::Missing : ExistingFileAccess::NotWritable;
  }
  if (!S_ISREG(status.st_mode)) return ExistingFileAccess::NotWritable;
  const int file = open(real.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (file < 0) return ExistingFileAccess::NotWritable;
  struct stat opened {};
  // The entry may be replaced between lstat and open; equal device and inode numbers show that the
  // descriptor belongs to the file first looked at.
  const bool same = fstat(file, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_dev == status.st_dev &&
                    opened.st_ino == status.st_ino;
  close(file);
  return same ? ExistingFileAccess::Writable : ExistingFileAccess::NotWritable;
}
