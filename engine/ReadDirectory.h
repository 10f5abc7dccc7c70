#pragma once

#include "core/ProgramFiles.h"
#include "engine/RecordStore.h"

class Reporter;
struct FileTable;

/// What ReadDirectory found.
struct DirectoryScan {
  unsigned entryCount = 0;  ///< FileTable slots filled for this directory
  int checkFileTaken = 0;   ///< a taken entry has the store's check file name
  int tempFileTaken = 0;    ///< a taken entry has the store's temporary name
  /// The directory exists but could not be read whole (told in the Errors list), or memory ran
  /// short while it was read: its stored data is to be kept as it is, not compared.
  bool unreadable = false;
};


/// Reads the plain files of the directory path (drive form, ending in a backslash) into the
/// first slots of table, with their times, sizes and lower-cased names, marking the store's
/// names. Hidden entries and directories are left out, and so are names that a record line
/// cannot hold and a check file temporary (deleted when names says so). Problems go to the
/// Errors list, among them "Can't read directory - " + path for a directory that exists but
/// cannot be listed or searched, or one with an entry that cannot be examined.
DirectoryScan ReadDirectory(Reporter& reporter, FileTable& table, const char* path, const StoreNames& names);
