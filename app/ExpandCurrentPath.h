#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "core/MainDialogState.h"
#include "platform/files/DirectoryHandle.h"

/// Start of the Errors entry for a subdirectory whose path would not fit a path buffer.
inline constexpr char kRunPathTooLongMessage[] = "Path too long - ";
/// How many characters of such a path the entry shows.
inline constexpr int kRunPathTooLongShown = 200;

/// One step of the run in recursive mode: lists the subdirectories of `BrowsePath` (the current
/// path) in `DirectoryList` from listed, the listing the run made of its directory (through
/// directory, null when the run did not reach it; see FillDirectoryListFrom), and inserts them
/// into `PathList` (see InsertSubdirectories), so that they are taken next. A subdirectory whose
/// name no path text can hold goes to the Errors list as a file name that cannot be stored
/// ("File name can't be stored - " + its path, control characters shown as "?"), in name order
/// and once per run: told, when given, holds the subdirectories told so far this run.
void ExpandCurrentPath(MainDialogState& dialog, const Directory& directory, const DirectoryListing& listed,
                       std::unordered_set<std::string>* told = nullptr);

/// Inserts the subdirectory paths of current, in their order, into `PathList` by sorted
/// insertion. A failed insertion goes to the Errors list ("Error writing to file list", or "Out
/// of space when expanding " + current) and ends the step; a subdirectory whose path would pass
/// 259 characters is not inserted and goes to the Errors list as "Path too long - " and the
/// first 200 characters of its path.
void InsertSubdirectories(MainDialogState& dialog, const std::string& current,
                          const std::vector<std::string>& subdirectories);
