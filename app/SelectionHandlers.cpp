#include "app/MainDialogSetup.h"

#include <cstdio>

// Set-up blocks and selection handlers; the path selection and settings layers plug in here.

void SetupSettings(MainDialogState&) {}
void SetupBrowser(MainDialogState&) {}

void BuildPathFileNameOf(MainDialogState& dialog) {
  std::snprintf(dialog.PathFileName, sizeof dialog.PathFileName, "%s.PTH",
                dialog.process->ProfileName);
}

void SetupPathList(MainDialogState&) {}
void RecursiveClicked(MainDialogState&) {}
void SavePathsClicked(MainDialogState&) {}
void AddPathClicked(MainDialogState&) {}
void DriveSelectionChanged(MainDialogState&) {}
void DirectorySelectionChanged(MainDialogState&) {}
void PathSelectionChanged(MainDialogState&) {}
