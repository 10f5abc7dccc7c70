#include "app/DialogRun.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/stat.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/ExpandCurrentPath.h"
#include "engine/RunDriver.h"
#include "engine/FileTable.h"
#include "core/RunCounters.h"
#include "platform/files/DirectoryHandle.h"
#include "platform/files/FailureInjection.h"
#include "platform/files/InstalledDrives.h"
#include "platform/files/PathMapping.h"
#include "platform/files/PathWalk.h"
#include "report/ResultLists.h"
#include "platform/system/TestHooks.h"
#include "resources/ControlIds.h"
#include "tests/support/ExpansionTree.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/MainDialogFixture.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/Unprivileged.h"

namespace {

using Texts = std::vector<std::string>;

// 2021-03-04 15:06:08 UTC, as a record line shows it.
constexpr int64_t kFileTime = 1614870368;
constexpr char kFileTimeFields[] = "3/4/21\t3:06:08 PM";

// The byte sum of a text.
uint32_t Sum(const std::string& content) {
  uint32_t sum = 0;
  for (unsigned char c : content) sum += c;
  return sum;
}

// The record line of a file written by the fixture, CR LF and all, without a CRC.
std::string Record(const std::string& name, const std::string& content) {
  return std::to_string(content.size()) + "\t" + kFileTimeFields + "\t" +
         std::to_string(Sum(content)) + "\t\t" + name + "\r\n";
}

// A temporary drive c: with the working directory c:\work\, the main dialog, and the work areas
// of the process: what a run works with. Local time is UTC.
class RunDriverTest : public ::testing::Test {
 protected:
  RunDriverTest() {
    setenv("TZ", "UTC", 1);
    tzset();
    InstallDriveTable(DriveTable::FromMounts({MountEntry{root.Path().string(), "ext4", "", false}},
                                             root.Path().string()));
    ClearPathMappingCache();
    std::filesystem::create_directory(root.Path() / "work");
    ProcessValues& process = dialog.processValues;
    process.fileTable = AllocateFileTable();
    process.ReadBuffer = new unsigned char[kReadBufferSize];
    std::snprintf(process.WorkDirectory, sizeof process.WorkDirectory, "c:\\work\\");
    dialog.Recursive = 1;
    dialog.StorageMode = OneFile;
  }
  ~RunDriverTest() override {
    FreeFileTable(dialog.processValues.fileTable);
    delete[] dialog.processValues.ReadBuffer;
    ClearPathMappingCache();
  }

  // Writes a file with the fixture's time.
  void Write(const std::string& relative, const std::string& content) {
    root.WriteFile(relative, content);
    const timespec times[2] = {{kFileTime, 0}, {kFileTime, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (root.Path() / relative).c_str(), times, 0), 0);
  }
  void MakeDirectory(const std::string& relative) {
    std::filesystem::create_directories(root.Path() / relative);
  }
  void SetPathList(const Texts& paths) {
    dialog.Dialog().ResetContent(kIdPathList);
    for (const std::string& path : paths) dialog.Dialog().AddString(kIdPathList, path.c_str());
  }
  void Run() {
    for (int& enabled : dialog.listEnabled) enabled = 1;
    for (int id : ResultListIds) dialog.Dialog().ResetContent(id);
    dialog.statusTexts.clear();
    RunDialogCheck(dialog, counters);
  }
  Texts List(int category) const { return dialog.Entries(ResultListIds[category]); }
  std::string Combined() const { return root.ReadFile("work/KORVELIN.ALL"); }
  std::string FinalStatus() const {
    return dialog.statusTexts.empty() ? std::string() : dialog.statusTexts.back();
  }
  Texts MessageTexts() const {
    Texts texts;
    for (const MessageBoxRecord& box : dialog.MessageBoxes()) {
      EXPECT_EQ(box.title, "Korvelin Error");
      texts.push_back(box.text);
    }
    return texts;
  }

  // c:\data\ with a file, a subdirectory a\ with two files, an empty subdirectory b\, and a
  // subdirectory c\ with a file.
  void MakeTree() {
    Write("data/top.txt", "top");
    Write("data/a/one.txt", "1");
    Write("data/a/two.txt", "22");
    MakeDirectory("data/b");
    Write("data/c/three.txt", "333");
  }

  TemporaryDirectory root;
  MainDialogFixture dialog;
  RunCounters counters;
};

const std::string kTreeCombined =
    "korvelin1.5\r\n"
    "\t1\tc:\\data\\\r\n" + Record("top.txt", "top") +
    "\t2\tc:\\data\\a\\\r\n" + Record("one.txt", "1") + Record("two.txt", "22") +
    "\t1\tc:\\data\\c\\\r\n" + Record("three.txt", "333");

TEST_F(RunDriverTest, AFirstOneFileRunRecordsEveryPathWithFilesInProcessingOrder) {
  MakeTree();
  SetPathList({"c:\\data\\"});
  Run();
  EXPECT_EQ(dialog.viewCalls, Texts{"ShowResultView"});
  EXPECT_EQ(dialog.statusTexts,
            (Texts{"Preparing paths...", "Processing New path c:\\data\\",
                   "Processing New path c:\\data\\a\\", "Processing New path c:\\data\\c\\",
                   "Done"}));
  EXPECT_EQ(List(ResultNew), (Texts{"c:\\data\\*.*", "c:\\data\\a\\*.*", "c:\\data\\c\\*.*"}));
  EXPECT_EQ(Combined(), kTreeCombined);
  EXPECT_FALSE(root.Exists("work/KORVELIN.TMP"));
  EXPECT_EQ(counters.pathsChecked, 4u);
  EXPECT_EQ(counters.added, 4u);
  EXPECT_EQ(counters.current, 4u);
  EXPECT_EQ(counters.bytesChecked, 9.0L);
  EXPECT_EQ(dialog.Dialog().GetCount(kIdPathList), 0);
  EXPECT_TRUE(dialog.MessageBoxes().empty());
}

// The working directory reached under another name (here through a link) is still known as the
// one that holds the combined file and its temporary: neither is ever recorded as a file of it.
TEST_F(RunDriverTest, TheWorkingDirectoryIsKnownByItsIdentityNotByItsName) {
  Write("work/a.txt", "a");
  std::filesystem::create_directory_symlink("work", root.Path() / "alias");
  SetPathList({"c:\\alias\\"});
  Run();
  EXPECT_EQ(List(ResultNew), Texts{"c:\\alias\\*.*"});
  EXPECT_EQ(Combined(), "korvelin1.5\r\n\t1\tc:\\alias\\\r\n" + Record("a.txt", "a"));

  SetPathList({"c:\\alias\\"});
  Run();
  EXPECT_EQ(List(ResultNew), Texts{});
  EXPECT_EQ(List(ResultErrors), Texts{});
  EXPECT_EQ(Combined(), "korvelin1.5\r\n\t1\tc:\\alias\\\r\n" + Record("a.txt", "a"));
}

TEST_F(RunDriverTest, SectionsOfPathsNoLongerCheckedAreListedOnceAndDropped) {
  MakeTree();
  Write("gone/x.txt", "x");
  Write("last/y.txt", "y");
  SetPathList({"c:\\data\\", "c:\\gone\\", "c:\\last\\"});
  Run();
  // The subdirectory a\ vanishes from the tree, the directory of c:\gone\ vanishes while the
  // path stays listed, and c:\last\ is taken off the list. A listed path that is not there is
  // told and keeps its data: a mistyped or unmounted path is not a deleted tree.
  std::filesystem::remove_all(root.Path() / "data/a");
  std::filesystem::remove_all(root.Path() / "gone");
  SetPathList({"c:\\data\\", "c:\\gone\\"});
  Run();
  EXPECT_EQ(List(ResultDeleted), (Texts{"c:\\data\\a\\*.*", "c:\\last\\*.*"}));
  EXPECT_EQ(List(ResultErrors), Texts{"Can't read directory - c:\\gone\\"});
  EXPECT_TRUE(List(ResultNew).empty());
  EXPECT_EQ(counters.deleted, 0u);
  EXPECT_EQ(counters.correct, 2u);
  EXPECT_EQ(Combined(), "korvelin1.5\r\n"
                        "\t1\tc:\\data\\\r\n" + Record("top.txt", "top") +
                        "\t1\tc:\\data\\c\\\r\n" + Record("three.txt", "333") +
                        "\t1\tc:\\gone\\\r\n" + Record("x.txt", "x"));
  EXPECT_EQ(FinalStatus(), "Done");
}

TEST_F(RunDriverTest, AnOlderFormCombinedFileIsReadAndWrittenBackInTheCurrentForm) {
  Write("data/top.txt", "top");
  Write("old/z.txt", "zz");
  root.WriteFile("work/KORVELIN.ALL",
                 "c:\\data\\\r\n1\r\n3 3/4/21 3:06:08 PM!" + std::to_string(Sum("top")) +
                     " top.txt\r\n"
                     "c:\\old\\\r\n1\r\n2 3/4/21 3:06:08 PM!" + std::to_string(Sum("zz")) +
                     " z.txt\r\n");
  SetPathList({"c:\\data\\"});
  Run();
  EXPECT_EQ(counters.correct, 1u);
  EXPECT_EQ(List(ResultDeleted), Texts{"c:\\old\\*.*"});
  EXPECT_EQ(Combined(), "korvelin1.5\r\n\t1\tc:\\data\\\r\n" + Record("top.txt", "top"));
}

TEST_F(RunDriverTest, ADirectoryThatCannotBeReadKeepsItsStoredDataAndThatOfThePathsBelowIt) {
  namespace fs = std::filesystem;
  MakeTree();
  Write("data/a/deep/four.txt", "4444");
  for (int mode : {OneFile, EveryPath}) {
    SCOPED_TRACE(mode == OneFile ? "OneFile" : "EveryPath");
    dialog.StorageMode = mode;
    fs::permissions(root.Path() / "data/a", fs::perms::owner_all);
    SetPathList({"c:\\data\\"});
    Run();
    const std::string combined = Combined();
    const std::string below = root.ReadFile("data/a/deep/KORVELIN.CHK");
    // The run goes on as nobody, to whom c:\data\a\ is closed; the stored files are private
    // to whoever wrote them, so nobody is made the owner of the tree and its stored data.
    for (const auto& entry : fs::recursive_directory_iterator(root.Path())) {
      ASSERT_EQ(lchown(entry.path().c_str(), 65534, 65534), 0) << entry.path();
    }
    fs::permissions(root.Path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(root.Path() / "work", fs::perms::all);
    fs::permissions(root.Path() / "data/a", fs::perms::none);
    SetPathList({"c:\\data\\"});
    {
      Unprivileged unprivileged;
      ASSERT_TRUE(unprivileged.Holds());
      Run();
    }
    EXPECT_EQ(List(ResultErrors), Texts{"Can't read directory - c:\\data\\a\\"});
    EXPECT_EQ(List(ResultDeleted), Texts{});
    EXPECT_EQ(List(ResultNew), Texts{});
    EXPECT_EQ(Combined(), combined);
    fs::permissions(root.Path() / "data/a", fs::perms::owner_all);
    EXPECT_EQ(root.ReadFile("data/a/deep/KORVELIN.CHK"), below);
    EXPECT_EQ(FinalStatus(), "Done");
  }
}

TEST_F(RunDriverTest, AFailingRenameKeepsBothFilesAndSaysSo) {
  if (!kTestHooksBuilt) GTEST_SKIP() << "the rename is made to fail through the test hooks";
  Write("data/top.txt", "top");
  root.WriteFile("work/KORVELIN.ALL", "korvelin1.5\r\n");
  SetPathList({"c:\\data\\"});
  setenv("KORVELIN_FAIL_IO", "rename:1:EXDEV", 1);
  ReloadFailureInjection();
  Run();
  unsetenv("KORVELIN_FAIL_IO");
  ReloadFailureInjection();
  EXPECT_EQ(MessageTexts(), Texts{"Error renaming KORVELIN.TMP to KORVELIN.ALL"});
  EXPECT_EQ(Combined(), "korvelin1.5\r\n");
  EXPECT_EQ(root.ReadFile("work/KORVELIN.TMP"),
            "korvelin1.5\r\n\t1\tc:\\data\\\r\n" + Record("top.txt", "top"));
  EXPECT_EQ(FinalStatus(), "Done");
  EXPECT_TRUE(dialog.runOutcome.storeFailed);
}

TEST_F(RunDriverTest, ACombinedFileThatCannotBeReadIsKeptAndTheRunDoesNotStart) {
  namespace fs = std::filesystem;
  Write("data/top.txt", "top");
  const std::string old = "korvelin1.5\r\n\t1\tc:\\data\\\r\n" + Record("top.txt", "top");
  // A combined file the user may not read (left by a run under another user), and one that is
  // a directory, which opens but cannot be read.
  for (bool directory : {false, true}) {
    SCOPED_TRACE(directory ? "directory" : "no permission");
    dialog.runOutcome = RunOutcome{};
    dialog.Dialog().ResetContent(kIdPathList);
    SetPathList({"c:\\data\\"});
    if (directory) {
      fs::remove(root.Path() / "work/KORVELIN.ALL");
      MakeDirectory("work/KORVELIN.ALL/inside");
      Run();
    } else {
      root.WriteFile("work/KORVELIN.ALL", old);
      fs::permissions(root.Path() / "work/KORVELIN.ALL", fs::perms::none);
      fs::permissions(root.Path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
      fs::permissions(root.Path() / "work", fs::perms::all);
      fs::permissions(root.Path() / "data", fs::perms::all);
      Unprivileged unprivileged;
      ASSERT_TRUE(unprivileged.Holds());
      Run();
    }
    EXPECT_EQ(MessageTexts(), Texts(directory ? 2 : 1, "Can't read KORVELIN.ALL - Aborting"));
    EXPECT_EQ(dialog.statusTexts, (Texts{"Preparing paths...", "Done - Stopped early due to error."}));
    EXPECT_TRUE(dialog.runOutcome.couldNotStart);
    EXPECT_EQ(counters.pathsChecked, 0u);
    EXPECT_EQ(dialog.Entries(kIdPathList), Texts{"c:\\data\\"});
    EXPECT_FALSE(root.Exists("work/KORVELIN.TMP"));
  }
  EXPECT_TRUE(fs::is_directory(root.Path() / "work/KORVELIN.ALL/inside"));
  fs::remove_all(root.Path() / "work/KORVELIN.ALL");
  // An absent combined file is no data: the run starts and records every path as new.
  SetPathList({"c:\\data\\"});
  dialog.runOutcome = RunOutcome{};
  Run();
  EXPECT_EQ(MessageTexts().size(), 2u);
  EXPECT_FALSE(dialog.runOutcome.couldNotStart);
  EXPECT_EQ(Combined(), old);
}

TEST_F(RunDriverTest, AFullDiskKeepsTheOldCombinedFileAndRemovesTheTemporary) {
  MakeTree();
  SetPathList({"c:\\data\\"});
  Run();
  const std::string old = Combined();
  for (int i = 0; i < 200; ++i) Write("data/many/file" + std::to_string(i) + ".txt", "new");
  SetPathList({"c:\\data\\"});
  {
    const FileSizeLimit limit(2048);
    ASSERT_TRUE(limit.Active());
    Run();
  }
  EXPECT_EQ(MessageTexts(), Texts{"Error writing KORVELIN.TMP - old data kept"});
  EXPECT_EQ(Combined(), old);
  EXPECT_FALSE(root.Exists("work/KORVELIN.TMP"));
  EXPECT_EQ(FinalStatus(), "Done");
}

TEST_F(RunDriverTest, TheTemporaryIsCreatedNewAndNeverWrittenThroughALink) {
  Write("data/top.txt", "top");
  root.WriteFile("victim.txt", "keep me");
  std::filesystem::create_symlink(root.Path() / "victim.txt", root.Path() / "work/KORVELIN.TMP");
  SetPathList({"c:\\data\\"});
  Run();
  EXPECT_EQ(root.ReadFile("victim.txt"), "keep me");
  EXPECT_FALSE(root.Exists("work/KORVELIN.TMP"));
  EXPECT_FALSE(std::filesystem::is_symlink(root.Path() / "work/KORVELIN.ALL"));
  EXPECT_EQ(Combined(), "korvelin1.5\r\n\t1\tc:\\data\\\r\n" + Record("top.txt", "top"));
  EXPECT_TRUE(dialog.MessageBoxes().empty());
}

TEST_F(RunDriverTest, TheNewCombinedFileKeepsThePermissionsOfTheOldOne) {
  namespace fs = std::filesystem;
  Write("data/top.txt", "top");
  SetPathList({"c:\\data\\"});
  Run();
  fs::permissions(root.Path() / "work/KORVELIN.ALL", fs::perms::owner_read | fs::perms::owner_write |
                                                         fs::perms::group_read);
  Write("data/more.txt", "more");
  SetPathList({"c:\\data\\"});
  Run();
  EXPECT_EQ(List(ResultNew), Texts{"c:\\data\\more.txt"});
  EXPECT_EQ(fs::status(root.Path() / "work/KORVELIN.ALL").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_FALSE(root.Exists("work/KORVELIN.TMP"));
}

TEST_F(RunDriverTest, WithoutATemporaryNoPathIsTaken) {
  Write("data/top.txt", "top");
  MakeDirectory("work/KORVELIN.TMP");
  root.WriteFile("work/KORVELIN.ALL", "korvelin1.5\r\n");
  SetPathList({"c:\\data\\", "c:\\other\\"});
  Run();
  EXPECT_EQ(MessageTexts(), Texts{"Can't write to KORVELIN.TMP - Aborting"});
  EXPECT_EQ(dialog.statusTexts, (Texts{"Preparing paths...", "Done - Stopped early due to error."}));
  EXPECT_EQ(dialog.Entries(kIdPathList), (Texts{"c:\\data\\", "c:\\other\\"}));
  EXPECT_EQ(counters.pathsChecked, 0u);
  EXPECT_EQ(Combined(), "korvelin1.5\r\n");
}

TEST_F(RunDriverTest, AFullErrorsListStopsTheRunAndKeepsTheOldData) {
  Write("data/top.txt", "top");
  Write("more/m.txt", "m");
  root.WriteFile("work/KORVELIN.ALL",
                 "korvelin1.5\r\n\t3\tc:\\data\\\r\nbad one\r\nbad two\r\nbad three\r\n");
  dialog.Dialog().FindControl(kIdErrorsList)->capacity = 1;
  SetPathList({"c:\\data\\", "c:\\more\\"});
  Run();
  EXPECT_EQ(MessageTexts(), Texts{"Error list full - too many errors - program aborted."});
  EXPECT_EQ(List(ResultErrors), Texts{"KORVELIN bad line 3 path c:\\data\\"});
  EXPECT_EQ(FinalStatus(), "Done - Stopped early due to too many errors.");
  EXPECT_EQ(Combined(), "korvelin1.5\r\n\t3\tc:\\data\\\r\nbad one\r\nbad two\r\nbad three\r\n");
  EXPECT_FALSE(root.Exists("work/KORVELIN.TMP"));
  EXPECT_EQ(dialog.Entries(kIdPathList), Texts{"c:\\more\\"});
}

TEST_F(RunDriverTest, EveryPathRunsKeepTheirDataInEachDirectory) {
  dialog.StorageMode = EveryPath;
  MakeTree();
  SetPathList({"c:\\data\\"});
  Run();
  EXPECT_EQ(root.ReadFile("data/a/KORVELIN.CHK"),
            "korvelin1.5\r\n\t2\r\n" + Record("one.txt", "1") + Record("two.txt", "22"));
  EXPECT_FALSE(root.Exists("data/b/KORVELIN.CHK"));
  EXPECT_FALSE(root.Exists("work/KORVELIN.ALL"));
  EXPECT_FALSE(root.Exists("work/KORVELIN.TMP"));

  // A vanished directory is not reported in this mode.
  std::filesystem::remove_all(root.Path() / "data/c");
  SetPathList({"c:\\data\\"});
  Run();
  EXPECT_EQ(dialog.statusTexts,
            (Texts{"Preparing paths...", "Updating old path c:\\data\\",
                   "Updating old path c:\\data\\a\\", "Done"}));
  for (int category = 0; category < kResultCategoryCount; ++category) {
    EXPECT_TRUE(List(category).empty()) << category;
  }
  EXPECT_EQ(counters.correct, 3u);
  EXPECT_EQ(counters.pathsChecked, 3u);
}

// The expansion of one path during the run.
class ExpandCurrentPathTest : public RunDriverTest {
 protected:
  void Expand(const char* path, std::unordered_set<std::string>* told = nullptr) {
    std::snprintf(dialog.BrowsePath, sizeof dialog.BrowsePath, "%s", path);
    const Directory directory = OpenDriveDirectory(path);
    ExpandCurrentPath(dialog, directory, directory ? ListDirectory(*directory) : DirectoryListing{}, told);
  }
};

// A directory expanded twice in one run (the expansion inserts a path twice when it is listed
// twice) names each subdirectory that cannot be stored once; a hidden one is never named.
TEST_F(ExpandCurrentPathTest, ASubdirectoryWhoseNameCannotBeStoredIsNamedOncePerRun) {
  for (const char* name : {"data/ok", "data/tab\tname", "data/back\\slash", "data/.hid\tden"}) MakeDirectory(name);
  std::unordered_set<std::string> told;
  Expand("c:\\data\\", &told);
  Expand("c:\\data\\", &told);
  EXPECT_EQ(List(ResultErrors), (Texts{"File name can't be stored - c:\\data\\back\\slash",
                                       "File name can't be stored - c:\\data\\tab?name"}));
  EXPECT_EQ(dialog.Entries(kIdPathList), (Texts{"c:\\data\\ok\\", "c:\\data\\ok\\"}));
}

TEST_F(ExpandCurrentPathTest, ADriveRootHasNoParentEntryToSkip) {
  MakeDirectory("alpha");
  Expand("c:\\");
  EXPECT_EQ(dialog.Entries(kIdPathList), (Texts{"c:\\alpha\\", "c:\\work\\"}));
  SetPathList({});
  MakeDirectory("alpha/sub");
  MakeDirectory("alpha/.hidden");
  Expand("c:\\alpha\\");
  EXPECT_EQ(dialog.Entries(kIdPathList), Texts{"c:\\alpha\\sub\\"});
}

TEST_F(ExpandCurrentPathTest, FailedInsertionsEndTheStepWithAnErrorsEntry) {
  for (const char* name : {"a", "b", "c"}) MakeDirectory(std::string("data/") + name);
  Control& pathList = *dialog.Dialog().FindControl(kIdPathList);
  pathList.capacity = 1;
  Expand("c:\\data\\");
  EXPECT_EQ(dialog.Entries(kIdPathList), Texts{"c:\\data\\a\\"});
  pathList.capacity = SIZE_MAX;
  pathList.insertErrorAt = 2;
  Expand("c:\\data\\");
  EXPECT_EQ(dialog.Entries(kIdPathList), (Texts{"c:\\data\\a\\", "c:\\data\\a\\"}));
  EXPECT_EQ(List(ResultErrors), (Texts{"Out of space when expanding c:\\data\\",
                                       "Error writing to file list"}));
}

TEST_F(ExpandCurrentPathTest, SubdirectoriesWhosePathWouldPass259CharactersAreLeftOut) {
  const std::string deep(250, 'd');
  MakeDirectory(deep + "/" + std::string(10, 'x'));
  MakeDirectory(deep + "/y");
  const std::string current = "c:\\" + deep + "\\";
  Expand(current.c_str());
  const std::string tooLong = current + std::string(10, 'x') + "\\";
  EXPECT_EQ(List(ResultErrors), Texts{"Path too long - " + tooLong.substr(0, 200)});
  EXPECT_EQ(dialog.Entries(kIdPathList), Texts{current + "y\\"});
}

TEST_F(ExpandCurrentPathTest, CaseTwinsAreQueuedUnderThePathTheyShareForTheWalkToTell) {
  MakeDirectory("data/Sub");
  MakeDirectory("data/SUB");
  MakeDirectory("data/plain");
  Expand("c:\\data\\");
  EXPECT_EQ(dialog.Entries(kIdPathList),
            (Texts{"c:\\data\\plain\\", "c:\\data\\sub\\", "c:\\data\\sub\\"}));
}

}  // namespace

namespace {

// What a recursive run shows of a tree of every kind of name the expansion has rules for: the
// paths it takes (each directory with a file says so as it is taken), the Errors entries in
// their order (the expansion's own before those of the directory's files), and the list of the
// last directory expanded.
TEST_F(RunDriverTest, ARecursiveRunTakesEachDirectoryTheExpansionRulesAllow) {
  MakeExpansionTree(root.Path() / "data");
  SetPathList({"c:\\data\\"});
  Run();
  const std::string longest = "c:\\data\\" + std::string(255, 'l') + "\\";
  const std::string longName = "c:\\data\\" + std::string(240, 'n') + "\\";
  const std::string tooDeep = longName + std::string(20, 'x') + "\\";
  // c:\data\mixed\ is the directory Mixed (the walk enters directories only), and its
  // subdirectories are those of its listing, however a file beside it is spelt.
  Texts taken;
  for (const char* path : {"c:\\data\\", "c:\\data\\mixed\\", "c:\\data\\mixed\\deep\\", "c:\\data\\other\\",
                           "c:\\data\\pipe\\", "c:\\data\\plain\\", "c:\\data\\target\\", "c:\\data\\twin\\",
                           "c:\\data\\vis\\"}) {
    taken.push_back(std::string("Processing New path ") + path);
  }
  taken.insert(taken.begin(), "Preparing paths...");
  taken.push_back("Done");
  EXPECT_EQ(dialog.statusTexts, taken);
  // Directories whose names no path can hold are named, as files are; their trees are not taken.
  EXPECT_EQ(List(ResultErrors),
            (Texts{"File name can't be stored - c:\\data\\back\\slash", "File name can't be stored - c:\\data\\new?line",
                   "Path too long - " + longest.substr(0, 200),
                   "Link to another owner's file not checked - c:\\data\\other",
                   "Path too long - " + tooDeep.substr(0, 200), "File name can't be stored - c:\\data\\Sub",
                   "File name can't be stored - c:\\data\\SUB"}));
  EXPECT_EQ(dialog.Entries(kIdDirectoryList), Texts{" <..>"});
  // The longest names' directory is taken too, with a file but no line of its own.
  EXPECT_EQ(counters.pathsChecked, 12u);
}

// Subdirectories that cannot be read whole, to a user for whom permissions hold: closed,
// listable but not searchable, searchable but not listable. Each is told once and nothing below
// it is taken; what can be read is checked as ever.
TEST_F(RunDriverTest, ARecursiveRunOverDirectoriesThatCannotBeReadWholeTellsEachOnce) {
  namespace fs = std::filesystem;
  for (const char* name : {"closed", "listonly", "searchonly", "open"}) {
    Write(std::string("data/") + name + "/f.txt", "f");
    Write(std::string("data/") + name + "/sub/g.txt", "g");
  }
  for (const auto& entry : fs::recursive_directory_iterator(root.Path())) {
    ASSERT_EQ(lchown(entry.path().c_str(), 65534, 65534), 0) << entry.path();
  }
  ASSERT_EQ(lchown(root.Path().c_str(), 65534, 65534), 0);
  fs::permissions(root.Path() / "data/closed", fs::perms::none);
  fs::permissions(root.Path() / "data/listonly", fs::perms::owner_read);
  fs::permissions(root.Path() / "data/searchonly", fs::perms::owner_exec);
  SetPathList({"c:\\data\\"});
  {
    Unprivileged unprivileged;
    ASSERT_TRUE(unprivileged.Holds());
    Run();
  }
  for (const char* name : {"closed", "listonly", "searchonly"}) {
    fs::permissions(root.Path() / "data" / name, fs::perms::owner_all);
  }
  EXPECT_EQ(dialog.statusTexts, (Texts{"Preparing paths...", "Processing New path c:\\data\\open\\",
                                       "Processing New path c:\\data\\open\\sub\\", "Done"}));
  EXPECT_EQ(List(ResultErrors),
            (Texts{"Can't read directory - c:\\data\\closed\\", "Can't read directory - c:\\data\\listonly\\",
                   "Can't read directory - c:\\data\\searchonly\\"}));
  // The last directory taken, c:\data\searchonly\, shows only the way back up, as a search of
  // it does.
  EXPECT_EQ(dialog.Entries(kIdDirectoryList), Texts{" <..>"});
  EXPECT_EQ(counters.pathsChecked, 6u);
}

}  // namespace
