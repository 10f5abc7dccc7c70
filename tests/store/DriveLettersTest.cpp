#include "store/DriveLetters.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/InstalledDrives.h"
#include "platform/files/PathMapping.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

namespace fs = std::filesystem;

// A working directory c:\work\ on a drive c: that is a fresh temporary directory, and mounts
// below it wherever a test puts them.
class DriveLettersTest : public ::testing::Test {
 protected:
  DriveLettersTest() { fs::create_directories(root.Path() / "work"); }

  std::string Point(const std::string& relative) const { return (root.Path() / relative).string(); }
  void UseMounts(const std::vector<std::string>& relatives) {
    std::vector<MountEntry> mounts = {{root.Path().string(), "ext4", "", false}};
    for (const std::string& relative : relatives) {
      fs::create_directories(Point(relative));
      mounts.push_back({Point(relative), "ext4", "", false});
    }
    InstallDriveTable(DriveTable::FromMounts(mounts, Point("work")));
  }
  std::string MountPointOf(char letter) const {
    char root[] = {letter, ':', '\\', '\0'};
    char point[4096];
    return GetDriveMountPoint(root, point, sizeof point) ? point : "";
  }
  ino_t SettingsInode() const {
    struct stat status {};
    stat((root.Path() / "work/korvelin.ini").c_str(), &status);
    return status.st_ino;
  }

  TemporaryDirectory root;
};

TEST_F(DriveLettersTest, BeginRemembersTheLettersAndWritesTheFileOnlyWhenOneIsNewOrMoved) {
  root.WriteFile("work/korvelin.ini", "[KORVELIN]\r\ncrc32=Y\r\n");
  UseMounts({"m/b", "m/a", "m/trailing blank ", "m/line\nend"});
  ASSERT_TRUE(SaveDriveLetters("c:\\work\\"));
  // A mount point a settings line cannot hold gets its letter for this start only.
  EXPECT_EQ(root.ReadFile("work/korvelin.ini"), "[KORVELIN]\r\ncrc32=Y\r\n[Drives]\r\nd=" +
                                                    Point("m/a") + "\r\ne=" + Point("m/b") + "\r\n");
  const std::string saved = root.ReadFile("work/korvelin.ini");
  const ino_t inode = SettingsInode();
  ASSERT_TRUE(SaveDriveLetters("c:\\work\\"));
  EXPECT_EQ(root.ReadFile("work/korvelin.ini"), saved);
  EXPECT_EQ(SettingsInode(), inode) << "rewritten without a change";

  // Started again with a new mount sorting first: the old letters stay, the new one is added.
  UseMounts({"m/b", "m/a", "m/0-new"});
  InstallRememberedDriveLetters("c:\\work\\");
  EXPECT_EQ(MountPointOf('d'), Point("m/a"));
  EXPECT_EQ(MountPointOf('e'), Point("m/b"));
  EXPECT_EQ(MountPointOf('f'), Point("m/0-new"));
  ASSERT_TRUE(SaveDriveLetters("c:\\work\\"));
  EXPECT_EQ(root.ReadFile("work/korvelin.ini"), saved + "f=" + Point("m/0-new") + "\r\n");
}

TEST_F(DriveLettersTest, OnlyLettersNoPathListOrCombinedFileNamesAreGivenToNewMounts) {
  std::string remembered = "[Drives]\n";
  for (char letter = 'd'; letter <= 'z'; ++letter) {
    remembered += std::string(1, letter) + "=" + Point(std::string("gone/") + letter) + "\n";
  }
  root.WriteFile("work/korvelin.ini", remembered);
  root.WriteFile("work/KORVELIN.PTH", "Recursive\n2\nd:\\data\nE:\\\n");
  root.WriteFile("work/nightly.pth", "Recursive One\n1\nf:\\x\n");
  root.WriteFile("work/Nightly.ALL", "korvelin1.5\n\t1\tg:\\y\\\nrecord h:\\ not a head\n\t0\ti:\\\n");
  root.WriteFile("work/notes.txt", "j:\\\n");
  UseMounts({"new/1", "new/2"});
  InstallRememberedDriveLetters("c:\\work\\");
  EXPECT_EQ(MountPointOf('h'), Point("new/1"));
  EXPECT_EQ(MountPointOf('j'), Point("new/2"));
  for (char letter : {'d', 'e', 'f', 'g', 'i'}) EXPECT_EQ(MountPointOf(letter), "") << letter;
  // The letters kept for their stored paths stand for drives that are not mounted now.
  std::string real;
  EXPECT_EQ(MapDrivePath("d:\\data\\", &real), MapResult::DriveNotMounted);
}

// A mount that came and went leaves no letter behind; a letter stays while a stored path names
// the drive, by its letter or through the directory of its mount point.
TEST_F(DriveLettersTest, ALetterOfADriveNotMountedNowStaysOnlyWhileAStoredPathNamesIt) {
  const struct {
    char letter;
    const char* mountPoint;
    bool kept;
  } cases[] = {
      {'d', "gone/disk", true},    // named through c:, below its mount point
      {'e', "gone/letter", true},  // named by its letter in a combined file
      {'f', "gone/above", false},  // only a path above its mount point is named
      {'g', "gone/none", false},   // named nowhere
      {'h', "here", true},         // mounted now
      {'i', "gone/section", false},  // only a combined file's section below its mount point
  };
  std::string remembered = "[Drives]\n";
  for (const auto& c : cases) {
    fs::create_directories(Point(c.mountPoint));
    remembered += std::string(1, c.letter) + "=" + Point(c.mountPoint) + "\n";
  }
  root.WriteFile("work/korvelin.ini", remembered);
  root.WriteFile("work/KORVELIN.PTH", "Recursive\n2\nc:\\GONE\\Disk\\sub\nc:\\gone\n");
  root.WriteFile("work/Nightly.ALL", "korvelin1.5\n\t0\tE:\\x\\\n\t0\tc:\\gone\\section\\x\\\n");
  UseMounts({"here"});
  InstallRememberedDriveLetters("c:\\work\\");
  ASSERT_TRUE(SaveDriveLetters("c:\\work\\"));
  const std::string settings = root.ReadFile("work/korvelin.ini");
  for (const auto& c : cases) {
    const std::string line = std::string(1, c.letter) + "=" + Point(c.mountPoint) + "\n";
    EXPECT_EQ(settings.find(line) != std::string::npos, c.kept) << c.letter << "\n" << settings;
    EXPECT_EQ(LiesOnUnmountedDrive(Point(c.mountPoint)), c.kept && c.letter != 'h') << c.letter;
    EXPECT_EQ(LiesOnUnmountedDrive(Point(c.mountPoint) + "/below/"), c.kept && c.letter != 'h') << c.letter;
  }
  // A forgotten letter goes to the next new mount.
  UseMounts({"here", "new"});
  InstallRememberedDriveLetters("c:\\work\\");
  EXPECT_EQ(MountPointOf('f'), Point("new"));
  EXPECT_EQ(MountPointOf('h'), Point("here"));
}

}  // namespace
