#include "app/MainDialogSetup.h"

#include "paths/DriveBrowser.h"
#include "paths/PathListRules.h"
#include "store/PathListFile.h"
#include "store/Settings.h"

// Set-up blocks and selection handlers, handed over to the path selection and settings layers.

void SetupSettings(MainDialogState& dialog) { LoadSettings(*dialog.process); }
void SetupBrowser(MainDialogState& dialog) { FillDriveSelector(dialog); }
void BuildPathFileNameOf(MainDialogState& dialog) { BuildPathFileName(dialog); }
void SetupPathList(MainDialogState& dialog) {
  const PathListLoad load = LoadPathList(dialog);
  dialog.pathListUnusable = load == PathListLoad::Improper || load == PathListLoad::Unreadable;
  // A list that could not be read is not replaced by this start unless the user asks for it.
  if (load == PathListLoad::Unreadable) dialog.SavePaths = 0;
}

void RecursiveClicked(MainDialogState& dialog) { ToggleRecursive(dialog); }
void SavePathsClicked(MainDialogState& dialog) { ToggleSavePaths(dialog); }
void AddPathClicked(MainDialogState& dialog) { AddPath(dialog); }
void DriveSelectionChanged(MainDialogState& dialog) { ChangeDrive(dialog); }
void DirectorySelectionChanged(MainDialogState& dialog) { ChangeDirectory(dialog); }
void PathSelectionChanged(MainDialogState& dialog) { DeleteSelectedPath(dialog); }
