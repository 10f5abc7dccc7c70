#pragma once

#include "core/MainDialogState.h"

/// Exit statuses of a run started with -a, for cron, systemd and scripts.
inline constexpr int kExitFinished = 0;         ///< finished, the Errors list empty
inline constexpr int kExitFinishedErrors = 1;   ///< finished with Errors entries, or output not written
inline constexpr int kExitStoppedEarly = 2;     ///< stopped early, could not start, or data not stored

/// The exit status of the program after its run: for a start without -a always 0, as it always
/// was; with -a 2 when the run could not start, stopped early (an error, too many errors, a
/// signal) or could not put its stored data in place, else 1 when the Errors list has entries
/// or a result file (report file, log, metrics, findings) could not be written, else 0. Findings (New, Deleted, Changed, Bad) never change it.
int UnattendedExitStatus(const MainDialogState& dialog);
