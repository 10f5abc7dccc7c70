#pragma once

// Texts the program shows in more than one place.

/// Title of message boxes about a run, the path list and the result lists.
inline constexpr char kErrorTitle[] = "Korvelin Error";
/// Title of message boxes about the log file and the report files.
inline constexpr char kReportOutputTitle[] = "Korvelin Report Output";
