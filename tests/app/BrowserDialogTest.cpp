/*
 * Drives the directory browser of the main dialog against real directories and made-up mount
 * tables, from the drive selector and directory list to adding paths and expanding them
 * recursively. In the tests, `root` holds the tree seen as drive c:, UseDrives names the other
 * mounts and c:'s current directory, and `main` carries the dialog state and its window. A test
 * usually browses to a path, selects a list index and calls the handler, then compares BrowsePath,
 * the list entries and the messages with what it expects. The last tests hold FillDirectoryList,
 * which searches the disk, against FillDirectoryListFrom, which works from a listing made earlier.
 * Two tests change file owners with lchown, so they need a process that is allowed to do that.
 */
#include "app/BrowserDialog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/PathListDialog.h"
#include "platform/files/DirectoryHandle.h"
#include "platform/files/PathWalk.h"
#include "platform/ui/WindowConstants.h"
#include "resources/ControlIds.h"
#include "tests/support/SelectionFixture.h"
#include "tests/support/ExpansionTree.h"
#include "tests/support/Unprivileged.h"

namespace {

using Entries = std::vector<std::string>;

// ---- Drive selector ----------------------------------------------------------------------

struct DriveEntryCase {
  const char* fileSystemType;
  // Shows up in the entry only for the disk types; the network and CD-ROM cases pass "ignored" and
  // "DISC" to prove that their entries leave it out.
  const char* label;
  // False makes the label count for nothing even when it has text: xfs with "DATA" and false is
  // expected as "d: /mnt/second".
  bool labelReadable;
  const char* expected;  // entry of drive d:
};

// Joins the dialog fixture with a value parameter, so each drive type runs as a test of its own
// with a fresh dialog and mount table.
class DriveEntryTest : public SelectionTest, public ::testing::WithParamInterface<DriveEntryCase> {};

TEST_P(DriveEntryTest, EntryTextFollowsTheDriveType) {
  const DriveEntryCase& drive = GetParam();
  // The single mount gets the letter d:, because c: is taken by the start drive; the empty second
  // argument makes the root of c: its current directory.
  UseDrives({MountEntry{"/mnt/second", drive.fileSystemType, drive.label, drive.labelReadable}}, "");
  Browse("c:\\");
  FillDriveSelector(main);
  EXPECT_EQ(main.Entries(kIdDriveSelector), (Entries{"c: KORVELIN", drive.expected}));
}

// A case fixes the whole text after the letter: ext4 with the readable label "SYSTEM" gives "d:
// SYSTEM", while the same type with an empty label falls back to the mount point. The other types
// put a word for their kind before the mount point.
INSTANTIATE_TEST_SUITE_P(
    DriveTypes, DriveEntryTest,
    ::testing::Values(DriveEntryCase{"ext4", "SYSTEM", true, "d: SYSTEM"},
                      // A disk without a label shows where it is mounted.
                      DriveEntryCase{"ext4", "", true, "d: /mnt/second"},
                      DriveEntryCase{"xfs", "DATA", false, "d: /mnt/second"},
                      // Drives of one type are told apart by where they are mounted.
                      DriveEntryCase{"nfs4", "ignored", true, "d: NETWORK /mnt/second"},
                      DriveEntryCase{"cifs", "", false, "d: NETWORK /mnt/second"},
                      DriveEntryCase{"iso9660", "DISC", true, "d: CD-ROM /mnt/second"},
                      DriveEntryCase{"udf", "", false, "d: CD-ROM /mnt/second"},
                      DriveEntryCase{"tmpfs", "", false, "d: RAMDISK /mnt/second"},
                      DriveEntryCase{"ramfs", "", false, "d: RAMDISK /mnt/second"}));

TEST_F(SelectionTest, TwoDrivesOfOneTypeWithoutLabelsShowWhereEachIsMounted) {
  // Three mounts without a usable label, two of them tmpfs: the word RAMDISK alone would give two
  // entries that differ only in their letter, so the mount point has to follow it.
  UseDrives({MountEntry{"/mnt/a", "tmpfs", "", false}, MountEntry{"/run/user/0", "tmpfs", "", false},
             MountEntry{"/srv/share", "nfs4", "", false}},
            "");
  Browse("c:\\");
  FillDriveSelector(main);
  EXPECT_EQ(main.Entries(kIdDriveSelector),
            (Entries{"c: KORVELIN", "d: RAMDISK /mnt/a", "e: RAMDISK /run/user/0", "f: NETWORK /srv/share"}));
}

// Checks both limits of an entry's text. A label of 254 characters is shown whole and one of 255
// gives way to its mount point. A mount point of 265 characters with no label to use leaves
// nothing behind the letter.
TEST_F(SelectionTest, LabelTooLongForItsBufferShowsTheMountPointAndATooLongOneALoneBlank) {
  // The point has 5 + 260 = 265 characters. It sorts before /mnt/second and /mnt/third because 'p'
  // comes before 's' and 't', so it takes d: although it is passed last.
  const std::string longPoint = "/mnt/" + std::string(260, 'p');
  UseDrives({MountEntry{"/mnt/second", "ext4", std::string(254, 'L'), true},
             MountEntry{"/mnt/third", "ext4", std::string(255, 'L'), true},
             MountEntry{longPoint, "ext4", "", false}},
            "");
  Browse("c:\\");
  FillDriveSelector(main);
  EXPECT_EQ(main.Entries(kIdDriveSelector),
            (Entries{"c: KORVELIN", "d: ", "e: " + std::string(254, 'L'),
                     "f: /mnt/third"}));
}

TEST_F(SelectionTest, DriveSelectorSelectsTheDriveOfTheBrowsedPathAndListsIt) {
  MakeDirectories({"work/Sub"});
  UseDrives({MountEntry{"/mnt/b", "ext4", "B", true}, MountEntry{"/mnt/a", "tmpfs", "", false}},
            "work");
  Browse("c:\\work\\");
  FillDriveSelector(main);
  // Drives are lettered in the order of their mount points.
  EXPECT_EQ(main.Entries(kIdDriveSelector), (Entries{"c: KORVELIN", "d: RAMDISK /mnt/a", "e: B"}));
  EXPECT_EQ(main.window->GetSelIndex(kIdDriveSelector), 0);
  EXPECT_EQ(main.window->ItemText(kIdBrowsePath), "c:\\work\\");
  EXPECT_EQ(DirectoryList(), (Entries{" <..>", "[sub]"}));
  EXPECT_TRUE(PathList().empty());

  Browse("e:\\");
  FillDriveSelector(main);
  // Still three entries after a second fill: the selector is emptied before it is filled, not
  // added to.
  EXPECT_EQ(main.Entries(kIdDriveSelector).size(), 3u);
  EXPECT_EQ(main.window->GetSelIndex(kIdDriveSelector), 2);

  // No mount has the letter q:, so filling the selector must leave it without a selection instead
  // of keeping the one for e: from before.
  Browse("q:\\");
  FillDriveSelector(main);
  EXPECT_EQ(main.window->GetSelIndex(kIdDriveSelector), LB_ERR);
}

// ---- Directory list ----------------------------------------------------------------------

class DirectoryListTest : public SelectionTest {
 protected:
  DirectoryListTest() {
    // The names cover what the list has to decide on: mixed case, letters outside A-Z, a leading
    // dot, and a backslash or line feed, which a drive-form path cannot carry.
    MakeDirectories({"tree/Alpha/Inner", "tree/beta", "tree/0", "tree/aaa", "tree/MiXeD Case",
                     "tree/\xC3\x9Cn\xC3\xAF" "Code", "tree/.hidden", "tree/ReadOnly",
                     "tree/back\\slash", "tree/line\nbreak", "Top"});
    root.WriteFile("tree/file.txt", "f");
    root.WriteFile("tree/Upper.TXT", "u");
    root.WriteFile("tree/.profile", "p");
    // Takes away write permission only; reading and searching stay allowed, so this directory must
    // still be listed.
    chmod((root.Path() / "tree/ReadOnly").c_str(), 0555);
    // Two links to directories, one of them leading back up the tree, and one link to a file. None
    // of them may appear in the list, though the first two can be opened like directories.
    std::filesystem::create_directory_symlink("Alpha", root.Path() / "tree/linkdir");
    std::filesystem::create_directory_symlink("..", root.Path() / "tree/loop");
    std::filesystem::create_symlink("file.txt", root.Path() / "tree/linkfile");
    mkfifo((root.Path() / "tree/fifo").c_str(), 0644);
  }
};

TEST_F(DirectoryListTest, ListsVisibleSubdirectoriesInLowerCaseBehindTheParentEntry) {
  Browse("c:\\tree\\");
  EXPECT_EQ(main.window->ItemText(kIdBrowsePath), "c:\\tree\\");
  // Files, hidden directories, symbolic links, pipes and names that no path can hold are left
  // out; letters other than A-Z keep their case.
  EXPECT_EQ(DirectoryList(), (Entries{" <..>", "[0]", "[aaa]", "[alpha]", "[beta]",
                                      "[mixed case]", "[readonly]",
                                      "[\xC3\x9Cn\xC3\xAF" "code]"}));
}

TEST_F(DirectoryListTest, DriveRootHasNoParentEntry) {
  Browse("c:\\");
  EXPECT_EQ(DirectoryList(), (Entries{"[top]", "[tree]"}));
}

TEST_F(DirectoryListTest, UpperCaseDirectoriesAreFoundThroughTheirLowerCasePath) {
  Browse("c:\\tree\\alpha\\");
  EXPECT_EQ(DirectoryList(), (Entries{" <..>", "[inner]"}));
  Browse("C:\\TREE\\MIXED CASE\\");
  EXPECT_EQ(DirectoryList(), (Entries{" <..>"}));
}

TEST_F(DirectoryListTest, MissingDirectoryListsOnlyTheParentEntryAndShowsThePath) {
  Browse("c:\\tree\\");
  // BrowsePath is set by hand and FillDirectoryList called directly, because the test needs the
  // returned listing with its `unreadable` flag.
  std::snprintf(main.BrowsePath, sizeof main.BrowsePath, "c:\\missing\\");
  const SubdirectoryListing listing = FillDirectoryList(main, main.BrowsePath);
  EXPECT_TRUE(listing.unreadable);
  EXPECT_EQ(DirectoryList(), (Entries{" <..>"}));
  EXPECT_EQ(main.window->ItemText(kIdBrowsePath), "c:\\missing\\");
  // The flag belongs to the one call: a directory that can be read reports false right after one
  // that could not.
  EXPECT_FALSE(FillDirectoryList(main, "c:\\tree\\").unreadable);
}

TEST_F(DirectoryListTest, RefillingClearsTheSelection) {
  Browse("c:\\tree\\");
  // Index 2 exists in both fills, so a selection merely left standing would still be valid; LB_ERR
  // shows that it was really dropped.
  main.window->SetSelIndex(kIdDirectoryList, 2);
  Browse("c:\\tree\\");
  EXPECT_EQ(main.window->GetSelIndex(kIdDirectoryList), LB_ERR);
}

// ---- Walking the tree --------------------------------------------------------------------

// Chooses the entry text in `DirectoryList` and runs its handler, as a click does.
void ChooseDirectory(MainDialogFixture& main, const std::string& text) {
  // Works on a copy of the entries, since ChangeDirectory refills the list behind it.
  std::vector<std::string> entries = main.Entries(kIdDirectoryList);
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i] != text) continue;
    main.window->SetSelIndex(kIdDirectoryList, static_cast<int>(i));
    ChangeDirectory(main);
    // Must stop here: after the handler has run, the list shows another directory and the
    // remaining entries no longer match its indexes.
    return;
  }
  // Records a failure without ending the test, so the caller's later expectations run on the
  // directory that was not left.
  ADD_FAILURE() << "no entry " << text;
}

TEST_F(DirectoryListTest, GoingDownAndUpAgain) {
  Browse("c:\\");
  ChooseDirectory(main, "[tree]");
  EXPECT_STREQ(main.BrowsePath, "c:\\tree\\");
  ChooseDirectory(main, "[alpha]");
  EXPECT_STREQ(main.BrowsePath, "c:\\tree\\alpha\\");
  ChooseDirectory(main, "[inner]");
  EXPECT_STREQ(main.BrowsePath, "c:\\tree\\alpha\\inner\\");
  EXPECT_EQ(DirectoryList(), (Entries{" <..>"}));
  EXPECT_EQ(main.window->ItemText(kIdBrowsePath), "c:\\tree\\alpha\\inner\\");
  ChooseDirectory(main, " <..>");
  EXPECT_STREQ(main.BrowsePath, "c:\\tree\\alpha\\");
  EXPECT_EQ(DirectoryList(), (Entries{" <..>", "[inner]"}));
  ChooseDirectory(main, " <..>");
  ChooseDirectory(main, " <..>");
  EXPECT_STREQ(main.BrowsePath, "c:\\");
  EXPECT_EQ(DirectoryList(), (Entries{"[top]", "[tree]"}));
  EXPECT_EQ(main.window->GetSelIndex(kIdDirectoryList), LB_ERR);
}

TEST_F(DirectoryListTest, NoSelectionOrBusyDoesNothing) {
  Browse("c:\\tree\\");
  // Browse has left the list without a selection, so the handler finds nothing to enter and must
  // keep the path.
  ChangeDirectory(main);
  EXPECT_STREQ(main.BrowsePath, "c:\\tree\\");
  main.Busy = 1;
  main.window->SetSelIndex(kIdDirectoryList, 1);
  ChangeDirectory(main);
  EXPECT_STREQ(main.BrowsePath, "c:\\tree\\");
  // The selection is still there, which shows that a busy dialog returns before it refills or
  // clears the list.
  EXPECT_EQ(main.window->GetSelIndex(kIdDirectoryList), 1);
}

TEST_F(SelectionTest, SubdirectoryThatWouldMakeThePathTooLongIsNotEntered) {
  // c:\ + 200 characters + \ is 204 characters; a name of 55 more reaches 260.
  std::string longName(200, 'd');
  // Both children are listed, as the length counts only when one is entered. With 54 characters
  // the path has 204 + 54 + 1 = 259, the most that fits.
  MakeDirectories({longName + "/" + std::string(54, 'a'), longName + "/" + std::string(55, 'b')});
  std::string directory = "c:\\" + longName + "\\";
  Browse(directory.c_str());
  ASSERT_EQ(DirectoryList(), (Entries{" <..>", "[" + std::string(54, 'a') + "]",
                                      "[" + std::string(55, 'b') + "]"}));
  ChooseDirectory(main, "[" + std::string(55, 'b') + "]");
  EXPECT_EQ(main.BrowsePath, directory);
  // A refused entry also loses its selection, while the path and the list stay as they were.
  EXPECT_EQ(main.window->GetSelIndex(kIdDirectoryList), LB_ERR);

  ChooseDirectory(main, "[" + std::string(54, 'a') + "]");
  std::string entered = directory + std::string(54, 'a') + "\\";
  EXPECT_EQ(entered.size(), 259u);
  EXPECT_EQ(main.BrowsePath, entered);
  EXPECT_EQ(DirectoryList(), (Entries{" <..>"}));
}

// ---- Changing drives ---------------------------------------------------------------------

class ChangeDriveTest : public SelectionTest {
 protected:
  // Sets up three drives: c: with Work/Sub as its current directory, one on a second temporary
  // directory, and one whose mount point does not exist. The browser starts at c:'s current
  // directory, which the tests on choosing c: again depend on.
  ChangeDriveTest() {
    MakeDirectories({"Work/Sub/deeper", "other"});
    second.WriteFile("Disk Two/x", "x");
    UseDrives({MountEntry{second.Path().string(), "ext4", "TWO", true},
               MountEntry{"/korvelin-not-mounted", "ext4", "GONE", true}},
              "Work/Sub");
    Browse("c:\\work\\sub\\");
    FillDriveSelector(main);
  }

  // Selects by position in the selector, not by letter: 0 is c:, 1 the drive that is not mounted
  // and 2 the second directory.
  void ChooseDrive(int index) {
    main.window->SetSelIndex(kIdDriveSelector, index);
    ChangeDrive(main);
  }

  TemporaryDirectory second;
};

TEST_F(ChangeDriveTest, ChoosingADriveShowsItsCurrentDirectory) {
  // Pins the order of the letters first, since the indexes passed to ChooseDrive mean nothing
  // without it.
  ASSERT_EQ(main.Entries(kIdDriveSelector), (Entries{"c: KORVELIN", "d: GONE", "e: TWO"}));
  ChooseDrive(2);
  EXPECT_STREQ(main.BrowsePath, "e:\\");
  EXPECT_EQ(DirectoryList(), (Entries{"[disk two]"}));
  ChooseDirectory(main, "[disk two]");
  EXPECT_STREQ(main.BrowsePath, "e:\\disk two\\");
  // The start drive shows the working directory again, not the directory last browsed there.
  Browse("c:\\other\\");
  ChooseDrive(0);
  EXPECT_STREQ(main.BrowsePath, "c:\\work\\sub\\");
  EXPECT_EQ(DirectoryList(), (Entries{" <..>", "[deeper]"}));
  EXPECT_EQ(main.window->ItemText(kIdBrowsePath), "c:\\work\\sub\\");
}

TEST_F(ChangeDriveTest, ChoosingTheBrowsedDriveAgainAtItsCurrentDirectoryGoesToItsRoot) {
  // The browser starts at c:'s current directory; choosing c: again leads to the root, and
  // once more back to the current directory.
  ChooseDrive(0);
  // The choice toggles: from the current directory to the root, and from the root back to the
  // current directory.
  EXPECT_STREQ(main.BrowsePath, "c:\\");
  EXPECT_EQ(DirectoryList(), (Entries{"[other]", "[work]"}));
  ChooseDrive(0);
  EXPECT_STREQ(main.BrowsePath, "c:\\work\\sub\\");
}

TEST_F(ChangeDriveTest, DriveThatIsNotReadyGivesAnEmptyList) {
  ChooseDrive(1);
  EXPECT_STREQ(main.BrowsePath, "d:\\");
  EXPECT_TRUE(DirectoryList().empty());
  EXPECT_EQ(main.window->ItemText(kIdBrowsePath), "d:\\");
}

TEST_F(ChangeDriveTest, NoSelectionOrBusyDoesNothing) {
  main.window->SetSelIndex(kIdDriveSelector, -1);
  ChangeDrive(main);
  EXPECT_STREQ(main.BrowsePath, "c:\\work\\sub\\");
  main.Busy = 1;
  // The selector does move to d: here, but the busy dialog must not follow it, so the path stays
  // on c:.
  ChooseDrive(1);
  EXPECT_STREQ(main.BrowsePath, "c:\\work\\sub\\");
}

TEST_F(SelectionTest, CurrentDirectoryTooLongForAPathIsBrowsedAtTheDriveRoot) {
  // Each name is short enough for the file system, but together they make 3 + 200 + 1 + 60 + 1 =
  // 265 characters in drive form, above the 259 that fit.
  std::string deep = std::string(200, 'x') + "/" + std::string(60, 'y');
  MakeDirectories({deep});
  UseDrives({}, deep);
  FillDriveSelector(main);
  main.window->SetSelIndex(kIdDriveSelector, 0);
  ChangeDrive(main);
  EXPECT_STREQ(main.BrowsePath, "c:\\");
}

// ---- Helpers used by the expansion and the run -------------------------------------------

TEST(SubdirectoryPathTest, BuildsThePathOfAnEntryAndRefusesOtherTexts) {
  std::string path;
  EXPECT_TRUE(SubdirectoryPath("c:\\a\\", "[b c]", &path));
  EXPECT_EQ(path, "c:\\a\\b c\\");
  EXPECT_TRUE(SubdirectoryPath("c:\\", "[x]", &path));
  EXPECT_EQ(path, "c:\\x\\");
  // Refused are the parent entry, an empty name and texts lacking one or both brackets; only a
  // bracketed name that is not empty stands for a subdirectory.
  for (const char* text : {" <..>", "[]", "x", "[x", "x]", ""}) {
    EXPECT_FALSE(SubdirectoryPath("c:\\a\\", text, &path)) << text;
  }
  // One character of the buffer is left for the terminator, so 259 is the longest path accepted
  // and 260 the first refused.
  EXPECT_TRUE(FitsPathBuffer(std::string(259, 'p')));
  EXPECT_FALSE(FitsPathBuffer(std::string(260, 'p')));
  EXPECT_TRUE(IsDriveRoot("c:\\"));
  EXPECT_FALSE(IsDriveRoot("c:\\a\\"));
}

}  // namespace

namespace {

// ---- Directories whose names differ only in letter case -----------------------------------

class CaseTwinTest : public SelectionTest {
 protected:
  // Builds three directories that differ only in case, and a directory Other beside a file named
  // other. Single and Deep have no twin and show that the rule does not reach further than it
  // should.
  CaseTwinTest() {
    MakeDirectories({"album/Photos/inner", "album/photos", "album/PHOTOS", "album/Single",
                     "album/Other", "album/Deep/Sub"});
    // A file is enough to make the directory Other a twin, although the file itself is never
    // listed.
    root.WriteFile("album/other", "a file whose name only the case tells from a directory");
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const MessageBoxRecord& box : main.MessageBoxes()) texts.push_back(box.text);
    return texts;
  }
};

TEST_F(CaseTwinTest, TwinsAreListedUnderTheirRealNamesAndAnsweredAsTwins) {
  std::snprintf(main.BrowsePath, sizeof main.BrowsePath, "%s", "c:\\album\\");
  const SubdirectoryListing listing = FillDirectoryList(main, main.BrowsePath);
  std::vector<std::string> listed = DirectoryList();
  // Sorts behind the parent entry only, so that " <..>" must still come first while the order of
  // the rest is left open.
  std::sort(listed.begin() + 1, listed.end());
  EXPECT_EQ(listed, (Entries{" <..>", "[Other]", "[PHOTOS]", "[Photos]", "[deep]", "[photos]",
                             "[single]"}));
  std::vector<std::string> twins = listing.twinEntries;
  std::sort(twins.begin(), twins.end());
  // Twins keep their real spelling, since in lower case the three photos entries could not be told
  // apart; "[deep]" and "[single]" are lowered as usual.
  EXPECT_EQ(twins, (Entries{"[Other]", "[PHOTOS]", "[Photos]", "[photos]"}));
  EXPECT_TRUE(listing.IsTwin("[Photos]"));
  EXPECT_FALSE(listing.IsTwin("[single]"));
}

TEST_F(CaseTwinTest, ATwinCanBeBrowsedButNeitherItNorAnythingBelowItIsAdded) {
  Browse("c:\\album\\");
  const Entries listed = DirectoryList();
  const int index = static_cast<int>(std::find(listed.begin(), listed.end(), "[Photos]") - listed.begin());
  main.window->SetSelIndex(kIdDirectoryList, index);
  ChangeDirectory(main);
  // The real name leads to this very directory, not to one of its twins.
  EXPECT_STREQ(main.BrowsePath, "c:\\album\\Photos\\");
  EXPECT_EQ(DirectoryList(), (Entries{" <..>", "[inner]"}));
  struct Case {
    const char* browsed;
    const char* refused;
  } cases[] = {
      {"c:\\album\\Photos\\", "c:\\album\\Photos\\"},
      {"c:\\album\\photos\\", "c:\\album\\photos\\"},
      {"c:\\album\\Photos\\inner\\", "c:\\album\\Photos\\"},
      {"c:\\album\\other\\", "c:\\album\\other\\"},
  };
  for (const Case& c : cases) {
    std::snprintf(main.BrowsePath, sizeof main.BrowsePath, "%s", c.browsed);
    // Counts the messages before each call, so that exactly one new box per refused path is
    // proved, whatever was shown earlier.
    const size_t shown = main.MessageBoxes().size();
    AddPath(main);
    EXPECT_TRUE(PathList().empty()) << c.browsed;
    ASSERT_EQ(main.MessageBoxes().size(), shown + 1) << c.browsed;
    EXPECT_EQ(main.MessageBoxes().back().text, std::string(kCaseTwinMessage) + c.refused);
    EXPECT_EQ(main.MessageBoxes().back().title, "Korvelin Error");
  }
  // Directories without twins, however they are spelt, are added as before.
  std::snprintf(main.BrowsePath, sizeof main.BrowsePath, "%s", "c:\\album\\single\\");
  AddPath(main);
  std::snprintf(main.BrowsePath, sizeof main.BrowsePath, "%s", "c:\\album\\deep\\sub\\");
  AddPath(main);
  EXPECT_EQ(PathList(), (Entries{"c:\\album\\deep\\sub\\", "c:\\album\\single\\"}));
  // Still only the messages of the refused cases: adding the two directories without twins showed
  // none.
  EXPECT_EQ(main.MessageBoxes().size(), std::size(cases));
}

TEST_F(CaseTwinTest, TheExpansionLeavesTwinsOutAndSaysSoOnce) {
  FillPathList({"c:\\album\\"});
  // The flag is set before the handler is called; ToggleRecursive acts on its new value and
  // expands the list.
  main.Recursive = 1;
  Browse("c:\\");
  ToggleRecursive(main);
  // album stays in the list although it holds twins; the twins and what lies below them, such as
  // Photos\inner, are left out.
  EXPECT_EQ(PathList(), (Entries{"c:\\album\\", "c:\\album\\deep\\", "c:\\album\\deep\\sub\\",
                                 "c:\\album\\single\\"}));
  // Four directories were left out in this expansion, but they share a single message.
  ASSERT_EQ(Messages().size(), 1u);
  // Compares only the start of the text, so what follows kCaseTwinMessage is left open here.
  EXPECT_EQ(Messages()[0].rfind(kCaseTwinMessage, 0), 0u) << Messages()[0];
  EXPECT_STREQ(main.BrowsePath, "c:\\");
}

}  // namespace

namespace {

// ---- The list of a directory the run has listed already -----------------------------------

class ListedDirectoryTest : public SelectionTest {
 protected:
  // Everything a fill leaves to see: the path line, the entries in their order and the twins.
  // Comparing it whole means a difference in any of them fails the test.
  struct Shown {
    std::string line;
    Entries list;
    Entries twins;
    bool operator==(const Shown&) const = default;
  };
  // Lets a failed comparison print the two results in readable form, with braces that make blanks
  // at either end of an entry visible.
  friend std::ostream& operator<<(std::ostream& out, const Shown& shown) {
    out << shown.line << " list:";
    for (const std::string& entry : shown.list) out << " {" << entry << "}";
    out << " twins:";
    for (const std::string& entry : shown.twins) out << " {" << entry << "}";
    return out;
  }

  Shown Searched(const std::string& path) {
    const SubdirectoryListing listing = FillDirectoryList(main, path.c_str());
    return Shown{main.window->ItemText(kIdBrowsePath), DirectoryList(), listing.twinEntries};
  }
  // Lists path's directory as the run does, then shows it from that listing.
  Shown FromListing(const std::string& path) {
    // Clears the list and the path line first; otherwise a FillDirectoryListFrom that did nothing
    // would pass with what Searched had left there.
    main.window->ResetContent(kIdDirectoryList);
    main.window->SetItemText(kIdBrowsePath, "");
    const Directory directory = OpenDriveDirectory(path);
    // When the directory cannot be opened, an empty listing is passed on together with the empty
    // handle, the case in which only the parent entry is expected.
    const DirectoryListing listed = directory ? ListDirectory(*directory) : DirectoryListing{};
    const SubdirectoryListing listing = FillDirectoryListFrom(main, path.c_str(), directory, listed);
    return Shown{main.window->ItemText(kIdBrowsePath), DirectoryList(), listing.twinEntries};
  }

  // Every directory below the drive root in drive form, as a run takes them, the root first.
  std::vector<std::string> DrivePaths() const {
    std::vector<std::string> paths{"c:\\"};
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root.Path())) {
      // is_directory() follows links and would accept a link to a directory, so links have to be
      // ruled out separately.
      if (!entry.is_directory() || entry.is_symlink()) continue;
      std::string path = "c:\\";
      for (const auto& part : std::filesystem::relative(entry.path(), root.Path())) {
        std::string name = part.string();
        // Lowers only A-Z and leaves other bytes alone, so a directory data/Mixed is asked for as
        // c:\data\mixed\. Directories that differ only in case therefore give the same path more
        // than once.
        for (char& c : name) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        path += name + "\\";
      }
      paths.push_back(path);
    }
    return paths;
  }
};

TEST_F(ListedDirectoryTest, AListingShowsWhatASearchOfTheDirectoryShows) {
  // The same tree is built at the root and again below data, so the comparison covers a drive
  // root, which has no parent entry, as well as an ordinary directory.
  MakeExpansionTree(root.Path());
  MakeExpansionTree(root.Path() / "data");
  std::vector<std::string> paths = DrivePaths();
  paths.push_back("c:\\missing\\");
  paths.push_back("c:\\f.txt\\");
  for (const std::string& path : paths) {
    const Shown searched = Searched(path);
    EXPECT_EQ(FromListing(path), searched) << path;
  }
  // The rules the comparison relies on, at c:\data\ and at the drive root.
  Shown shown = FromListing("c:\\data\\");
  // Sorted because the order was already compared with the search above; only which entries appear
  // is checked from here on.
  std::sort(shown.list.begin(), shown.list.end());
  std::sort(shown.twins.begin(), shown.twins.end());
  const std::string longest = "[" + std::string(255, 'l') + "]";
  const std::string longName = "[" + std::string(240, 'n') + "]";
  EXPECT_EQ(shown.list, (Entries{" <..>", "[Mixed]", "[SUB]", "[Sub]", "[Twin]", longest, longName, "[other]",
                                 "[pipe]", "[plain]", "[target]", "[vis]"}));
  EXPECT_EQ(shown.twins, (Entries{"[Mixed]", "[SUB]", "[Sub]", "[Twin]"}));
  EXPECT_EQ(FromListing("c:\\").list.front(), "[data]");
  EXPECT_EQ(FromListing("c:\\missing\\"), (Shown{"c:\\missing\\", {" <..>"}, {}}));
}

TEST_F(ListedDirectoryTest, TheListComesFromTheListingNotFromTheDiskAsItIsNow) {
  MakeDirectories({"data/early"});
  const Directory directory = OpenDriveDirectory("c:\\data\\");
  ASSERT_TRUE(directory);
  const DirectoryListing listed = ListDirectory(*directory);
  // Made after the listing was taken. A second look at the disk would add "[late]" and also turn
  // early into a twin of Early, so either change would show.
  MakeDirectories({"data/late", "data/Early"});
  FillDirectoryListFrom(main, "c:\\data\\", directory, listed);
  EXPECT_EQ(DirectoryList(), (Entries{" <..>", "[early]"}));
  // The directory not reached: only the parent entry, as a search that fails.
  FillDirectoryListFrom(main, "c:\\data\\", Directory(), DirectoryListing{});
  EXPECT_EQ(DirectoryList(), Entries{" <..>"});
  EXPECT_EQ(main.window->ItemText(kIdBrowsePath), "c:\\data\\");
}

// A directory the browser cannot read (as its user, not root) is no trap: the parent entry is
// there, the status line says why the list is empty, and going up shows the list again.
TEST_F(SelectionTest, AnUnreadableDirectoryKeepsTheWayBackAndSaysItCannotBeRead) {
  namespace fs = std::filesystem;
  MakeDirectories({"tree/locked/inside", "tree/open"});
  for (const auto& entry : fs::recursive_directory_iterator(root.Path())) {
    // Hands the tree to the user the block below runs as, so that the permission bits of the owner
    // decide. lchown changes a link itself and not its target.
    ASSERT_EQ(lchown(entry.path().c_str(), 65534, 65534), 0) << entry.path();
  }
  // The iterator returns only what lies below the root, so the root directory needs its own call.
  ASSERT_EQ(lchown(root.Path().c_str(), 65534, 65534), 0);
  fs::permissions(root.Path() / "tree/locked", fs::perms::none);
  {
    Unprivileged unprivileged;
    // Stops the test if the process has kept its privileges, since a privileged user could read
    // the locked directory and the expectations would mean nothing.
    ASSERT_TRUE(unprivileged.Holds());
    Browse("c:\\tree\\");
    ChooseDirectory(main, "[locked]");
    EXPECT_STREQ(main.BrowsePath, "c:\\tree\\locked\\");
    EXPECT_EQ(DirectoryList(), (Entries{" <..>"}));
    ASSERT_FALSE(main.statusTexts.empty());
    // The path has changed to the locked directory all the same; the status text is what tells it
    // from an empty one, as both list only the parent entry.
    EXPECT_EQ(main.statusTexts.back(), "Can't read directory");
    ChooseDirectory(main, " <..>");
    EXPECT_STREQ(main.BrowsePath, "c:\\tree\\");
    EXPECT_EQ(main.statusTexts.back(), "Select Paths To Check");
    EXPECT_EQ(DirectoryList(), (Entries{" <..>", "[locked]", "[open]"}));
  }
  // Runs after the block, when `unprivileged` has gone out of scope, and gives the owner access to
  // the directory again.
  fs::permissions(root.Path() / "tree/locked", fs::perms::owner_all);
}

// Directories the run reaches but cannot list whole show what a search shows: closed ones
// only the way back up, and so on.
TEST_F(ListedDirectoryTest, DirectoriesThatCannotBeListedWholeShowWhatASearchShows) {
  namespace fs = std::filesystem;
  for (const char* name : {"closed", "listonly", "searchonly", "open"}) MakeDirectories({std::string("data/") + name + "/sub"});
  for (const auto& entry : fs::recursive_directory_iterator(root.Path())) {
    ASSERT_EQ(lchown(entry.path().c_str(), 65534, 65534), 0) << entry.path();
  }
  ASSERT_EQ(lchown(root.Path().c_str(), 65534, 65534), 0);
  // The three modes fail differently: none refuses everything, read alone gives the names but no
  // access to the entries behind them, and search alone lets a path pass through but hides the
  // names.
  fs::permissions(root.Path() / "data/closed", fs::perms::none);
  fs::permissions(root.Path() / "data/listonly", fs::perms::owner_read);
  fs::permissions(root.Path() / "data/searchonly", fs::perms::owner_exec);
  {
    Unprivileged unprivileged;
    ASSERT_TRUE(unprivileged.Holds());
    for (const char* name : {"closed", "listonly", "searchonly", "open"}) {
      const std::string path = std::string("c:\\data\\") + name + "\\";
      const Shown searched = Searched(path);
      EXPECT_EQ(FromListing(path), searched) << path;
      // Agreement alone would also pass if both ways were wrong together, so the expected list is
      // stated too: "[sub]" only for open, and just the parent entry for the other three.
      EXPECT_EQ(searched.list, std::string(name) == "open" ? (Entries{" <..>", "[sub]"}) : Entries{" <..>"}) << path;
    }
  }
  for (const char* name : {"closed", "listonly", "searchonly"}) {
    fs::permissions(root.Path() / "data" / name, fs::perms::owner_all);
  }
}

}  // namespace
