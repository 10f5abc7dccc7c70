#pragma once

#include "core/FindingSink.h"
#include "core/ProgramTypes.h"
#include "core/RunOutcome.h"

class TDialog;

/// The main dialog's view operations that the run calls; the main dialog implements them.
struct MainDialogView {
  virtual ~MainDialogView() = default;
  /// Sets the main window's caption, which serves as status line, and repaints at once.
  virtual void SetStatusText(const char* text) = 0;
  /// Switches from the selection view to the result view.
  virtual void ShowResultView() = 0;
  /// Hides the version line and the Abort button at the end of a run.
  virtual void HideRunControls() = 0;
  /// Shows the Close button and gives it the keyboard focus.
  virtual void ShowCloseButton() = 0;
  /// Closes the main dialog, which ends the program.
  virtual void CloseMainDialog() = 0;
};


/// The main dialog's fields that the handlers of every layer share, in their declared order.
/// The main dialog derives from this record; `window` is the dialog itself, whose controls the
/// handlers address by id.
struct MainDialogState {
  TDialog* window = nullptr;
  ProcessValues* process = nullptr;
  MainDialogView* view = nullptr;

  int Recursive = 0;
  int SavePaths = 0;
  int StopRequested = 0;
  int Busy = 0;
  int listEnabled[kResultCategoryCount] = {0, 0, 0, 0, 0};
  int StorageMode = EveryPath;
  int enlargedList = 0;
  int areaTop = 0;
  int listTop[kResultCategoryCount] = {0, 0, 0, 0, 0};
  int areaBottom = 0;
  int listBottom[kResultCategoryCount] = {0, 0, 0, 0, 0};
  char BrowsePath[kPathCapacity] = "";
  /// `ProfileName` + ".PTH", built by the set-up step.
  char PathFileName[kPathCapacity] = "";

  /// Nesting depth of loops that pump messages while they work (the run, a path-list expansion).
  /// A close request from outside is refused while it is above 0.
  int pumpingLoops = 0;

  /// Set when a stop was asked for by a signal rather than by Abort: the file being read may then
  /// be abandoned, so that the run ends within a second.
  bool stopBySignal = false;
  /// Set when the user asked to close the window during a run and chose to stop it: the window
  /// closes once the run is over.
  bool closeAfterRun = false;
  /// Set when the saved path list could not be read or had an improper format: an unattended run
  /// then does not start.
  bool pathListUnusable = false;
  /// Set when there was no path list file at all: an unattended run then does not start.
  bool pathListMissing = false;
  /// When set, every result entry is handed to it too (an unattended run's findings).
  FindingSink* findings = nullptr;
  /// How the last run ended; filled in by the run, read for the exit status of an unattended run.
  RunOutcome runOutcome;
};
