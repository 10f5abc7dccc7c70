#pragma once

#include <string>

#include "core/MainDialogState.h"

// The drive and directory browser of the selection view: the drive selector (105), the list of
// subdirectories (104) and the line (126) that shows the browsed directory.

/// Text of the parent entry of `DirectoryList`; its leading blank sorts it before every [name].
inline constexpr char kParentEntry[] = " <..>";
/// Longest path text; every path buffer holds this many characters and a terminator.
inline constexpr size_t kLongestPath = kPathCapacity - 1;

/// Whether path is a drive root: exactly three characters, such as c:\.
bool IsDriveRoot(const char* path);

/// Builds in path the directory that the `DirectoryList` entry [name] of directory stands for:
/// directory followed by name and a backslash. False for the parent entry and any other text
/// that is not of the form [name]. The result may be longer than a path buffer holds; callers
/// check it with FitsPathBuffer.
bool SubdirectoryPath(const char* directory, const std::string& entry, std::string* path);

/// Whether a path text fits the path buffers (at most 259 characters).
bool FitsPathBuffer(const std::string& path);

/// Fills `DriveSelector` with one entry per drive, selects the drive of `BrowsePath` and lists
/// `BrowsePath` with FillDirectoryList. Called once by the main dialog's set-up.
void FillDriveSelector(MainDialogState& dialog);

/// Shows path in line 126 and lists its visible subdirectories into `DirectoryList` as [name]
/// entries (A-Z lower-cased), preceded by the parent entry " <..>" unless path is a drive root.
/// A directory that cannot be read gives an empty list. So when path is not a drive root and
/// can be read, entry 0 is the parent entry and every further entry a subdirectory; at a drive
/// root every entry is a subdirectory (see SubdirectoryPath). Used by the browser, by the
/// path-list expansion and by the run.
void FillDirectoryList(MainDialogState& dialog, const char* path);

/// Handler of a selection change in `DriveSelector`: browses the chosen drive's current
/// directory. Does nothing while `Busy` is set.
void ChangeDrive(MainDialogState& dialog);

/// Handler of a selection change in `DirectoryList`: goes up for the parent entry, otherwise
/// enters the chosen subdirectory unless its path would not fit a path buffer. Does nothing
/// while `Busy` is set.
void ChangeDirectory(MainDialogState& dialog);
