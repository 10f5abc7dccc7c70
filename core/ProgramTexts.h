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
/// Title of the program's questions.
inline constexpr char kQuestionTitle[] = "Korvelin";
/// The question when the window is to be closed while a check runs.
inline constexpr char kStopCheckQuestion[] = "Stop the check?";
/// The message when Begin is pressed with an empty path list.
inline constexpr char kNoPathsMessage[] =
    "The list of paths to check is empty. Choose a directory and click Add Path first.";
