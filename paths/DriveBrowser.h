#pragma once

#include <string>
#include <vector>

#include "core/MainDialogState.h"
#include "platform/files/DirectoryHandle.h"

// The drive and directory browser of the selection view: the drive selector (105), the list of
// subdirectories (104) and the line (126) that shows the browsed directory.

/// Text of the parent entry of `DirectoryList`; its leading blank sorts it before every [name].
inline constexpr char kParentEntry[] = " <..>";
/// Longest path text; every path buffer holds this many characters and a terminator.
inline constexpr size_t kLongestPath = kPathCapacity - 1;

/// Start of the message about a directory that cannot be put into the path list because its name
/// differs from a sibling's only in letter case; the directory's path follows.
inline constexpr char kCaseTwinMessage[] = "Directory name differs from another only in case - not added: ";

/// What FillDirectoryList found besides the entries it listed.
struct SubdirectoryListing {
  /// The entries [Name] of subdirectories that have a case twin: a sibling (directory or file)
  /// whose name lower-cased equals theirs. They are listed under their real names; a path text
  /// cannot tell them apart, so they are never put into the path list.
  std::vector<std::string> twinEntries;
  /// Whether entry is one of twinEntries.
  bool IsTwin(const std::string& entry) const;
};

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
/// entries (A-Z lower-cased; a subdirectory with a case twin keeps its real name and is
/// answered in the listing's twinEntries), preceded by the parent entry " <..>" unless path is
/// a drive root. A directory that cannot be read gives an empty list. So when path is not a
/// drive root and can be read, entry 0 is the parent entry and every further entry a
/// subdirectory; at a drive root every entry is a subdirectory (see SubdirectoryPath). Used by
/// the browser and by the path-list expansion; the run lists through FillDirectoryListFrom.
SubdirectoryListing FillDirectoryList(MainDialogState& dialog, const char* path);

/// The same from a listing already made of path's directory (listed, through directory), so
/// that the directory is not searched again: the list shows what FillDirectoryList would show
/// for it. When directory is null (the directory is not there, or cannot be opened) the list is
/// empty; when the listing stopped short, path is searched after all.
SubdirectoryListing FillDirectoryListFrom(MainDialogState& dialog, const char* path, const Directory& directory,
                                          const DirectoryListing& listed);

/// The first directory of path (a drive-form directory) whose name has a case twin in its
/// parent directory, as a path ending in a backslash; "" when there is none.
std::string FirstCaseTwinDirectory(const char* path);

/// Handler of a selection change in `DriveSelector`: browses the chosen drive's current
/// directory. Does nothing while `Busy` is set.
void ChangeDrive(MainDialogState& dialog);

/// Handler of a selection change in `DirectoryList`: goes up for the parent entry, otherwise
/// enters the chosen subdirectory unless its path would not fit a path buffer. Does nothing
/// while `Busy` is set.
void ChangeDirectory(MainDialogState& dialog);
