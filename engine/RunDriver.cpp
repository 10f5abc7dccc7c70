#include "engine/RunDriver.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/CheckFile.h"
#include "engine/CombinedFile.h"
#include "engine/Crc32.h"
#include "engine/ExpandCurrentPath.h"
#include "engine/FileTable.h"
#include "engine/PathComparison.h"
#include "engine/ReadDirectory.h"
#include "engine/RunCounters.h"
#include "engine/SortFileTable.h"
#include "platform/files/FileAttributes.h"
#include "platform/files/FileOperations.h"
#include "platform/files/FindFile.h"
#include "platform/files/TextFile.h"
#include "platform/system/StringCompare.h"
#include "platform/system/SystemTime.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Window.h"
#include "report/ResultLists.h"
#include "resources/ControlIds.h"

namespace {

constexpr char kErrorTitle[] = "Korvelin Error";

// The combined file of a OneFile run: the old one read in step with the paths, and its new
// version written to the temporary.
struct CombinedFiles {
  CombinedFileReader reader;
  TextFile temporary;
  std::string name;           // ProfileName + ".ALL"
  std::string path;           // in WorkDirectory
  std::string temporaryPath;  // WorkDirectory + "KORVELIN.TMP"
};

// A leftover temporary (or a symbolic link planted under its name) is removed first, and the
// file is then created new, so that the run never writes through an existing link.
bool CreateTemporary(CombinedFiles& combined) {
  DeleteFile(combined.temporaryPath.c_str());
  if (!combined.temporary.Open(combined.temporaryPath.c_str(), TextMode::CreateNew)) return false;
  combined.temporary.Printf("%s\n", kCurrentHead);
  return true;
}

void ListVanishedSection(MainDialogState& dialog, const CombinedFileReader& reader) {
  const std::string text = std::string(reader.sectionPath) + "*.*";
  AddResultEntry(dialog, ResultDeleted, text.c_str());
}

// Whether path lies in (or is) a directory of this run that could not be read.
bool BelowUnreadable(const std::vector<std::string>& unreadable, const char* path) {
  for (const std::string& directory : unreadable) {
    if (std::strncmp(path, directory.c_str(), directory.size()) == 0) return true;
  }
  return false;
}

// Passes over a section whose path this run does not take. A path below a directory that could
// not be read was not reached, not removed: its section is carried over as it is.
void PassSection(MainDialogState& dialog, CombinedFiles& combined, const std::vector<std::string>& unreadable) {
  CombinedFileReader& reader = combined.reader;
  if (BelowUnreadable(unreadable, reader.sectionPath)) {
    CopySection(dialog, reader, combined.temporary);
  } else {
    ListVanishedSection(dialog, reader);
    SkipSection(reader);
  }
  ReadSectionHead(reader);
}

// The check file can exist without having been taken, when the listing stopped early.
bool HasUntakenCheckFile(const char* path) {
  const std::string pattern = std::string(path) + kCheckFileListedName;
  FindFile search;
  FindData found;
  return search.First(pattern.c_str(), kAttributeHidden, &found);
}

// Takes PathList entry 0 into BrowsePath and deletes it. An entry too long for the path
// buffer (only possible through a hand-edited path list file) is reported and dropped.
bool TakeFirstPath(MainDialogState& dialog) {
  TDialog& window = *dialog.window;
  const std::string first = window.GetText(kIdPathList, 0);
  window.DeleteString(kIdPathList, 0);
  if (first.size() >= sizeof dialog.BrowsePath) {
    const std::string message =
        kRunPathTooLongMessage + first.substr(0, kRunPathTooLongShown);
    AddResultEntry(dialog, ResultErrors, message.c_str());
    return false;
  }
  std::snprintf(dialog.BrowsePath, sizeof dialog.BrowsePath, "%s", first.c_str());
  return true;
}

// Puts the new combined file in place. The temporary is flushed to the disk and renamed over
// the old file in one step, so that the old data is never gone before the new data is safe.
void FinishCombinedFile(MainDialogState& dialog, CombinedFiles& combined) {
  if (dialog.StopRequested) {
    combined.temporary.Close();
    DeleteFile(combined.temporaryPath.c_str());
    return;
  }
  bool written = combined.temporary.Sync();
  written = combined.temporary.Close() && written;
  if (!written) {
    DeleteFile(combined.temporaryPath.c_str());
    dialog.runOutcome.storeFailed = true;
    ShowMessageBox(dialog.window, "Error writing KORVELIN.TMP - old data kept", kErrorTitle);
    return;
  }
  if (!RenameFile(combined.temporaryPath.c_str(), combined.path.c_str())) {
    dialog.runOutcome.storeFailed = true;
    const std::string message = "Error renaming KORVELIN.TMP to " + combined.name;
    ShowMessageBox(dialog.window, message.c_str(), kErrorTitle);
  }
}

}  // namespace

void RunCheck(MainDialogState& dialog, RunCounters& counters) {
  MainDialogView& view = *dialog.view;
  ProcessValues& process = *dialog.process;
  TDialog& window = *dialog.window;
  view.SetStatusText(kStatusPreparing);
  view.ShowResultView();

  counters = RunCounters{};
  counters.startTick = GetTickCount();
  const bool oneFile = dialog.StorageMode == OneFile;
  CombinedFiles combined;
  combined.reader.legacy = 1;
  if (oneFile) {
    combined.name = std::string(process.ProfileName) + ".ALL";
    combined.path = process.WorkDirectory + combined.name;
    combined.temporaryPath = std::string(process.WorkDirectory) + kCombinedTemporaryName;
    if (!CreateTemporary(combined)) {
      dialog.runOutcome.couldNotStart = true;
      ShowMessageBox(dialog.window, "Can't write to KORVELIN.TMP - Aborting", kErrorTitle);
      view.SetStatusText(kStatusStoppedByError);
      return;
    }
    OpenCombinedFile(combined.reader, combined.path.c_str());
  }
  CombinedFileReader& reader = combined.reader;
  BuildCrcTable();
  if (!oneFile) BeginCheckFileBatch();
  // Directories that could not be read; their stored data, and that of the paths below them, is
  // kept as it is.
  std::vector<std::string> unreadable;

  while (window.GetCount(kIdPathList) > 0) {
    if (oneFile && reader.open && reader.sectionPending) ReadSectionHead(reader);
    ++counters.pathsChecked;
    PumpWaitingMessages();
    if (dialog.StopRequested) break;

    if (!TakeFirstPath(dialog)) continue;
    const std::string current = dialog.BrowsePath;
    if (dialog.Recursive) ExpandCurrentPath(dialog);

    if (oneFile) {
      while (reader.open && lstrcmpA(current.c_str(), reader.sectionPath) > 0) {
        PassSection(dialog, combined, unreadable);
      }
    }

    if (!oneFile) CommitCheckFileBatchFor(dialog, current.c_str());
    const DirectoryScan scan = ReadDirectory(dialog, current.c_str());
    SortFileTable(*process.fileTable, scan.entryCount);
    int hidden = 0;
    if (!oneFile && !scan.checkFileTaken && HasUntakenCheckFile(current.c_str())) hidden = 1;

    const bool old = oneFile ? reader.open && lstrcmpA(current.c_str(), reader.sectionPath) == 0
                             : scan.checkFileTaken || hidden;
    if (scan.unreadable) {
      unreadable.push_back(current);
      if (oneFile && old) {
        reader.sectionPending = 1;
        CopySection(dialog, reader, combined.temporary);
      }
      continue;
    }
    if (!old) {
      if (scan.entryCount == 0) continue;
      AddResultEntry(dialog, ResultNew, (current + "*.*").c_str());
      view.SetStatusText(("Processing New path " + current).c_str());
      RecordNewPath(dialog, counters, current.c_str(), scan,
                    oneFile ? &combined.temporary : nullptr);
      continue;
    }
    if (oneFile) reader.sectionPending = 1;
    view.SetStatusText(("Updating old path " + current).c_str());
    if (CompareOldPath(dialog, counters, current.c_str(), scan, hidden,
                       oneFile ? &reader : nullptr, oneFile ? &combined.temporary : nullptr)) {
      break;
    }
  }

  if (!oneFile) EndCheckFileBatch(dialog);
  if (oneFile) {
    if (dialog.StopRequested) {
      reader.file.Close();
      reader.open = 0;
    }
    if (reader.open && reader.sectionPending) ReadSectionHead(reader);
    while (reader.open) PassSection(dialog, combined, unreadable);
    FinishCombinedFile(dialog, combined);
  }

  if (!dialog.StopRequested) {
    view.SetStatusText(kStatusDone);
  } else if (dialog.listEnabled[ResultErrors]) {
    view.SetStatusText(kStatusStoppedByUser);
  } else {
    view.SetStatusText(kStatusStoppedByErrors);
  }
}
