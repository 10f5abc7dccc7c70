#pragma once

#include "core/MainDialogState.h"

/// What ReadDirectory found.
struct DirectoryScan {
  unsigned entryCount = 0;  ///< FileTable slots filled for this directory
  int checkFileTaken = 0;   ///< EveryPath mode: a taken entry is named "korvelin.chk"
  int tempFileTaken = 0;    ///< OneFile mode in the working directory: a taken entry is "korvelin.tmp"
  /// The directory exists but could not be read whole (told in the Errors list): its stored
  /// data is to be kept as it is, not compared.
  int unreadable = 0;
};

/// Name of the check file in every checked directory, used to create, open and delete it.
inline constexpr const char kCheckFileName[] = "KORVELIN.CHK";
/// The check file's name as a directory listing shows it lower-cased.
inline constexpr const char kCheckFileListedName[] = "korvelin.chk";
/// Temporary under which a new check file is written before it replaces the old one.
inline constexpr const char kCheckFileTemporaryName[] = "KORVELIN.CHK.TMP";
/// The check file temporary's name lower-cased.
inline constexpr const char kCheckFileTemporaryListedName[] = "korvelin.chk.tmp";
/// Name of the temporary combined file in the working directory.
inline constexpr const char kCombinedTemporaryName[] = "KORVELIN.TMP";
/// The temporary combined file's name lower-cased.
inline constexpr const char kCombinedTemporaryListedName[] = "korvelin.tmp";

/// Reads the plain files of the directory path (drive form, ending in a backslash) into the
/// first slots of the process's FileTable, with their times, sizes and lower-cased names, for
/// the dialog's StorageMode. Hidden entries and directories are left out, and so are names that
/// a record line cannot hold and a leftover check file temporary, which is deleted. Problems go
/// to the Errors list, among them "Can't read directory - " + path for a directory that exists
/// but cannot be listed or searched, or one with an entry that cannot be examined.
DirectoryScan ReadDirectory(MainDialogState& dialog, const char* path);
