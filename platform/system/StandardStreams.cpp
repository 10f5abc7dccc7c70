#include "platform/system/StandardStreams.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace {
bool Reopen(int descriptor) {
  if (fcntl(descriptor, F_GETFD) >= 0 || errno != EBADF) return false;
  const int opened = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (opened >= 0 && opened != descriptor) {
    dup2(opened, descriptor);
    close(opened);
  }
  return true;
}
}  // namespace

StandardStreamsAtStart OpenMissingStandardStreams() {
  StandardStreamsAtStart start;
  // In order, so that a descriptor opened for one of them is not one still missing.
  start.inputClosed = Reopen(STDIN_FILENO);
  start.outputClosed = Reopen(STDOUT_FILENO);
  start.errorClosed = Reopen(STDERR_FILENO);
  // Into a file or a pipe, standard output is written in one piece when the program ends, so
  // that a failure is seen with its own cause by the flush that StandardOutputWritten makes.
  if (isatty(STDOUT_FILENO) != 1) std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
  return start;
}

bool StandardOutputWritten(const StandardStreamsAtStart& start, int earlierError) {
  const bool flushed = std::fflush(stdout) == 0;
  const int error = errno;
  if (start.outputClosed || earlierError != 0) {
    errno = start.outputClosed ? EBADF : earlierError;
    return false;
  }
  if (!flushed || std::ferror(stdout)) {
    errno = flushed ? EIO : error;
    return false;
  }
  return true;
}
