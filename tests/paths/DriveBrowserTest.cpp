/*
 * Checks how drive paths are browsed: which subdirectories are listed, how drives are described,
 * and how a chosen entry becomes the next path. The fixture tests need real directories, so they
 * install a drive table whose c: is a fresh temporary directory and then use paths such as
 * c:\tree\. The plain tests at the end pass only strings and install no table. Every listing is
 * made twice, once from the path alone and once from an opened handle with its listing, and both
 * must agree.
 */
#include "paths/DriveBrowser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/DirectoryHandle.h"
#include "platform/files/InstalledDrives.h"
#include "platform/files/PathWalk.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

using Entries = std::vector<std::string>;

// Drive c: over a fresh temporary directory of real directories and files.
class BrowsedEntriesTest : public ::testing::Test {
 protected:
  BrowsedEntriesTest() {
    InstallDriveTable(DriveTable::FromMounts({MountEntry{root.Path().string(), "ext4", "KORVELIN", true},
                                              MountEntry{"/mnt/network", "nfs", "", true},
                                              MountEntry{"/mnt/ram", "tmpfs", "", true}},
                                             root.Path().string()));
    for (const char* directory : {"tree/Alpha/inner", "tree/beta", "tree/.hidden", "tree/Twin", "tree/line\nfeed"}) {
      std::filesystem::create_directories(root.Path() / directory);
    }
    root.WriteFile("tree/plain.txt", "x");
    // This file is what makes the directory Twin a twin: the two names differ only in case, so the
    // entry has to keep its real spelling, [Twin], while Alpha becomes [alpha].
    root.WriteFile("tree/twin", "a file that shares the directory's name in another case");
  }

  TemporaryDirectory root;
};

// Entries are given in sorted order, where the space of " <..>" comes before "[" and the capital
// of "[Twin]" before the small letters.
struct ListingCase {
  const char* path;
  Entries entries;
  Entries twins;
  bool unreadable = false;
};

TEST_F(BrowsedEntriesTest, ListsVisibleSubdirectoriesLowerCasedWithTwinsUnderTheirRealNames) {
  const ListingCase cases[] = {
      // Hidden directories, files and names that cannot stand in a path are not listed.
      {"c:\\tree\\", {" <..>", "[Twin]", "[alpha]", "[beta]"}, {"[Twin]"}},
      {"c:\\tree\\alpha\\", {" <..>", "[inner]"}, {}},
      {"c:\\tree\\alpha\\inner\\", {" <..>"}, {}},
      // A drive root has no parent entry.
      {"c:\\", {"[tree]"}, {}},
      // A directory that cannot be read lists only the way back up.
      {"c:\\missing\\", {" <..>"}, {}, true},
      {"c:\\tree\\plain.txt\\", {" <..>"}, {}, true},
  };
  for (const ListingCase& c : cases) {
    SubdirectoryListing searched = ListSubdirectories(c.path);
    // A copy is sorted because a directory is read in no fixed order. The original order is kept
    // for the comparison with the second listing below.
    Entries sorted = searched.entries;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, c.entries) << c.path;
    EXPECT_EQ(searched.twinEntries, c.twins) << c.path;
    EXPECT_EQ(searched.unreadable, c.unreadable) << c.path;
    for (const std::string& entry : searched.entries) {
      EXPECT_EQ(searched.IsTwin(entry), std::find(c.twins.begin(), c.twins.end(), entry) != c.twins.end())
          << c.path << entry;
    }
    // Made from the run's own listing of the directory, the entries are the same, in the same
    // order.
    const Directory directory = OpenDriveDirectory(c.path);
    // A path that does not open gives a null handle, which must not be dereferenced. An empty
    // listing then stands in, and the null handle is what lets the result still be marked
    // unreadable.
    const DirectoryListing listed = directory ? ListDirectory(*directory) : DirectoryListing{};
    const SubdirectoryListing fromListing = ListSubdirectoriesFrom(c.path, directory, listed);
    EXPECT_EQ(fromListing.entries, searched.entries) << c.path;
    EXPECT_EQ(fromListing.twinEntries, searched.twinEntries) << c.path;
    EXPECT_EQ(fromListing.unreadable, searched.unreadable) << c.path;
  }
}

TEST_F(BrowsedEntriesTest, DriveEntriesSayWhatEachDriveIs) {
  EXPECT_EQ(DriveSelectorEntries(), (Entries{"c: KORVELIN", "d: NETWORK /mnt/network", "e: RAMDISK /mnt/ram"}));
}

// Only the components of the path itself count: below tree\alpha there is no twin, although tree
// also holds Twin and twin.
TEST_F(BrowsedEntriesTest, FirstCaseTwinDirectoryNamesTheFirstDirectoryThatHasATwin) {
  EXPECT_EQ(FirstCaseTwinDirectory("c:\\tree\\alpha\\inner\\"), "");
  EXPECT_EQ(FirstCaseTwinDirectory("c:\\tree\\twin\\"), "c:\\tree\\twin\\");
  // Now tree and Tree stand side by side in the root, so the very first component has a twin and
  // the answer ends there.
  std::filesystem::create_directories(root.Path() / "Tree");
  EXPECT_EQ(FirstCaseTwinDirectory("c:\\tree\\alpha\\"), "c:\\tree\\");
}

struct PathTextCase {
  const char* text;
  const char* expected;
};

// A refusal is the empty string. Empty input is not refused: it gets its backslash like other text
// and gives a single one.
TEST(BrowsePathOfTest, LowerCasesAndEndsInABackslashOrRefusesWhatDoesNotFit) {
  const std::string longest = "c:\\" + std::string(255, 'd') + "\\";  // 259 characters
  const std::string tooLong = "c:\\" + std::string(256, 'd');         // 260 with its backslash
  const PathTextCase cases[] = {
      {"C:\\Work\\Sub", "c:\\work\\sub\\"},
      {"c:\\", "c:\\"},
      {"E:\\DISK TWO\\", "e:\\disk two\\"},
      {"", "\\"},
      {"c:\\\xc3\x84rger\\", "c:\\\xc3\x84rger\\"},  // only A-Z change
      {longest.c_str(), longest.c_str()},
      {tooLong.c_str(), ""},
  };
  for (const PathTextCase& c : cases) EXPECT_EQ(BrowsePathOf(c.text), c.expected) << c.text;
}

struct SubdirectoryCase {
  const char* entry;
  bool made;
  const char* path;
};

// The name between the brackets is appended as it stands, case included, because a twin can only
// be told apart by its real spelling.
TEST(SubdirectoryPathTest, OnlyABracketedNameMakesAPath) {
  const SubdirectoryCase cases[] = {
      {"[sub]", true, "c:\\dir\\sub\\"},
      {"[Twin]", true, "c:\\dir\\Twin\\"},
      {"[a b]", true, "c:\\dir\\a b\\"},
      {" <..>", false, ""},
      {"[]", false, ""},
      {"sub", false, ""},
      {"[sub", false, ""},
  };
  for (const SubdirectoryCase& c : cases) {
    std::string path;
    EXPECT_EQ(SubdirectoryPath("c:\\dir\\", c.entry, &path), c.made) << c.entry;
    // The path is compared only on success; a refused entry promises nothing about it.
    if (c.made) {
      EXPECT_EQ(path, c.path) << c.entry;
    }
  }
  EXPECT_TRUE(IsDriveRoot("c:\\"));
  EXPECT_FALSE(IsDriveRoot("c:\\d\\"));
  // The limit matches BrowsePathOf: 259 characters fit and 260 do not.
  EXPECT_TRUE(FitsPathBuffer(std::string(259, 'p')));
  EXPECT_FALSE(FitsPathBuffer(std::string(260, 'p')));
}

}  // namespace
