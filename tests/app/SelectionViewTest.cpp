/*
 * Drives the path selection window of the real program through clicks, list choices and mnemonics,
 * and checks the browser, the path list and the saved files. A test that needs saved settings or a
 * saved list writes them before Start, because they are read at start-up. Switching Recursive off
 * expands the listed paths into their subdirectories while messages are pumped, so several tests
 * hook OnPump to act in the middle of it. Switching it on again drops the paths that a listed
 * parent covers.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/PathListDialog.h"
#include "app/TTestDialog.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/Input.h"
#include "resources/ControlIds.h"
#include "tests/support/ProgramDriver.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

using Entries = std::vector<std::string>;

// The five controls that are disabled while the path list is expanded.
const std::vector<int> kExpansionDisabled = {kIdBegin, kIdAddPath, kIdDriveSelector,
                                             kIdDirectoryList, kIdAdvancedOptions};

// The real program over a drive c: of real directories, started in c:\work dir\.
class SelectionViewTest : public ::testing::Test {
 protected:
  // The names have capitals while the expected lists are in lower case, and .hidden appears in
  // none of them. Data2 next to Data shows that a path is covered by a parent directory and not by
  // a mere common beginning.
  SelectionViewTest() {
    for (const char* directory : {"Work Dir/Sub", "Work Dir/.hidden", "Data/A/deep", "Data/B",
                                  "Data2", "Tree/one/x", "Tree/two", "Tree/three"}) {
      std::filesystem::create_directories(root.Path() / directory);
    }
  }

  // The driver is handed to the test as a local, so it is destroyed before the fixture's root, the
  // directory it works in.
  std::unique_ptr<ProgramDriver> Start(std::vector<std::string> arguments = {},
                                       std::vector<MountEntry> otherMounts = {}) {
    ProgramOptions options;
    options.arguments = std::move(arguments);
    options.driveRoot = root.Path();
    options.workingDirectory = "Work Dir";
    options.otherMounts = std::move(otherMounts);
    auto program = std::make_unique<ProgramDriver>(options);
    program->Start();
    return program;
  }

  static Entries ListOf(ProgramDriver& program, int id) {
    Entries entries;
    TDialog& dialog = program.Main();
    for (int i = 0; i < dialog.GetCount(id); ++i) entries.push_back(dialog.GetText(id, i));
    return entries;
  }

  // Chooses the entry of a list by its text, as a click on it does.
  static void ChooseText(ProgramDriver& program, int id, const std::string& text) {
    // The entries are copied before anything is chosen, and the loop ends at the first match,
    // since a choice can refill or shorten the list. Without a match the failure is recorded and
    // the test goes on.
    Entries entries = ListOf(program, id);
    for (size_t i = 0; i < entries.size(); ++i) {
      if (entries[i] == text) return program.Choose(id, static_cast<int>(i));
    }
    ADD_FAILURE() << "no entry " << text << " in list " << id;
  }

  TemporaryDirectory root;
};

TEST_F(SelectionViewTest, StartUpFillsTheBrowserAndLoadsSettingsAndTheSavedList) {
  root.WriteFile("Work Dir/korvelin.ini", "[KORVELIN]\r\ncrc32=Y\r\nlogfile=yes\r\n");
  // The header carries two settings, Non-recursive and One; the 2 is the number of paths. c:\data
  // is saved without its final backslash and gets it in the list.
  root.WriteFile("Work Dir/KORVELIN.PTH", "Non-recursive One\r\n2\r\nc:\\\r\nc:\\data\r\n");
  auto program = Start();
  TTestDialog& dialog = program->Main();
  EXPECT_EQ(ListOf(*program, kIdDriveSelector), (Entries{"c: KORVELIN"}));
  EXPECT_EQ(dialog.GetSelIndex(kIdDriveSelector), 0);
  EXPECT_EQ(dialog.ItemText(kIdBrowsePath), "c:\\work dir\\");
  EXPECT_EQ(ListOf(*program, kIdDirectoryList), (Entries{" <..>", "[sub]"}));
  EXPECT_EQ(ListOf(*program, kIdPathList), (Entries{"c:\\", "c:\\data\\"}));
  EXPECT_EQ(dialog.Recursive, 0);
  EXPECT_EQ(dialog.GetCheck(kIdRecursive), 0);
  EXPECT_EQ(dialog.StorageMode, OneFile);
  EXPECT_EQ(dialog.GetCheck(kIdOneFile), 1);
  EXPECT_EQ(dialog.GetCheck(kIdEveryPath), 0);
  EXPECT_EQ(dialog.process->settings.crc32, 1);
  // Unlike the Y of crc32, the value yes does not switch the setting on.
  EXPECT_EQ(dialog.process->settings.logfile, 0);
  EXPECT_EQ(dialog.Busy, 0);
  EXPECT_TRUE(program->MessageBoxes().empty());
}

TEST_F(SelectionViewTest, MalformedSavedListIsReportedAtStartUp) {
  // Only the small r at the start sets this file apart from a valid one. Its path is not taken,
  // and the window comes up with Recursive and the one-file button checked.
  root.WriteFile("Work Dir/daily.PTH", "recursive\r\n1\r\nc:\\data\r\n");
  auto program = Start({"daily"});
  ASSERT_EQ(program->MessageBoxes().size(), 1u);
  EXPECT_EQ(program->MessageBoxes()[0].text,
            "daily.PTH file improper format - it will be          overwritten if Save Paths is "
            "set");
  EXPECT_EQ(program->MessageBoxes()[0].title, "daily.PTH Error");
  EXPECT_TRUE(ListOf(*program, kIdPathList).empty());
  EXPECT_EQ(program->Main().GetCheck(kIdRecursive), 1);
  EXPECT_EQ(program->Main().GetCheck(kIdOneFile), 1);
}

TEST_F(SelectionViewTest, BrowsingAddingAndDeletingPaths) {
  auto program = Start();
  TTestDialog& dialog = program->Main();
  ChooseText(*program, kIdDirectoryList, " <..>");
  EXPECT_STREQ(dialog.BrowsePath, "c:\\");
  // [data2] comes before [data] because the character 2 sorts before the closing bracket. In the
  // path list further down, 2 sorts before the backslash in the same way.
  EXPECT_EQ(ListOf(*program, kIdDirectoryList),
            (Entries{"[data2]", "[data]", "[tree]", "[work dir]"}));
  ChooseText(*program, kIdDirectoryList, "[data]");
  EXPECT_EQ(dialog.ItemText(kIdBrowsePath), "c:\\data\\");
  program->Click(kIdAddPath);
  ChooseText(*program, kIdDirectoryList, "[a]");
  EXPECT_TRUE(program->Mnemonic('a'));  // &Add Path
  // Recursive is on: c:\data\ covers c:\data\a\.
  EXPECT_EQ(ListOf(*program, kIdPathList), (Entries{"c:\\data\\"}));

  ChooseText(*program, kIdDirectoryList, " <..>");
  ChooseText(*program, kIdDirectoryList, " <..>");
  ChooseText(*program, kIdDirectoryList, "[data2]");
  program->Click(kIdAddPath);
  program->Click(kIdAddPath);
  EXPECT_EQ(ListOf(*program, kIdPathList), (Entries{"c:\\data2\\", "c:\\data\\"}));

  program->Choose(kIdPathList, 1);
  EXPECT_EQ(ListOf(*program, kIdPathList), (Entries{"c:\\data2\\"}));
  program->Choose(kIdPathList, 0);
  EXPECT_TRUE(ListOf(*program, kIdPathList).empty());
  EXPECT_TRUE(program->MessageBoxes().empty());
}

TEST_F(SelectionViewTest, ChoosingAnotherDrive) {
  // Declared before program so that it outlives the driver, which has this directory mounted as
  // d:.
  TemporaryDirectory second;
  std::filesystem::create_directories(second.Path() / "Backup");
  auto program = Start({}, {MountEntry{second.Path().string(), "tmpfs", "", false}});
  EXPECT_EQ(ListOf(*program, kIdDriveSelector), (Entries{"c: KORVELIN", "d: RAMDISK " + second.Path().string()}));
  program->Choose(kIdDriveSelector, 1);
  EXPECT_STREQ(program->Main().BrowsePath, "d:\\");
  // The root of a drive has no parent entry in its directory list.
  EXPECT_EQ(ListOf(*program, kIdDirectoryList), (Entries{"[backup]"}));
  program->Click(kIdAddPath);
  program->Choose(kIdDriveSelector, 0);
  EXPECT_STREQ(program->Main().BrowsePath, "c:\\work dir\\");
  EXPECT_EQ(ListOf(*program, kIdPathList), (Entries{"d:\\"}));
}

TEST_F(SelectionViewTest, SwitchingRecursiveOffAndOnAgain) {
  root.WriteFile("Work Dir/KORVELIN.PTH", "Recursive\r\n2\r\nc:\\tree\r\nc:\\data\\b\r\n");
  auto program = Start();
  TTestDialog& dialog = program->Main();
  long pumpsBefore = program->Pumps();
  program->Click(kIdRecursive);
  EXPECT_EQ(dialog.Recursive, 0);
  EXPECT_EQ(dialog.GetCheck(kIdRecursive), 0);
  EXPECT_EQ(ListOf(*program, kIdPathList),
            (Entries{"c:\\data\\b\\", "c:\\tree\\", "c:\\tree\\one\\", "c:\\tree\\one\\x\\",
                     "c:\\tree\\three\\", "c:\\tree\\two\\"}));
  // One pump after each path of the list.
  EXPECT_EQ(program->Pumps() - pumpsBefore, 6);
  EXPECT_STREQ(dialog.BrowsePath, "c:\\work dir\\");
  EXPECT_EQ(ListOf(*program, kIdDirectoryList), (Entries{" <..>", "[sub]"}));
  for (int id : kExpansionDisabled) EXPECT_TRUE(dialog.IsItemEnabled(id)) << id;
  EXPECT_TRUE(program->Mnemonic('r'));  // &Recursive
  EXPECT_EQ(dialog.GetCheck(kIdRecursive), 1);
  EXPECT_EQ(ListOf(*program, kIdPathList), (Entries{"c:\\data\\b\\", "c:\\tree\\"}));
}

TEST_F(SelectionViewTest, SwitchingRecursiveOnDuringTheExpansionEndsItAfterTheCurrentPath) {
  root.WriteFile("Work Dir/KORVELIN.PTH", "Recursive\r\n2\r\nc:\\tree\r\nc:\\data\r\n");
  auto program = Start();
  int pumps = 0;
  bool controlsDisabled = true;
  bool recursiveEnabled = false;
  size_t listDuringExpansion = 0;
  program->OnPump([&](ProgramDriver& driver) {
    TTestDialog& dialog = driver.Main();
    // Only the first pump acts. Later ones would still be counted and fail the check for exactly
    // one, which is what proves that the expansion stopped.
    if (++pumps > 1) return;
    for (int id : kExpansionDisabled) controlsDisabled = controlsDisabled && !dialog.IsItemEnabled(id);
    recursiveEnabled = dialog.IsItemEnabled(kIdRecursive) && dialog.IsItemEnabled(kIdSavePaths);
    // Clicks on the path list and the disabled controls do nothing meanwhile.
    ChooseListEntry(dialog, kIdPathList, 0);
    driver.ClickNow(kIdAddPath);
    driver.ClickNow(kIdRecursive);
    // A second click before the expansion has ended would start another one; it is ignored.
    driver.ClickNow(kIdRecursive);
    listDuringExpansion = static_cast<size_t>(dialog.GetCount(kIdPathList));
  });
  program->Click(kIdRecursive);
  TTestDialog& dialog = program->Main();
  EXPECT_EQ(pumps, 1);
  EXPECT_TRUE(controlsDisabled);
  EXPECT_TRUE(recursiveEnabled);
  // c:\data\ was expanded with its two subdirectories before the first pump.
  EXPECT_EQ(listDuringExpansion, 4u);
  EXPECT_EQ(dialog.Recursive, 1);
  EXPECT_EQ(dialog.GetCheck(kIdRecursive), 1);
  EXPECT_EQ(ListOf(*program, kIdPathList), (Entries{"c:\\data\\", "c:\\tree\\"}));
  EXPECT_STREQ(dialog.BrowsePath, "c:\\work dir\\");
  EXPECT_EQ(dialog.ItemText(kIdBrowsePath), "c:\\work dir\\");
  for (int id : kExpansionDisabled) EXPECT_TRUE(dialog.IsItemEnabled(id)) << id;
  EXPECT_EQ(dialog.Busy, 0);
  EXPECT_EQ(dialog.pumpingLoops, 0);

  // Once the expansion is over the path list takes clicks again.
  program->OnPump(nullptr);
  // Entry 0 is c:\data\; the same choice during the expansion removed nothing.
  program->Choose(kIdPathList, 0);
  EXPECT_EQ(ListOf(*program, kIdPathList), (Entries{"c:\\tree\\"}));
}

TEST_F(SelectionViewTest, QuitDuringTheExpansionEndsTheProgram) {
  root.WriteFile("Work Dir/KORVELIN.PTH", "Recursive\r\n1\r\nc:\\tree\r\n");
  auto program = Start();
  int pumps = 0;
  program->OnPump([&](ProgramDriver& driver) {
    // The expansion is still under way at this point. The final count of 2 shows that no pump
    // follows the quit, and the saved file keeps its single path.
    if (++pumps == 2) driver.ClickNow(kIdQuit);
  });
  program->Click(kIdRecursive);
  EXPECT_FALSE(program->Running());
  EXPECT_EQ(pumps, 2);
  EXPECT_EQ(program->ExitCode(), 0);
  EXPECT_EQ(root.ReadFile("Work Dir/KORVELIN.PTH"), "Recursive\r\n1\r\nc:\\tree\r\n");
}

TEST_F(SelectionViewTest, CloseFromOutsideIsRefusedWhileTheListIsExpanded) {
  root.WriteFile("Work Dir/KORVELIN.PTH", "Recursive\r\n1\r\nc:\\tree\r\n");
  auto program = Start();
  int pumps = 0;
  program->OnPump([&](ProgramDriver& driver) {
    if (++pumps == 1) RequestClose(driver.Frame());
  });
  program->Click(kIdRecursive);
  ASSERT_TRUE(program->Running());
  EXPECT_GT(pumps, 1);
  EXPECT_EQ(ListOf(*program, kIdPathList).size(), 5u);
  program->OnPump(nullptr);
  program->RequestCloseFromOutside();
  EXPECT_FALSE(program->Running());
}

TEST_F(SelectionViewTest, SavePathsCheckBoxAndWhatASaveWrites) {
  auto program = Start();
  TTestDialog& dialog = program->Main();
  program->Click(kIdSavePaths);
  EXPECT_EQ(dialog.SavePaths, 0);
  EXPECT_EQ(dialog.GetCheck(kIdSavePaths), 0);
  program->Click(kIdSavePaths);
  EXPECT_EQ(dialog.SavePaths, 1);
  EXPECT_EQ(dialog.GetCheck(kIdSavePaths), 1);

  ChooseText(*program, kIdDirectoryList, " <..>");
  program->Click(kIdAddPath);
  ChooseText(*program, kIdDirectoryList, "[tree]");
  program->Click(kIdRecursive);
  program->Click(kIdAddPath);  // already listed by the expansion: the duplicate goes
  bool saved = false;
  program->Do([&] { saved = SavePathList(program->Main()); });
  EXPECT_TRUE(saved);
  EXPECT_EQ(root.ReadFile("Work Dir/KORVELIN.PTH"),
            "Non-recursive\r\n13\r\nc:\\\r\nc:\\data2\r\nc:\\data\r\nc:\\data\\a\r\n"
            "c:\\data\\a\\deep\r\nc:\\data\\b\r\nc:\\tree\r\nc:\\tree\\one\r\n"
            "c:\\tree\\one\\x\r\nc:\\tree\\three\r\nc:\\tree\\two\r\nc:\\work dir\r\n"
            "c:\\work dir\\sub\r\n");
}

TEST_F(SelectionViewTest, QuitLeavesTheSavedFilesAlone) {
  // A save by a run writes CR LF line ends and more keys than this one, so a rewritten file would
  // differ from this text.
  root.WriteFile("Work Dir/korvelin.ini", "[KORVELIN]\nlogfile=Y\n");
  root.WriteFile("Work Dir/KORVELIN.PTH", "Recursive\r\n1\r\nc:\\tree\r\n");
  auto program = Start();
  program->Click(kIdAddPath);
  // Save Paths is on at start-up, so this click switches it off; the path added just before is
  // lost with the quit.
  program->Click(kIdSavePaths);
  program->Click(kIdQuit);
  EXPECT_FALSE(program->Running());
  EXPECT_EQ(root.ReadFile("Work Dir/korvelin.ini"), "[KORVELIN]\nlogfile=Y\n");
  EXPECT_EQ(root.ReadFile("Work Dir/KORVELIN.PTH"), "Recursive\r\n1\r\nc:\\tree\r\n");
}

}  // namespace
