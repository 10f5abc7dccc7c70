#pragma once

#include <string>

#include "platform/files/DirectoryHandle.h"

// Opening directories by name: one component below an open directory, a real path walked from
// the root, a drive-form path walked from its drive's mount point.

/// Opens the subdirectory name of parent without following a link: a link, or anything else
/// that is not a directory, is NotAllowed. name is one plain component.
Directory OpenChildDirectory(const DirectoryHandle& parent, const char* name, OpenFailure* failure = nullptr);

/// Opens a directory by its real path ("/" form), one component at a time from the root. A
/// symbolic link on the way is followed only when root or the user running the program owns it
/// (so system links keep working and no other user can redirect the way); mount points and
/// automounts are crossed.
Directory OpenRealDirectory(const std::string& realPath, OpenFailure* failure = nullptr);

/// Opens the directory of a drive-form path ("c:\dir\sub\", or the directory part of a file
/// path up to its last backslash) the same way, from the drive's mount point. A component is
/// taken as written when that name exists; otherwise the one entry equal to it without regard
/// to A-Z case; two or more such entries are never guessed between (NotAllowed). realPath, when
/// given and the directory is opened, receives the way walked in "/" form ending in "/": the
/// drive's mount point and each component by the name it was found under.
Directory OpenDriveDirectory(const std::string& drivePath, OpenFailure* failure = nullptr,
                             std::string* realPath = nullptr);

/// Opens the directory that holds the file of a drive-form path and gives the file's plain name
/// (the text after the last backslash). Files of the working directory (the current drive's
/// current directory, where the program keeps its own files) are opened there through the
/// descriptor opened at start, never through their lower-cased drive form.
Directory OpenParentOfDrivePath(const char* drivePath, std::string* name, OpenFailure* failure = nullptr);

/// The same for a real path ("/dir/name").
Directory OpenParentOfRealPath(const std::string& realPath, std::string* name, OpenFailure* failure = nullptr);

/// The name in directory that a name stands for: the name itself when it exists, otherwise the
/// one entry equal to it without regard to A-Z case. Empty when two or more such entries exist
/// and none is exact (*ambiguous set); the name itself when none exists.
std::string FindNameIn(const DirectoryHandle& directory, const std::string& name, bool* ambiguous = nullptr);
