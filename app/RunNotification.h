#pragma once

#include <cstdint>

#include "core/MainDialogState.h"
#include "core/RunCounters.h"

/// Runs at least this long tell their end with a desktop notification.
inline constexpr uint32_t kNotifyRunsLongerThanMilliseconds = 10000;

/// The body of the notification at a run's end: the counts of Bad, Changed, New, Deleted files
/// and of Errors entries.
void RunEndCounts(const RunCounters& counters, int errors, char* buffer, unsigned capacity);

/// At the end of a run that took longer than kNotifyRunsLongerThanMilliseconds, tells its final
/// status (the main window's caption) and counts in a desktop notification, which is shown only
/// when the main window is not the active one.
void NotifyRunEnd(MainDialogState& dialog, const RunCounters& counters, uint32_t elapsedMilliseconds);
