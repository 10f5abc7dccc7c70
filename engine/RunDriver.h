#pragma once

#include "core/MainDialogState.h"

struct RunCounters;

// Status texts of a run, shown in the main window's caption.
inline constexpr char kStatusPreparing[] = "Preparing paths...";
inline constexpr char kStatusDone[] = "Done";
inline constexpr char kStatusStoppedByUser[] = "Done - Stopped early at user request.";
inline constexpr char kStatusStoppedByErrors[] = "Done - Stopped early due to too many errors.";
inline constexpr char kStatusStoppedByError[] = "Done - Stopped early due to error.";

/// The body of a run: switches to the result view, then takes `PathList` entry 0 again and
/// again until the list is empty or `StopRequested` is set, expanding each path when
/// `Recursive` is set, and compares it with its stored data (a check file in every path, or a
/// section of the combined file `ProfileName` + ".ALL" read in step with the paths). In
/// `OneFile` mode the new data is written to "KORVELIN.TMP" in `WorkDirectory`, created new,
/// and renamed over the combined file in one step only when the run finished and every write
/// succeeded; otherwise the old combined file stays as it was. Ends with the final status text.
void RunCheck(MainDialogState& dialog, RunCounters& counters);
