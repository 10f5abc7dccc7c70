#pragma once

#include "core/RunOutcome.h"
#include "engine/RunContext.h"

class PathQueue;

// Status texts of a run, shown in the main window's caption.
inline constexpr char kStatusPreparing[] = "Preparing paths...";
inline constexpr char kStatusDone[] = "Done";
inline constexpr char kStatusStoppedByUser[] = "Done - Stopped early at user request.";
inline constexpr char kStatusStoppedByErrors[] = "Done - Stopped early due to too many errors.";
inline constexpr char kStatusStoppedByError[] = "Done - Stopped early due to error.";

/// The body of a run: tells the reporter the run starts, then takes the next path of paths again
/// and again until the queue is empty or a stop is requested, expanding each path when
/// recursive is set, and compares it with its stored data in the run's store (or records it as
/// new). Ends the store's run (the new data is put in place only when the run finished) and
/// shows the final status text; outcome tells how the run ended.
void RunCheck(const RunContext& run, PathQueue& paths, bool recursive, RunOutcome& outcome);
