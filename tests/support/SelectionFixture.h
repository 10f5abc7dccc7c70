#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/BrowserDialog.h"
#include "platform/files/InstalledDrives.h"
#include "platform/ui/Dialog.h"
#include "resources/ControlIds.h"
#include "tests/support/MainDialogFixture.h"
#include "tests/support/TemporaryDirectory.h"

/// The main dialog's controls over a drive c: that is a fresh temporary directory of real
/// directories, with the working directory at its root unless a test installs other drives.
class SelectionTest : public ::testing::Test {
 protected:
  SelectionTest() { UseDrives({}, ""); }

  /// Installs c: (the temporary root, label KORVELIN) and further mounts from d: on, with the
  /// working directory relative below c:.
  void UseDrives(std::vector<MountEntry> others, const std::string& working) {
    std::vector<MountEntry> mounts{MountEntry{root.Path().string(), "ext4", "KORVELIN", true}};
    for (MountEntry& mount : others) mounts.push_back(std::move(mount));
    InstallDriveTable(DriveTable::FromMounts(mounts, (root.Path() / working).string()));
  }

  /// Creates the directories relative (and their parents) below c:.
  void MakeDirectories(const std::vector<std::string>& relatives) const {
    for (const std::string& relative : relatives) {
      std::filesystem::create_directories(root.Path() / relative);
    }
  }

  /// Sets `BrowsePath` and lists it, as the set-up does.
  void Browse(const char* path) {
    std::snprintf(main.BrowsePath, sizeof main.BrowsePath, "%s", path);
    FillDirectoryList(main, main.BrowsePath);
  }

  /// Fills `PathList` with texts by sorted insertion.
  void FillPathList(const std::vector<std::string>& paths) {
    main.window->ResetContent(kIdPathList);
    for (const std::string& path : paths) {
      ASSERT_GE(main.window->AddString(kIdPathList, path.c_str()), 0) << path;
    }
  }

  std::vector<std::string> PathList() const { return main.Entries(kIdPathList); }
  std::vector<std::string> DirectoryList() const { return main.Entries(kIdDirectoryList); }
  Control& PathListControl() { return *main.window->FindControl(kIdPathList); }

  TemporaryDirectory root;
  MainDialogFixture main;
};
