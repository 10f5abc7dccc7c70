#include "app/StopSignals.h"

#include <cstdlib>

#include "app/ExitStatus.h"
#include "app/UnattendedMetrics.h"
#include "platform/ui/Dialog.h"
#include "resources/ControlIds.h"

void StopSignalReceived(MainDialogState& dialog, int signal, int count) {
  if (count > 1) std::_Exit(128 + signal);
  dialog.stopBySignal = true;
  dialog.runOutcome.stoppedEarly = true;
  if (dialog.pumpingLoops > 0) {
    // A run (or an expansion of the path list) is pumping: it winds down as after Abort, and the
    // program closes when it is over.
    dialog.StopRequested = 1;
    if (dialog.window != nullptr) dialog.window->ShowItem(kIdAbort, false);
    return;
  }
  dialog.process->exitStatus = UnattendedExitStatus(dialog);
  if (dialog.process->AutoRun) WriteNotStartedMetrics(dialog.process->ProfileName, dialog.process->exitStatus);
  dialog.view->CloseMainDialog();
}
