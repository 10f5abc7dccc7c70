#include "app/RunCommand.h"

#include <cstdlib>

#include "app/DialogRun.h"
#include "app/ExitStatus.h"
#include "app/PathListDialog.h"
#include "app/RunNotification.h"
#include "app/UnattendedFindings.h"
#include "app/UnattendedMetrics.h"
#include "app/UnattendedStart.h"
#include "app/WorkDirectoryLock.h"
#include "core/ProgramTexts.h"
#include "core/RunCounters.h"
#include "engine/RunDriver.h"
#include "platform/system/SystemTime.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "report/ReportFiles.h"
#include "report/RunStatistics.h"
#include "resources/ControlIds.h"
#include "store/DriveLetters.h"
#include "store/Settings.h"

void RunBeginCommand(MainDialogState& dialog) {
  // A start from the window with nothing to check would use up its one run: the user is told
  // to add a path first. An unattended run goes on as before and never waits for an answer.
  if (!dialog.process->AutoRun && dialog.window->GetCount(kIdPathList) == 0) {
    ShowMessageBox(dialog.window, kNoPathsMessage, kErrorTitle);
    return;
  }
  if (!TakeRunLockAtBegin(dialog)) return;
  dialog.Busy = 1;
  dialog.StorageMode = dialog.window->GetCheck(kIdOneFile) ? OneFile : EveryPath;
  if (dialog.process->AutoRun && !UnattendedRunMayStart(dialog)) {
    // Nothing is written: not the path list, not the settings, no stored data, no log.
    dialog.view->SetStatusText(kStatusStoppedByError);
    dialog.runOutcome.couldNotStart = true;
    dialog.process->exitStatus = UnattendedExitStatus(dialog);
    WriteNotStartedMetrics(dialog.process->ProfileName, dialog.process->exitStatus, dialog.StorageMode);
    dialog.view->CloseMainDialog();
    return;
  }
  UnattendedFindings findings(*dialog.process);
  if (dialog.process->AutoRun) {
    findings.Begin(std::getenv(kFindingsFileVariable));
    dialog.findings = &findings;
  }
  if (dialog.SavePaths) SavePathList(dialog);
  SaveSettings(*dialog.process);
  SaveDriveLetters(dialog.process->WorkDirectory);

  // The run pumps messages; a close request from outside is refused until it is over, so that
  // no step touches a dialog that has gone.
  ++dialog.pumpingLoops;
  RunCounters counters;
  RunDialogCheck(dialog, counters);
  dialog.view->HideRunControls();
  ShowRunStatistics(dialog, counters);
  dialog.view->ShowCloseButton();
  WriteReportFiles(dialog);
  NotifyRunEnd(dialog, counters, GetTickCount() - counters.startTick);
  --dialog.pumpingLoops;
  if (dialog.findings == &findings) {
    dialog.findings = nullptr;
    if (!findings.Finish()) dialog.runOutcome.outputFailed = true;
  }

  // Abort, a signal and a full Errors list all leave the stop flag set.
  if (dialog.StopRequested) dialog.runOutcome.stoppedEarly = true;
  dialog.process->exitStatus = UnattendedExitStatus(dialog);
  if (!WriteUnattendedMetrics(dialog, counters)) {
    dialog.runOutcome.outputFailed = true;
    dialog.process->exitStatus = UnattendedExitStatus(dialog);
  }

  // A stop signal closes the window too once its run is over.
  // So does the window's close button when the user chose to stop the run.
  if (dialog.process->AutoRun || dialog.stopBySignal || dialog.closeAfterRun) dialog.view->CloseMainDialog();
}
