#pragma once

#include <string>
#include <vector>

#include "core/MainDialogState.h"
#include "store/PathListFile.h"

// `PathList` (list 106) on the main dialog, kept by the path list rules (paths/PathListRules):
// sorted, free of duplicates, and with Recursive on free of entries that another entry already
// covers.

/// Start of the message about a directory that cannot be put into the path list because its name
/// differs from a sibling's only in letter case; the directory's path follows.
inline constexpr char kCaseTwinMessage[] = "Directory name differs from another only in case - not added: ";
/// Message of an insertion that failed with the list's general error.
inline constexpr char kListErrorMessage[] = "Error writing to file list";
/// Message of an insertion that failed for lack of space; the \r starts a second line.
inline constexpr char kListOutOfSpaceMessage[] =
    "Out of space in file list - not all paths shown\rMake list Recursive again before you "
    "click Begin";
/// Start of the message about a subdirectory whose path would not fit a path buffer.
inline constexpr char kPathTooLongMessage[] = "Path too long - not added:";
/// How many characters of such a path the message shows.
inline constexpr int kPathTooLongShown = 200;

/// Inserts path into `PathList` by the list's sorted insertion. Returns the new entry's index,
/// LB_ERR or LB_ERRSPACE. Used by the handlers here, by the path list file and by the run, which
/// consumes entry 0 and inserts subdirectories behind it.
int InsertPath(MainDialogState& dialog, const char* path);

/// Handler of Add Path: inserts `BrowsePath` (a failure is not reported), then
/// RemoveRedundantPaths.
void AddPath(MainDialogState& dialog);

/// One pass over `PathList` that deletes every entry equal to the last kept one and, while
/// `Recursive` is set, every entry that begins with it (case-sensitive comparisons).
void RemoveRedundantPaths(MainDialogState& dialog);

/// Handler of a selection change in `PathList`: deletes the selected entry. Does nothing while
/// `Busy` is set.
void DeleteSelectedPath(MainDialogState& dialog);

/// Handler of the Recursive check box: inverts `Recursive`; switched on, removes the covered
/// entries; switched off, expands the list with the five controls Begin, Add Path, the drive
/// selector, the directory list and Advanced Options disabled. A click that arrives while an
/// expansion runs and Recursive has already been switched on again is ignored.
void ToggleRecursive(MainDialogState& dialog);

/// Inserts every visible directory below every entry of `PathList` while `Recursive` is clear,
/// pumping waiting messages after each path (with `pumpingLoops` raised, so that a close from
/// outside is refused), then lists `BrowsePath` again. Stops after the current path when
/// `Recursive` is switched on meanwhile or an insertion fails (with its message), and at once,
/// touching nothing more, when the main dialog has been closed. A subdirectory whose path would
/// not fit a path buffer is not inserted; the first one of an expansion is reported.
void ExpandPathList(MainDialogState& dialog);

/// `PathList` of the main dialog as the path list file reads into and writes from it; its
/// messages are message boxes of the main dialog.
class DialogPathList : public PathListSide {
 public:
  explicit DialogPathList(MainDialogState& dialog) : dialog_(dialog) {}
  int PathCount() const override;
  bool PathAt(int index, std::string* path) const override;
  void InsertPaths(std::vector<std::string> paths) override;
  void ShowMessage(const char* text, const char* title) override;

 private:
  MainDialogState& dialog_;
};

/// Loads the path list file into `PathList` (see the path list file's LoadPathList).
PathListLoad LoadPathList(MainDialogState& dialog);

/// Writes `PathList` to the path list file when `SavePaths` is set (see the path list file's
/// SavePathList).
bool SavePathList(MainDialogState& dialog);

/// Handler of the Save Paths check box: inverts `SavePaths` and shows it in the check box.
void ToggleSavePaths(MainDialogState& dialog);
