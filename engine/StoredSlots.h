#pragma once

#include "engine/FileTable.h"

class TextFile;

/// Appends the record lines of the first entryCount slots of table, in table order, leaving out
/// slots whose names are blank; false when a write failed.
bool WriteStoredSlots(TextFile& file, const FileTable& table, unsigned entryCount);
