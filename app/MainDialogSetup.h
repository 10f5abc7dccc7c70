#pragma once

#include "core/MainDialogState.h"

// The blocks of the main dialog's set-up step and the handlers of its selection view. Each one
// hands over to the layer that owns it.

/// Builds `BrowsePath` from the current drive and its current directory, lower case, ending in
/// a backslash.
void BuildCurrentBrowsePath(MainDialogState& dialog);
/// Reads the profile's settings.
void SetupSettings(MainDialogState& dialog);
/// Fills the drive selector and the directory list for `BrowsePath`.
void SetupBrowser(MainDialogState& dialog);
/// Builds `PathFileName` from `ProfileName`.
void BuildPathFileNameOf(MainDialogState& dialog);
/// Loads the saved path list, which may change `Recursive` and `StorageMode`; notes a list that
/// cannot be used, and turns Save Paths off when the list could not be read.
void SetupPathList(MainDialogState& dialog);

void RecursiveClicked(MainDialogState& dialog);
void SavePathsClicked(MainDialogState& dialog);
void AddPathClicked(MainDialogState& dialog);
void DriveSelectionChanged(MainDialogState& dialog);
void DirectorySelectionChanged(MainDialogState& dialog);
void PathSelectionChanged(MainDialogState& dialog);

/// The modal options, help and about dialogs.
void OpenOptions(MainDialogState& dialog);
void OpenHelp(MainDialogState& dialog);
void OpenAbout(MainDialogState& dialog);
