#pragma once

#include <string>

#include "platform/files/DirectoryHandle.h"
#include "platform/files/PathWalk.h"

/// Opens the directory that holds the file of a drive-form path, as OpenParentOfDrivePath does,
/// and gives in name the file's name there: an existing name found without regard to A-Z case
/// when it is the only such name (see FindNameIn), the name as given when there is none. Null
/// when the directory cannot be reached (failure says why) or when two names there differ from
/// the given one only in case (failure NotAllowed): the program never guesses between them.
Directory OpenParentOfDriveFile(const char* drivePath, std::string* name, OpenFailure* failure = nullptr);
