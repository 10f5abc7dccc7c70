#pragma once

#include "core/MainDialogState.h"
#include "core/ProgramFiles.h"

/// With the `textout` setting, writes the five result lists to `ProfileName` + "." + extension
/// in `WorkDirectory`, one file per list in category order; without it does nothing. A failure
/// with one file does not stop the others.
void WriteReportFiles(MainDialogState& dialog);

/// Writes the entries of one result list to its report file, one line each, replacing what the
/// file held. Shows at most one message ("Korvelin Report Output") when the file cannot be
/// created or written or the list cannot be read.
void WriteReportFile(MainDialogState& dialog, int category, const char* extension);
