#pragma once

/// What became of an attempt to take the working directory's run lock.
enum class RunLockState {
  Held,         ///< this process holds it now
  Busy,         ///< another process holds it
  Unavailable,  ///< the lock file cannot be made here (a read-only working directory)
  Unusable,     ///< something else has the lock file's name and cannot be removed, or it is
                ///< another user's lock file that this user may not open
  Stopped,      ///< a stop signal came while waiting for it
};

/// The lock that lets one run at a time use a working directory: an advisory lock (flock) on a
/// file of its own, "korvelin.lck" in the working directory, which the kernel drops when the
/// process ends, however it ends. The file is made with mode 0600. A regular file of that name is
/// never removed, whoever owns it, since its owner's run may hold it: this user's own is locked
/// through a descriptor for writing, another user's through one for reading, and another user's
/// that this user may not read makes the lock Unusable. Anything else by that name (a link, a
/// pipe, a directory) is never opened: it is removed and the file made anew.
/// The lock is held on a descriptor of its own, so no other file the program opens or closes
/// touches it; it stays held until the process ends.
class RunLock {
 public:
  RunLock() = default;
  ~RunLock();
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

  /// Takes the lock of the working directory workDirectory (drive form) if it is free; never
  /// waits.
  RunLockState Take(const char* workDirectory);
  /// Takes the lock, waiting while another process holds it; onWait is called once when the
  /// wait begins. A stop signal (SIGTERM, SIGINT, SIGHUP, blocked as the program blocks them)
  /// ends the wait with Stopped, and the signal is taken.
  RunLockState Wait(const char* workDirectory, void (*onWait)());
  bool Held() const { return held_; }
  /// Lets the lock go and closes the lock file.
  void Release();

 private:
  int descriptor_ = -1;
  bool held_ = false;
};

/// The lock file's name in the working directory.
inline constexpr const char* kRunLockName = "korvelin.lck";
