/*
 * Recognises the systemd journal by comparing the device and inode named in JOURNAL_STREAM with
 * those fstat reports for the descriptor; both prefix functions rest on that test, made anew at
 * each call.
 */
#include "platform/system/JournalStream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

bool IsJournalStream(int fd) {
  const char* stream = std::getenv("JOURNAL_STREAM");
  if (stream == nullptr) return false;
  uintmax_t device = 0;
  uintmax_t inode = 0;
  char end = '\0';
  // The trailing %c catches leftover text: "8:1234" converts two items and passes, "8:1234x"
  // converts three and is refused.
  if (std::sscanf(stream, "%" SCNuMAX ":%" SCNuMAX "%c", &device, &inode, &end) != 2) return false;
  struct stat status {};
  if (fstat(fd, &status) != 0) return false;
  return static_cast<uintmax_t>(status.st_dev) == device && static_cast<uintmax_t>(status.st_ino) == inode;
}

const char* JournalPrefix(int priority, int fd) {
  static const char* const prefixes[] = {"<0>", "<1>", "<2>", "<3>", "<4>", "<5>", "<6>", "<7>"};
  if (priority < 0 || priority > 7 || !IsJournalStream(fd)) return "";
  return prefixes[priority];
}

const char* StandardErrorPrefix(int priority) { return JournalPrefix(priority, STDERR_FILENO); }

const char* StandardErrorLineStart() { return isatty(STDERR_FILENO) == 1 ? "\r\033[K" : ""; }
