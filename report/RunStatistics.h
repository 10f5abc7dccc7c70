#pragma once

#include <cstdint>
#include <string>

#include "core/MainDialogState.h"
#include "report/LocaleNumberFormat.h"

struct RunCounters;

/// The closing line of every block of the log file: 39 equals signs.
inline constexpr char kLogClosingLine[] = "=======================================";
/// Number of statistics lines.
inline constexpr int kStatisticsLineCount = 5;

/// A run's elapsed time split for statistics line 4.
struct ElapsedTime {
  uint32_t hours = 0;
  int minutes = 0;
  float seconds = 0;  ///< the milliseconds of the last minute times 0.001
};

/// Splits elapsed milliseconds into hours, minutes and seconds.
ElapsedTime SplitElapsedTime(uint32_t elapsed);

/// Statistics line index (0 to 4, shown in 113 to 117) of a run that took elapsed milliseconds,
/// with the numbers laid out by format.
std::string StatisticsLine(int index, const RunCounters& counters, uint32_t elapsed,
                           const LocaleNumberFormat& format);

/// The end-of-run statistics: loads the locale number format, then shows the five lines and,
/// with the `logfile` setting, appends them to `ProfileName` + ".log" in `WorkDirectory`
/// between a header with the local date and time and a closing line. A log that cannot be
/// opened or written is reported once and logging stops (the in-memory `logfile` is cleared);
/// the lines are shown all the same.
void ShowRunStatistics(MainDialogState& dialog, const RunCounters& counters);

/// The same with a given number format instead of the user's locale.
void ShowRunStatistics(MainDialogState& dialog, const RunCounters& counters,
                       const LocaleNumberFormat& format);
