#pragma once

#include <cstdint>

#include "platform/files/DirectoryHandle.h"

/// The size and the modification time (seconds since 1970) of the entry name of directory, read
/// without following a link; false when there is no such entry or it is not a regular file.
bool RegularFileStampAt(const DirectoryHandle& directory, const char* name, uint64_t* size, int64_t* modified);
