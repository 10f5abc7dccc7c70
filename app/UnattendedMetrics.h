#pragma once

#include "core/MainDialogState.h"
#include "core/RunCounters.h"

/// After an unattended run, when the environment variable KORVELIN_METRICS_DIR names a
/// directory: writes the profile's metrics file there (the run's end, duration, exit status,
/// files and bytes checked and the counts of its findings). A file that cannot be written is
/// said in a message box; the run's exit status stays as it is.
void WriteUnattendedMetrics(const MainDialogState& dialog, const RunCounters& counters);
