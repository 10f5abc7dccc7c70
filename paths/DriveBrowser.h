#pragma once

#include <string>
#include <vector>

#include "core/ProgramTypes.h"
#include "platform/files/DirectoryHandle.h"

// What the drive and directory browser of the selection view shows: the entries of the drive
// selector and of the list of subdirectories of the browsed directory, and the rules of the
// paths it makes from them. The dialog side shows them (app/BrowserDialog).

/// Text of the parent entry of `DirectoryList`; its leading blank sorts it before every [name].
inline constexpr char kParentEntry[] = " <..>";
/// Longest path text; every path buffer holds this many characters and a terminator.
inline constexpr size_t kLongestPath = kPathCapacity - 1;

/// The entries of a directory list, and which of them stand for no single path.
struct SubdirectoryListing {
  /// The texts of the list, in order.
  std::vector<std::string> entries;
  /// The entries [Name] of subdirectories that have a case twin: a sibling (directory or file)
  /// whose name lower-cased equals theirs. They are listed under their real names; a path text
  /// cannot tell them apart, so they are never put into the path list.
  std::vector<std::string> twinEntries;
  /// Whether the directory could not be listed (it cannot be read, or is not there): the
  /// entries are then only the parent entry (none at a drive root).
  bool unreadable = false;
  /// The real names of the subdirectories that are not hidden but cannot be listed because no
  /// path text can hold them (a backslash or a control character), in listing order.
  std::vector<std::string> unstorableNames;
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

/// One drive selector entry per drive: the letter, a colon and what the drive is (its volume
/// label, or mount point where it has none; NETWORK, CD-ROM, RAMDISK).
std::vector<std::string> DriveSelectorEntries();

/// text as a browsed directory: A-Z lower-cased and ending in a backslash; "" when that would
/// not fit a path buffer.
std::string BrowsePathOf(std::string text);

/// The entries that list path's visible subdirectories, as [name] (A-Z lower-cased; a
/// subdirectory with a case twin keeps its real name and is named in twinEntries too), preceded
/// by the parent entry " <..>" unless path is a drive root. A directory that cannot be read gives
/// no subdirectory, but still the parent entry, so that the user can go back. So when path is
/// not a drive root, entry 0 is the parent entry and every further entry a subdirectory; at a
/// drive root every entry is a subdirectory (see SubdirectoryPath).
SubdirectoryListing ListSubdirectories(const char* path);

/// The same from a listing already made of path's directory (listed, through directory), so
/// that the directory is not searched again: the entries are what ListSubdirectories would give
/// for it. When directory is null (the directory is not there, or cannot be opened) there is only
/// the parent entry; when the listing stopped short, path is searched after all.
SubdirectoryListing ListSubdirectoriesFrom(const char* path, const Directory& directory,
                                           const DirectoryListing& listed);

/// The first directory of path (a drive-form directory) whose name has a case twin in its
/// parent directory, as a path ending in a backslash; "" when there is none.
std::string FirstCaseTwinDirectory(const char* path);
