#pragma once

#include "core/MainDialogState.h"

// The path list file `ProfileName` + ".PTH" in `WorkDirectory`: the mode line ("Recursive" or
// "Non-recursive", then " One" for `OneFile`), the number of paths, and one path per line, each
// without its trailing backslash unless it is a drive root.

/// Builds `PathFileName`: `ProfileName` followed by ".PTH".
void BuildPathFileName(MainDialogState& dialog);

/// What LoadPathList found.
enum class PathListLoad {
  Loaded,      ///< read whole (possibly with no paths at all)
  Missing,     ///< there is no path list file
  Improper,    ///< an improper format; the message has been shown
  Unreadable,  ///< the file is there but could not be read; "Can't read " has been shown
};

/// Loads the path list file into `PathList`: the mode line may clear `Recursive` and may set
/// `StorageMode` to `OneFile` (never back). A missing or empty file, and a count of 0 or less,
/// are silent; an unknown mode line, a missing count line, missing path lines or a NUL byte in
/// a line show the improper-format message. A UTF-8 byte order mark before the mode line is
/// passed over. A file that exists but cannot be read is said with "Can't read " followed by
/// `PathFileName`. Paths are inserted as they are, not checked or reduced.
PathListLoad LoadPathList(MainDialogState& dialog);

/// When `SavePaths` is set, writes `Recursive`, `StorageMode` and `PathList` to the path list
/// file, replacing the old file in one step. When it cannot be written, or an existing file may
/// not be written by this user (it is read-only, or not a regular file), shows "Can't write to "
/// followed by `PathFileName`, leaves the old file as it was and answers false.
bool SavePathList(MainDialogState& dialog);

/// Handler of the Save Paths check box: inverts `SavePaths` and shows it in the check box.
void ToggleSavePaths(MainDialogState& dialog);
