#pragma once

#include "engine/FileTable.h"

/// Puts slots 0 .. entryCount - 1 into ascending NameOrder of their names by moving pointers.
/// Equal names (possible where the file system distinguishes case) follow the order of their
/// listed names, so that the result never depends on the order of the directory listing.
void SortFileTable(FileTable& table, unsigned entryCount);
