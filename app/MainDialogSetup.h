#pragma once

#include "core/MainDialogState.h"

// Parts of the main dialog's set-up step and its secondary dialogs that belong to no lower layer.

/// Builds `BrowsePath` from the current drive and its current directory, lower case, ending in
/// a backslash.
void BuildCurrentBrowsePath(MainDialogState& dialog);
/// When the program was started in its data directory ($XDG_DATA_HOME/korvelin, as from the
/// desktop menu), `BrowsePath` becomes the user's home directory; `WorkDirectory` stays.
void BrowseHomeWhenStartedInDataDirectory(MainDialogState& dialog);
/// Loads the saved path list, which may change `Recursive` and `StorageMode`; notes a list that
/// cannot be used, and turns Save Paths off when the list could not be read.
void SetupPathList(MainDialogState& dialog);
/// The modal options, help and about dialogs.
void OpenOptions(MainDialogState& dialog);
void OpenHelp(MainDialogState& dialog);
void OpenAbout(MainDialogState& dialog);
