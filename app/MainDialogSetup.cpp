#include "app/MainDialogSetup.h"

#include <cstdio>

#include "app/CommandLine.h"

void BuildCurrentBrowsePath(MainDialogState& dialog) {
  if (!BuildCurrentDirectoryPath(dialog.BrowsePath, sizeof dialog.BrowsePath)) {
    // The start refuses working directories that do not fit; keep the drive root regardless.
    std::snprintf(dialog.BrowsePath, sizeof dialog.BrowsePath, "c:\\");
  }
}
