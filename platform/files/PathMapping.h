#pragma once

#include <string>

/// How a drive-form path was mapped to a real path.
enum class MapResult {
  Mapped,           ///< The real path was found.
  NotDriveForm,     ///< Not a drive-form path (including "." and ".." components, empty names).
  UnknownDrive,     ///< No drive has the letter.
  DriveNotMounted,  ///< The letter stands for a remembered drive that is not mounted now.
};

/// Maps a drive-form path ("c:\dir\name.txt" or "c:\dir\") to the real path below the drive's
/// mount point. Each component that exists is used as it is; otherwise its directory is searched
/// for the first entry equal to it without regard to A-Z case; a component found in neither way
/// is used as given. A trailing backslash gives a trailing "/".
MapResult MapDrivePath(const char* drivePath, std::string* realPath);

/// MapDrivePath, true exactly when it answers Mapped.
bool MapToRealPath(const char* drivePath, std::string* realPath);

/// Forgets the resolved directories kept to speed up repeated lookups. A newly installed drive
/// table makes them forgotten as well.
void ClearPathMappingCache();
