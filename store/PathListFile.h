#pragma once

#include <string>
#include <vector>

#include "core/MainDialogState.h"

// The path list file `ProfileName` + ".PTH" in `WorkDirectory`: the mode line ("Recursive" or
// "Non-recursive", then " One" for `OneFile`), the number of paths, and one path per line, each
// without its trailing backslash unless it is a drive root.

/// What the path list file is read into and written from, and where its messages go: the main
/// dialog's path list on the dialog side (app/PathListDialog).
class PathListSide {
 public:
  virtual ~PathListSide() = default;
  /// The number of entries of the path list; below 0 when it cannot be read.
  virtual int PathCount() const = 0;
  /// Entry index of the path list in path; false when it cannot be read.
  virtual bool PathAt(int index, std::string* path) const = 0;
  /// Inserts paths into the path list as its sorted insertion of each in turn would.
  virtual void InsertPaths(std::vector<std::string> paths) = 0;
  /// Shows a message box with text and title.
  virtual void ShowMessage(const char* text, const char* title) = 0;
};

/// Builds `PathFileName`: `ProfileName` followed by ".PTH".
void BuildPathFileName(MainDialogState& dialog);

/// What LoadPathList found.
enum class PathListLoad {
  Loaded,      ///< read whole (possibly with no paths at all)
  Missing,     ///< there is no path list file
  Improper,    ///< an improper format; the message has been shown
  Unreadable,  ///< the file is there but could not be read; "Can't read " has been shown
};

/// Loads the path list file into list: the mode line may clear `Recursive` and may set
/// `StorageMode` to `OneFile` (never back). A missing or empty file, and a count of 0 or less,
/// are silent; an unknown mode line, a missing count line, missing path lines or a NUL byte in
/// a line show the improper-format message. A UTF-8 byte order mark before the mode line is
/// passed over. A file that exists but cannot be read is said with "Can't read " followed by
/// `PathFileName`. Paths are inserted as they are, not checked or reduced.
PathListLoad LoadPathList(MainDialogState& dialog, PathListSide& list);

/// When `SavePaths` is set, writes `Recursive`, `StorageMode` and list to the path list
/// file, replacing the old file in one step. When it cannot be written, or an existing file may
/// not be written by this user (it is read-only, or not a regular file), shows "Can't write to "
/// followed by `PathFileName`, leaves the old file as it was and answers false.
bool SavePathList(const MainDialogState& dialog, PathListSide& list);
