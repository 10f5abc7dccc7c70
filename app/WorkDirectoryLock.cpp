/*
 * Keeps one run lock for the process and turns its states into a yes or no for both ways a run can
 * start. The unattended start waits for the lock, while Begin tries once and reports a busy lock
 * in a message box.
 */
#include "app/WorkDirectoryLock.h"

#include <cstdio>
#include <string>

#include "core/ProgramTexts.h"
#include "platform/files/RunLock.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Dialog.h"

namespace {
// Built on first use and shared by the three functions below, so the release acts on the same
// object that took the lock.
RunLock& TheLock() {
  static RunLock lock;
  return lock;
}

const std::string kUnusableText = std::string("Can't use the lock file ") + kRunLockName;
constexpr char kBusyText[] = "Another run is in progress in this working directory";

void SayWaiting() {
  std::fprintf(stderr, "korvelin: another run is in progress in this working directory; waiting for it to end\n");
  // Flushed so that the notice is out before the wait goes on.
  std::fflush(stderr);
}
}  // namespace

bool TakeRunLockAtStart(const char* workDirectory) {
  switch (TheLock().Wait(workDirectory, &SayWaiting)) {
    case RunLockState::Held:
    case RunLockState::Unavailable:
      return true;
    case RunLockState::Unusable:
      ShowMessageBox(nullptr, kUnusableText.c_str(), kErrorTitle);
      return false;
    case RunLockState::Busy:
    case RunLockState::Stopped:
      break;
  }
  return false;
}

void ReleaseRunLock() { TheLock().Release(); }

bool TakeRunLockAtBegin(MainDialogState& dialog) {
  switch (TheLock().Take(dialog.process->WorkDirectory)) {
    case RunLockState::Held:
    case RunLockState::Unavailable:
      return true;
    case RunLockState::Unusable:
      ShowMessageBox(dialog.window, kUnusableText.c_str(), kErrorTitle);
      return false;
    case RunLockState::Busy:
    case RunLockState::Stopped:
      break;
  }
  ShowMessageBox(dialog.window, kBusyText, kErrorTitle);
  return false;
}
