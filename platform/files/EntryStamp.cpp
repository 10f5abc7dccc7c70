/*
 * Takes size and whole-second modification time from one status read, so both describe the same
 * file.
 */
#include "platform/files/EntryStamp.h"

#include <fcntl.h>
#include <sys/stat.h>

bool RegularFileStampAt(const DirectoryHandle& directory, const char* name, uint64_t* size, int64_t* modified) {
  struct stat status {};
  if (name == nullptr || name[0] == '\0') return false;
  // A link shows its own type here, so S_ISREG refuses it; on failure the outputs stay unwritten.
  if (fstatat(directory.Fd(), name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode)) return false;
  *size = static_cast<uint64_t>(status.st_size);
  *modified = static_cast<int64_t>(status.st_mtime);
  return true;
}
