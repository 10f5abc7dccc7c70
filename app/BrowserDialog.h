#pragma once

#include "core/MainDialogState.h"
#include "paths/DriveBrowser.h"
#include "platform/files/DirectoryHandle.h"

// The drive and directory browser of the selection view on the main dialog: the drive selector
// (105), the list of subdirectories (104) and the line (126) that shows the browsed directory.

/// Fills `DriveSelector` with one entry per drive, selects the drive of `BrowsePath` and lists
/// `BrowsePath` with FillDirectoryList. Called once by the main dialog's set-up.
void FillDriveSelector(MainDialogState& dialog);

/// Shows path in line 126 and lists the entries of ListSubdirectories(path) into
/// `DirectoryList`. Used by the browser and by the path-list expansion; the run lists through
/// FillDirectoryListFrom.
SubdirectoryListing FillDirectoryList(MainDialogState& dialog, const char* path);

/// The same from a listing already made of path's directory (see ListSubdirectoriesFrom), so
/// that the directory is not searched again.
SubdirectoryListing FillDirectoryListFrom(MainDialogState& dialog, const char* path, const Directory& directory,
                                          const DirectoryListing& listed);

/// Handler of a selection change in `DriveSelector`: browses the chosen drive's current
/// directory, or its root when the browser is there already (the drive chosen again). Shows in
/// the status line when the directory cannot be read. Does nothing while `Busy` is set.
void ChangeDrive(MainDialogState& dialog);

/// Handler of a selection change in `DirectoryList`: goes up for the parent entry, otherwise
/// enters the chosen subdirectory unless its path would not fit a path buffer. Does nothing
/// while `Busy` is set.
void ChangeDirectory(MainDialogState& dialog);
