#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/ProgramFiles.h"
#include "core/ProgramTypes.h"
#include "engine/RecordStore.h"
#include "platform/files/DirectoryHandle.h"

class FilesReadAhead;
class Reporter;
struct FileTable;

/// The most memory the listing of one directory may take: a directory of millions of entries
/// made by another user must not take the machine's memory. Beyond it the directory is told "Out
/// of memory reading directory - " and its stored data kept.
inline constexpr size_t kListingBudget = size_t{256} << 20;

/// The listing budget of a run under settings: the profile's listingmemory, or kListingBudget.
inline size_t ListingBudget(const Settings& settings) {
  return settings.listingMemoryMiB != 0 ? size_t{settings.listingMemoryMiB} << 20 : kListingBudget;
}

/// What ReadDirectory found.
struct DirectoryScan {
  unsigned entryCount = 0;  ///< FileTable slots filled for this directory
  int checkFileTaken = 0;   ///< a taken entry has the store's check file name
  std::string checkFileName;     ///< that entry's name as listed
  FileIdentity checkFileIdentity;  ///< and the file it was
  /// An entry of the listing has the store's check file name in any case, taken or not.
  bool checkFileListed = false;
  int tempFileTaken = 0;    ///< a taken entry has the store's temporary name
  const char* temporaryName = nullptr;  ///< that name (StoreNames::temporary) when it was taken
  /// The directory exists but could not be read whole (told in the Errors list), or memory ran
  /// short while it was read: its stored data is to be kept as it is, not compared.
  bool unreadable = false;
  /// The directory as it was opened for the listing, null when it is not there (or is not a
  /// directory any more): everything done in it afterwards goes through this handle.
  Directory directory;
  /// The real path ("/" form, ending in "/") the directory was reached by; empty when unknown.
  std::string realPath;
  /// Its plain files already handed to the readers when it was listed, or null.
  std::shared_ptr<FilesReadAhead> readAhead;
};

/// How the walk reached a directory: the handle, or why there is none.
struct ReachedDirectory {
  Directory directory;
  OpenFailure failure = OpenFailure::None;  ///< Failed: it exists but cannot be opened
  /// The real path ("/" form, ending in "/") the directory was reached by: the names on disk.
  std::string realPath;
  /// The directory's status when the run reached it: a listing made before stands only when it
  /// was made of this same version.
  FileVersion version;
};


/// Reads the plain files of the directory path (drive form, ending in a backslash) into the
/// first slots of table, with their times, sizes and lower-cased names, marking the store's
/// names. Hidden entries and directories are left out, and so are names that a record line
/// cannot hold; leftover temporaries go where names says so. Problems go to the
/// Errors list, among them "Can't read directory - " + path for a directory that exists but
/// cannot be listed or searched, or one with an entry that cannot be examined.
DirectoryScan ReadDirectory(Reporter& reporter, FileTable& table, const char* path, const StoreNames& names);

/// The listing of a directory the walk has reached, through its descriptor; empty when it was
/// not reached. A directory of a pseudo file system (/proc, /sys, ...) or of an image mount
/// belongs to no drive and is not listed: the listing is incomplete. The listing the run makes for
/// itself is bounded by kListingBudget.
DirectoryListing ListReachedDirectory(const ReachedDirectory& reached,
                                      const ListingBounds& bounds = ListingBounds{kListingBudget, nullptr});

/// The same for a directory the walk has opened; everything is read through its descriptor.
/// Files whose lower-cased names are equal (twins, which a record cannot tell apart) are not
/// read: each is named in the Errors list as a name that cannot be stored, and one slot of their
/// lower-cased name, marked keptAsStored, keeps the stored record of that name; a symbolic link
/// is taken only when it leads to a regular file of the link's owner. When listing is given,
/// it receives the directory's entries.
DirectoryScan ReadDirectory(Reporter& reporter, FileTable& table, const char* path, const StoreNames& names,
                            const ReachedDirectory& reached, std::vector<DirectoryEntry>* listing = nullptr);
/// The same with the directory's listing (ListReachedDirectory) already made.
DirectoryScan ReadDirectory(Reporter& reporter, FileTable& table, const char* path, const StoreNames& names,
                            const ReachedDirectory& reached, DirectoryListing listed,
                            std::vector<DirectoryEntry>* listing = nullptr);

/// "File name can't be stored - " + path + name for the Errors list, control characters of the
/// name shown as "?".
void ReportUnstorableName(Reporter& reporter, const char* path, const char* name);
