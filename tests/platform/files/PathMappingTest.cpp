/*
 * Checks how drive paths become real paths. Names are matched without regard to case against what
 * is on disk, and the disk's spelling comes back; missing parts keep the caller's. Since lookups
 * may reuse what earlier ones found, several tests change directories or install another drive
 * table between two lookups of the same path and expect the new state at once.
 */
#include "platform/files/PathMapping.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/platform/files/TemporaryDrive.h"

namespace {

class PathMappingTest : public TemporaryDriveTest {
 protected:
  std::string Map(const char* drivePath) {
    std::string real;
    EXPECT_TRUE(MapToRealPath(drivePath, &real)) << drivePath;
    return real;
  }
};

// A trailing backslash names a directory and becomes a trailing slash.
TEST_F(PathMappingTest, FindsExistingNamesWithoutRegardToCase) {
  WriteBytes("Data/Sub Dir/File.TXT", "x");
  WriteBytes("Data/lower.txt", "x");
  WriteBytes("MIXED/ReadMe", "x");
  struct Case {
    const char* drivePath;
    const char* relative;
  };
  const Case cases[] = {
      {"c:\\", ""},
      {"c:\\data\\", "Data/"},
      {"c:\\DATA\\sub dir\\", "Data/Sub Dir/"},
      {"c:\\data\\sub dir\\file.txt", "Data/Sub Dir/File.TXT"},
      {"c:\\Data\\lower.txt", "Data/lower.txt"},
      {"c:\\data\\LOWER.TXT", "Data/lower.txt"},
      {"c:\\mixed\\readme", "MIXED/ReadMe"},
      {"C:\\mixed\\readme", "MIXED/ReadMe"},
      // Names that do not exist keep the spelling given, below the directories found.
      {"c:\\data\\New.txt", "Data/New.txt"},
      {"c:\\data\\nothere\\x.txt", "Data/nothere/x.txt"},
      {"c:\\Nothere\\", "Nothere/"},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(Real(test.relative), Map(test.drivePath)) << test.drivePath;
  }
}

// The drive letter must be followed by a colon and a backslash; empty, . and .. components and
// forward slashes are refused wherever they stand. q: has the right form but no drive behind it.
TEST_F(PathMappingTest, RefusesPathsNotInDriveForm) {
  WriteBytes("Data/x", "x");
  const char* refused[] = {"",           "c:",          "c:data\\",    "c:/data/",   "1:\\data\\",
                           "q:\\data\\", "c:\\data\\..\\x", "c:\\.\\x",  "c:\\data\\.",
                           "c:\\data\\..", "c:\\a\\\\b",  "c:\\a/b\\",   "c:\\data\\x/y", "\\data\\"};
  for (const char* path : refused) {
    std::string real = "unchanged";
    EXPECT_FALSE(MapToRealPath(path, &real)) << path;
  }
  std::string real;
  EXPECT_FALSE(MapToRealPath(nullptr, &real));
}

TEST_F(PathMappingTest, ExactNameWinsOverOtherSpellings) {
  WriteBytes("abc", "lower");
  WriteBytes("ABC", "upper");
  WriteBytes("Abc", "mixed");
  EXPECT_EQ(Real("ABC"), Map("c:\\ABC"));
  EXPECT_EQ(Real("abc"), Map("c:\\abc"));
  // Without an exact match the first entry in directory order is taken.
  std::string first;
  // The order of entries is the file system's own, so the test reads it first and expects the same
  // choice. The dot check skips only . and .. here, as the three files have no leading dot.
  DIR* directory = opendir(root_.c_str());
  ASSERT_NE(nullptr, directory);
  while (dirent* entry = readdir(directory)) {
    if (entry->d_name[0] != '.') {
      first = entry->d_name;
      break;
    }
  }
  closedir(directory);
  EXPECT_EQ(Real(first), Map("c:\\aBC"));
}

// The same path is looked up after a rename that changes just the letter case and after the whole
// directory was replaced; an answer remembered from before would name a file that no longer
// exists.
TEST_F(PathMappingTest, LookupFollowsChangesOnDisk) {
  WriteBytes("Data/File.TXT", "x");
  EXPECT_EQ(Real("Data/File.TXT"), Map("c:\\data\\file.txt"));
  std::filesystem::rename(Real("Data/File.TXT"), Real("Data/FILE.txt"));
  EXPECT_EQ(Real("Data/FILE.txt"), Map("c:\\data\\file.txt"));
  std::filesystem::remove_all(Real("Data"));
  WriteBytes("DATA/file.txt", "x");
  EXPECT_EQ(Real("DATA/file.txt"), Map("c:\\data\\FILE.TXT"));
  EXPECT_EQ(Real("DATA/"), Map("c:\\data\\"));
}

TEST_F(PathMappingTest, ManyNamesOfOneDirectoryResolveThroughTheIndex) {
  const int kFiles = 3000;
  for (int i = 0; i < kFiles; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Big/F%04d.TXT", i);
    WriteBytes(name, "");
  }
  // An old directory time lets the lookup trust its index of the directory.
  std::filesystem::last_write_time(Real("Big"),
                                   std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  // Number 7 asks for c:\big\f0007.txt and expects Big/F0007.TXT. The first mismatch stops the
  // test.
  for (int i = 0; i < kFiles; ++i) {
    char drivePath[32];
    char relative[32];
    std::snprintf(drivePath, sizeof drivePath, "c:\\big\\f%04d.txt", i);
    std::snprintf(relative, sizeof relative, "Big/F%04d.TXT", i);
    ASSERT_EQ(Real(relative), Map(drivePath));
  }
  EXPECT_EQ(Real("Big/missing.txt"), Map("c:\\big\\missing.txt"));
}

// One and Two share c:\top\mid, so the second lookup can start from the parents found by the
// first. After the rename Top/Mid no longer exists, and the new tree differs in spelling, so a
// stale parent would show in the result.
TEST_F(PathMappingTest, WalkingDownATreeReusesOnlyDirectoriesThatStillExist) {
  MakeDirectory("Top/Mid/One");
  MakeDirectory("Top/Mid/Two/Deep");
  MakeDirectory("Top/Other");
  EXPECT_EQ(Real("Top/Mid/One/"), Map("c:\\top\\mid\\one\\"));
  EXPECT_EQ(Real("Top/Mid/Two/"), Map("c:\\top\\mid\\two\\"));
  EXPECT_EQ(Real("Top/Mid/Two/Deep/"), Map("c:\\top\\mid\\two\\deep\\"));
  EXPECT_EQ(Real("Top/Mid/"), Map("c:\\top\\mid\\"));
  EXPECT_EQ(Real("Top/Other/x.txt"), Map("c:\\top\\other\\x.txt"));
  EXPECT_EQ(Real("Top/Mid/One/"), Map("c:\\TOP\\MID\\ONE\\"));
  // A shared directory that has gone since is looked up again from the root.
  std::filesystem::rename(Real("Top"), Real("Gone"));
  MakeDirectory("top/MID/two");
  EXPECT_EQ(Real("top/MID/two/"), Map("c:\\TOP\\MID\\two\\"));
  EXPECT_EQ(Real("top/MID/"), Map("c:\\TOP\\mid\\"));
}

TEST_F(PathMappingTest, SecondDriveMapsBelowItsMountPoint) {
  MakeDirectory("Other/Deep");
  // The mount named by the second argument becomes c: and the other one d:. The directory Other
  // can then be reached through either drive.
  InstallDriveTable(DriveTable::FromMounts(
      {MountEntry{root_, "ext4", "", false}, MountEntry{Real("Other"), "ext4", "", false}}, root_));
  EXPECT_EQ(Real("Other/"), Map("d:\\"));
  EXPECT_EQ(Real("Other/Deep/x"), Map("d:\\deep\\x"));
  EXPECT_EQ(Real("Other/Deep/"), Map("c:\\other\\deep\\"));
  std::string real;
  EXPECT_FALSE(MapToRealPath("e:\\x", &real));
}

TEST_F(PathMappingTest, AnInstalledTableTakesEffectWithoutClearingTheCache) {
  MakeDirectory("One/Sub");
  MakeDirectory("Two/Sub");
  InstallDriveTable(DriveTable::FromMounts(
      {MountEntry{root_, "ext4", "", false}, MountEntry{Real("One"), "ext4", "", false}}, root_));
  EXPECT_EQ(Real("One/Sub/"), Map("d:\\sub\\"));
  EXPECT_EQ(Real("One/Sub/x"), Map("d:\\sub\\x"));
  DriveLetterMemory memory;
  // The memory gives d: to Two and holds e: for a mount that is absent, so One, which had d:
  // before, moves to f:.
  memory.letters = {{'d', Real("Two")}, {'e', Real("Gone")}};
  InstallDriveTable(DriveTable::FromMounts(
      {MountEntry{root_, "ext4", "", false}, MountEntry{Real("One"), "ext4", "", false},
       MountEntry{Real("Two"), "ext4", "", false}},
      root_, memory));
  EXPECT_EQ(Real("Two/Sub/"), Map("d:\\sub\\"));
  EXPECT_EQ(Real("Two/Sub/x"), Map("d:\\sub\\x"));
  EXPECT_EQ(Real("One/Sub/"), Map("f:\\sub\\"));
  struct Case {
    const char* drivePath;
    MapResult result;
  } cases[] = {{"e:\\", MapResult::DriveNotMounted},  {"E:\\sub\\x", MapResult::DriveNotMounted},
               {"g:\\", MapResult::UnknownDrive},     {"e:\\..\\", MapResult::NotDriveForm},
               {"d:\\", MapResult::Mapped}};
  for (const Case& c : cases) {
    std::string real = "unchanged";
    EXPECT_EQ(c.result, MapDrivePath(c.drivePath, &real)) << c.drivePath;
    // Failure leaves the output string untouched.
    if (c.result != MapResult::Mapped) {
      EXPECT_EQ("unchanged", real) << c.drivePath;
    }
  }
}

}  // namespace
