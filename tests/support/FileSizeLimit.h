#pragma once

#include <signal.h>
#include <sys/resource.h>

/// While it lives, every file the process writes may grow to at most the given number of bytes,
/// and SIGXFSZ is ignored, so that a write past the limit fails as on a full disk (for root as
/// well). The limit and the signal's handling are restored when it ends.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previousAction_);
    if (getrlimit(RLIMIT_FSIZE, &saved_) != 0) return;
    rlimit limited = saved_;
    limited.rlim_cur = bytes;
    active_ = setrlimit(RLIMIT_FSIZE, &limited) == 0;
  }
  ~FileSizeLimit() {
    if (active_) setrlimit(RLIMIT_FSIZE, &saved_);
    sigaction(SIGXFSZ, &previousAction_, nullptr);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  /// Whether the limit holds.
  bool Active() const { return active_; }

 private:
  struct sigaction previousAction_ {};
  rlimit saved_{};
  bool active_ = false;
};
