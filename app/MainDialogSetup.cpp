#include "app/MainDialogSetup.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/CommandLine.h"
#include "app/PathListDialog.h"
#include "platform/files/FileOperations.h"
#include "paths/DriveBrowser.h"
#include "platform/files/DriveTable.h"

void BuildCurrentBrowsePath(MainDialogState& dialog) {
  if (!BuildCurrentDirectoryPath(dialog.BrowsePath, sizeof dialog.BrowsePath)) {
    // The start refuses working directories that do not fit; keep the drive root regardless.
    std::snprintf(dialog.BrowsePath, sizeof dialog.BrowsePath, "c:\\");
  }
}

void SetupPathList(MainDialogState& dialog) {
  const PathListLoad load = LoadPathList(dialog);
  dialog.pathListUnusable = load == PathListLoad::Improper || load == PathListLoad::Unreadable;
  const std::string path = std::string(dialog.process->WorkDirectory) + dialog.PathFileName;
  dialog.pathListMissing = load == PathListLoad::Missing && !PathExists(path.c_str());
  // A list that could not be read is not replaced by this start unless the user asks for it.
  if (load == PathListLoad::Unreadable) dialog.SavePaths = 0;
}

void BrowseHomeWhenStartedInDataDirectory(MainDialogState& dialog) {
  // The desktop menu starts the program in its own data directory (see the desktop wrapper),
  // which holds nothing to check; the user's files are below the home directory.
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return;
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  const std::filesystem::path data = dataHome != nullptr && dataHome[0] == '/'
                                         ? std::filesystem::path(dataHome)
                                         : std::filesystem::path(home) / ".local/share";
  std::shared_ptr<const DriveTable> drives = CurrentDriveTable();
  std::string started;
  if (drives == nullptr || !DrivePathOfRealDirectory(*drives, (data / "korvelin").string(), &started) ||
      BrowsePathOf(started) != dialog.BrowsePath) {
    return;
  }
  std::string browse;
  if (!DrivePathOfRealDirectory(*drives, home, &browse)) return;
  browse = BrowsePathOf(browse);
  if (browse.empty()) return;
  std::snprintf(dialog.BrowsePath, sizeof dialog.BrowsePath, "%s", browse.c_str());
}
