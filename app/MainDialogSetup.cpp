#include "app/MainDialogSetup.h"

#include <cstdio>
#include <string>

#include "app/CommandLine.h"
#include "app/PathListDialog.h"
#include "platform/files/FileOperations.h"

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
