/*
 * Turns a run's outcome into the exit status, testing the gravest conditions first.
 */
#include "app/ExitStatus.h"

#include "platform/ui/Dialog.h"
#include "resources/ControlIds.h"

int UnattendedExitStatus(const MainDialogState& dialog) {
  if (dialog.process == nullptr || !dialog.process->AutoRun) return kExitFinished;
  const RunOutcome& outcome = dialog.runOutcome;
  // Comes before the Errors count, so a stopped run with entries gives 2.
  if (outcome.couldNotStart || outcome.stoppedEarly || outcome.storeFailed) return kExitStoppedEarly;
  if (dialog.window != nullptr && dialog.window->GetCount(kIdErrorsList) > 0) return kExitFinishedErrors;
  if (outcome.outputFailed) return kExitFinishedErrors;
  return kExitFinished;
}
