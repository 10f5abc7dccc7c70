#include "app/RunCommand.h"

#include "resources/ControlIds.h"

void RunBeginCommand(MainDialogState& dialog) {
  // The check itself is not wired in yet: the run goes through its view changes only.
  dialog.Busy = 1;
  dialog.view->SetStatusText("Preparing paths...");
  dialog.view->ShowResultView();
  dialog.view->SetStatusText("Done");
  dialog.view->HideRunControls();
  dialog.view->ShowCloseButton();
  if (dialog.process->AutoRun) dialog.view->CloseMainDialog();
}
