#pragma once

#include <string>

/// Maps a drive-form path ("c:\dir\name.txt" or "c:\dir\") to the real path below the drive's
/// mount point. Each component that exists is used as it is; otherwise its directory is searched
/// for the first entry equal to it without regard to A-Z case; a component found in neither way
/// is used as given. A trailing backslash gives a trailing "/". False for a path not in drive
/// form (including "." and ".." components and empty names) or an unknown drive.
bool MapToRealPath(const char* drivePath, std::string* realPath);

/// Forgets the resolved directories kept to speed up repeated lookups.
void ClearPathMappingCache();
