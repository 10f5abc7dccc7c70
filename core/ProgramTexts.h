#pragma once

// Texts the program shows in more than one place.

/// Title of message boxes about a run, the path list and the result lists.
inline constexpr char kErrorTitle[] = "Korvelin Error";
/// Title of message boxes about the log file and the report files.
inline constexpr char kReportOutputTitle[] = "Korvelin Report Output";
/// The main window's caption, its status line, in the selection view.
inline constexpr char kSelectionCaption[] = "Select Paths To Check";
/// The status line while the browser shows a directory it could not read.
inline constexpr char kUnreadableDirectoryCaption[] = "Can't read directory";
