#pragma once

#include <string>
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
/// into `PathList` (see InsertSubdirectories), so that they are taken next.
void ExpandCurrentPath(MainDialogState& dialog, const Directory& directory, const DirectoryListing& listed);

/// Inserts the subdirectory paths of current, in their order, into `PathList` by sorted
/// insertion. A failed insertion goes to the Errors list ("Error writing to file list", or "Out
/// of space when expanding " + current) and ends the step; a subdirectory whose path would pass
/// 259 characters is not inserted and goes to the Errors list as "Path too long - " and the
/// first 200 characters of its path.
void InsertSubdirectories(MainDialogState& dialog, const std::string& current,
                          const std::vector<std::string>& subdirectories);
