#pragma once

#include "core/MainDialogState.h"

/// What a stop signal (SIGTERM, SIGINT, SIGHUP) does, count being the number received so far.
/// The first stops a run as Abort does (the final status, the statistics and the log block
/// follow) and then closes the program, also in the window; without a run going on it closes the
/// program at once. A second one ends the program at once with the exit status 128 + its number;
/// a temporary it leaves is removed by the next run.
void StopSignalReceived(MainDialogState& dialog, int signal, int count);
