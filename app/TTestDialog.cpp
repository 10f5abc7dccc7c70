/*
 * Acts as window, shared state and view of the main dialog in one object, which the handlers and
 * the run all work on. SetupWindow fills the selection controls; after that, commands go through a
 * table to short handlers that mostly call functions of other layers. Begin, clicked or started
 * from idle time under auto-run, hands control to RunBeginCommand, which calls back the view
 * methods for the status text, the buttons and the closing.
 */
#include "app/TTestDialog.h"

#include <cstdio>

#include "app/BrowserDialog.h"
#include "app/MainDialogSetup.h"
#include "app/PathListDialog.h"
#include "app/RunCommand.h"
#include "platform/system/StringCompare.h"
#include "platform/ui/WindowConstants.h"
#include "report/ResultLists.h"
#include "resources/ControlIds.h"
#include "store/PathListFile.h"
#include "store/Settings.h"

TTestDialog::TTestDialog(TWindow* parent, const char* templateName, ProcessValues& process)
    : TDialog(parent, templateName) {
  // The state's own pointers lead back to this object, so handlers that get only a MainDialogState
  // reach its controls and view.
  window = this;
  this->process = &process;
  view = this;
}

TTestDialog::~TTestDialog() = default;

std::span<const CommandEntry<TTestDialog>> TTestDialog::CommandTable() {
  static const CommandEntry<TTestDialog> table[] = {
      {IDCANCEL, kNotifyClicked, &TTestDialog::CmNothing},
      {IDOK, kNotifyClicked, &TTestDialog::CmNothing},
      {kIdAboutButton, kNotifyClicked, &TTestDialog::CmAbout},
      {kIdRecursive, kNotifyClicked, &TTestDialog::CmRecursive},
      {kIdSavePaths, kNotifyClicked, &TTestDialog::CmSavePaths},
      {kIdBegin, kNotifyClicked, &TTestDialog::CmBegin},
      {kIdAdvancedOptions, kNotifyClicked, &TTestDialog::CmOptions},
      {kIdAddPath, kNotifyClicked, &TTestDialog::CmAddPath},
      {kIdHelp, kNotifyClicked, &TTestDialog::CmHelp},
      {kIdQuit, kNotifyClicked, &TTestDialog::CmQuit},
      {kIdDriveSelector, kNotifySelectionChanged, &TTestDialog::CmDriveChanged},
      {kIdDirectoryList, kNotifySelectionChanged, &TTestDialog::CmDirectoryChanged},
      {kIdPathList, kNotifySelectionChanged, &TTestDialog::CmPathSelected},
      {kIdClose, kNotifyClicked, &TTestDialog::CmClose},
      {kIdAbort, kNotifyClicked, &TTestDialog::CmAbort},
      {kIdNewLabelButton, kNotifyClicked, &TTestDialog::CmEnlargeNew},
      {kIdDeletedLabelButton, kNotifyClicked, &TTestDialog::CmEnlargeDeleted},
      {kIdChangedLabelButton, kNotifyClicked, &TTestDialog::CmEnlargeChanged},
      {kIdBadLabelButton, kNotifyClicked, &TTestDialog::CmEnlargeBad},
      {kIdErrorsLabelButton, kNotifyClicked, &TTestDialog::CmEnlargeErrors},
  };
  return table;
}

// The base class sees a command only when the table has not handled it. A handler may have closed
// the dialog, hence the IsWindow check before closing it here.
bool TTestDialog::DispatchCommand(int id, int notification) {
  const bool handled = DispatchFromTable(*this, CommandTable(), id, notification) ||
                       TDialog::DispatchCommand(id, notification);
  // A stop signal that came during a path-list expansion closes the program once it is over.
  if (stopBySignal && pumpingLoops == 0 && IsWindow()) CloseMainDialog();
  return handled;
}

void TTestDialog::SetupWindow() {
  // The platform keeps no placement record with a size field, so step 1 has nothing to fill.
  TDialog::SetupWindow();
  // While Busy is set, DeleteSelectedPath does nothing, so a selection change during the filling
  // removes no entry.
  Busy = 1;
  for (int& enabled : listEnabled) enabled = 1;
  BuildCurrentBrowsePath(*this);
  // Copied before the next call, so later changes of BrowsePath leave WorkDirectory alone.
  std::snprintf(process->WorkDirectory, sizeof process->WorkDirectory, "%s", BrowsePath);
  BrowseHomeWhenStartedInDataDirectory(*this);
  enlargedList = 0;
  CaptureListPlacements(*this);
  LoadSettings(*process);
  FillDriveSelector(*this);
  BuildPathFileName(*this);
  Recursive = 1;
  StorageMode = EveryPath;
  // Letter case does not count: "korvelin" keeps EveryPath, while another profile name starts with
  // OneFile and has the EveryPath box hidden.
  if (lstrcmpiA(process->ProfileName, "KORVELIN") != 0) {
    StorageMode = OneFile;
    ShowItem(kIdEveryPath, false);
  }
  // Set before SetupPathList, which clears it when the list file was unreadable; the other order
  // would undo that.
  SavePaths = 1;
  SetupPathList(*this);
  SetCheck(kIdRecursive, Recursive);
  SetCheck(kIdSavePaths, SavePaths);
  // RunBeginCommand reads StorageMode back from this check box, so mark and field must agree here.
  SetCheck(kIdOneFile, StorageMode == OneFile ? 1 : 0);
  SetCheck(kIdEveryPath, StorageMode == OneFile ? 0 : 1);
  Busy = 0;
}

bool TTestDialog::IdleAction(long idleCount) {
  if (!process->idleHookCalled) {
    process->idleHookCalled = 1;
    process->PendingAutoRun = process->AutoRun;
  }
  TDialog::IdleAction(idleCount);
  // Under auto-run, a count of 1000 still asks for more idle calls and 1001 begins the run. The
  // pending flag is cleared first because the run pumps messages, and an idle call from there
  // could begin a second one.
  if (idleCount > 1000 && process->PendingAutoRun) {
    process->PendingAutoRun = 0;
    CmBegin();
  }
  // Idle calls are wanted only until the auto-run point has passed; after that the loop waits
  // for input instead of keeping a processor busy.
  return idleCount <= 1000;
}

// The status is shown as the frame's caption; without a parent the text is dropped.
void TTestDialog::SetStatusText(const char* text) {
  if (TWindow* frame = Parent()) {
    frame->SetCaption(text);
    frame->UpdateWindow();
  }
}

void TTestDialog::ShowResultView() {
  for (int id : {kIdAddPath, kIdHelp, kIdSavePaths, kIdRecursive, kIdBegin, kIdQuit,
                 kIdAdvancedOptions}) {
    ShowItem(id, false);
  }
  // Cleared before Abort appears, so this reset cannot swallow a click on it.
  StopRequested = 0;
  for (int id : {kIdIcon, kIdBrowsePath, kIdDriveSelector, kIdDirectoryList, kIdPathList,
                 kIdPathListLabel, kIdInformationLine, kIdStoreDataLabel, kIdAboutButton,
                 kIdEveryPath, kIdOneFile}) {
    ShowItem(id, false);
  }
  ShowItem(kIdAbort, true);
  for (int id : ResultLabelIds) ShowItem(id, true);
  for (int id : kStatisticsIds) ShowItem(id, true);
  for (int id : ResultListIds) ShowItem(id, true);
  for (int id : ResultLabelButtonIds) ShowItem(id, true);
  UpdateWindow();
}

void TTestDialog::HideRunControls() {
  ShowItem(kIdVersion, false);
  ShowItem(kIdAbort, false);
}

void TTestDialog::ShowCloseButton() {
  ShowItem(kIdClose, true);
  SetFocusItem(kIdClose);
}

void TTestDialog::CloseMainDialog() { CloseWindow(IDCANCEL); }

// Takes IDOK and IDCANCEL away from the base dialog, whose own handling would close the window.
void TTestDialog::CmNothing() {}
void TTestDialog::CmAbout() { OpenAbout(*this); }
void TTestDialog::CmRecursive() { ToggleRecursive(*this); }
void TTestDialog::CmSavePaths() { ToggleSavePaths(*this); }
void TTestDialog::CmBegin() { RunBeginCommand(*this); }
void TTestDialog::CmOptions() { OpenOptions(*this); }
void TTestDialog::CmAddPath() { AddPath(*this); }
void TTestDialog::CmHelp() { OpenHelp(*this); }
void TTestDialog::CmQuit() { CloseMainDialog(); }
void TTestDialog::CmDriveChanged() { ChangeDrive(*this); }
void TTestDialog::CmDirectoryChanged() { ChangeDirectory(*this); }
void TTestDialog::CmPathSelected() { DeleteSelectedPath(*this); }
void TTestDialog::CmClose() { CloseMainDialog(); }

// The flag lets the run wind down by itself, and RunBeginCommand then records an early stop from
// it.
void TTestDialog::CmAbort() {
  StopRequested = 1;
  ShowItem(kIdAbort, false);
}

void TTestDialog::CmEnlargeNew() { ToggleEnlargedList(*this, ResultNew); }
void TTestDialog::CmEnlargeDeleted() { ToggleEnlargedList(*this, ResultDeleted); }
void TTestDialog::CmEnlargeChanged() { ToggleEnlargedList(*this, ResultChanged); }
void TTestDialog::CmEnlargeBad() { ToggleEnlargedList(*this, ResultBad); }
void TTestDialog::CmEnlargeErrors() { ToggleEnlargedList(*this, ResultErrors); }
