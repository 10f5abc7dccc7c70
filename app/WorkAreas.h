#pragma once

#include "core/ProgramTypes.h"

/// Allocates `ReadBuffer`, then `FileTable` with no records; on failure frees what was allocated
/// and answers false.
bool AllocateWorkAreas(ProcessValues& process);
/// Frees every file record from the highest slot down, then `FileTable`, then `ReadBuffer`.
void FreeWorkAreas(ProcessValues& process);
