#include "app/MainDialogSetup.h"

#include <cstdio>

#include "app/CommandLine.h"
#include "app/PathListDialog.h"

void BuildCurrentBrowsePath(MainDialogState& dialog) {
  if (!BuildCurrentDirectoryPath(dialog.BrowsePath, sizeof dialog.BrowsePath)) {
    // The start refuses working directories that do not fit; keep the drive root regardless.
    std::snprintf(dialog.BrowsePath, sizeof dialog.BrowsePath, "c:\\");
  }
}

void SetupPathList(MainDialogState& dialog) {
  const PathListLoad load = LoadPathList(dialog);
  dialog.pathListUnusable = load == PathListLoad::Improper || load == PathListLoad::Unreadable;
  // A list that could not be read is not replaced by this start unless the user asks for it.
  if (load == PathListLoad::Unreadable) dialog.SavePaths = 0;
}
