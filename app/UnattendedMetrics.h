#pragma once

#include "core/MainDialogState.h"
#include "core/RunCounters.h"

/// After an unattended run, when the environment variable KORVELIN_METRICS_DIR names a
/// directory: writes the profile's metrics file there (the run's end, duration, exit status,
/// files and bytes checked and the counts of its findings). The directory is reached as listed
/// paths are (OpenOutputDirectory). False, after a message on standard error, when the file
/// could not be written; nothing is then written there.
bool WriteUnattendedMetrics(const MainDialogState& dialog, const RunCounters& counters);

/// The same for an unattended start that ended before its run could begin: the metrics file
/// says exitStatus and no findings, so that it never keeps the status of an earlier run. The
/// storage mode is "unknown" unless given.
bool WriteNotStartedMetrics(const char* profile, int exitStatus, int storageMode = -1);
