/*
 * Checks how a list of mounts becomes drive letters and what a table then answers about types,
 * labels, current directories and devices. Most tests pass invented mounts to
 * DriveTable::FromMounts, so their results do not depend on the machine; those using FromSystem
 * read the real ones. A table is either asked directly or handed to InstallDriveTable, after which
 * free functions such as GetDriveType answer from it. That installed table is shared by the whole
 * process, so each test that uses those functions installs its own first. Remembered letters go in
 * through DriveLetterMemory and come out through Assignment.
 */
#include "platform/files/InstalledDrives.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>

#include <string>
#include <vector>

namespace {

// The list is deliberately not in mount point order, so that a test can see the sorting. Only 11
// of its 25 mounts get a letter. The type alone does not decide: /run and /dev/shm are both tmpfs,
// but only /run becomes a drive.
std::vector<MountEntry> SampleMounts() {
  return {
      {"/", "ext4", "SYSTEM", true},
      {"/proc", "proc", "", false},
      {"/sys", "sysfs", "", false},
      {"/dev", "devtmpfs", "", false},
      {"/dev/shm", "tmpfs", "", false},
      {"/dev/pts", "devpts", "", false},
      {"/sys/fs/cgroup", "cgroup2", "", false},
      {"/proc/sys/fs/binfmt_misc", "binfmt_misc", "", false},
      {"/run", "tmpfs", "", false},
      {"/run/user/1000/doc", "fuse.portal", "", false},
      {"/home", "ext4", "", false},
      {"/mnt/cd", "iso9660", "DISC", true},
      {"/mnt/net", "nfs4", "", false},
      {"/boot", "vfat", "BOOT", true},
      {"/srv/share", "cifs", "", false},
      {"/media/remote", "fuse.sshfs", "", false},
      {"/var/lib/docker/overlay", "overlay", "", false},
      {"/snap/core/17", "squashfs", "", false},
      {"/mnt/image", "erofs", "", false},
      {"/mnt/ram", "ramfs", "", false},
      {"/data/udf", "udf", "", false},
      {"/mnt/sec", "securityfs", "", false},
      {"/mnt/config", "configfs", "", false},
      {"/mnt/tracing", "tracefs", "", false},
      {"/mnt/smb", "smb3", "", false},
  };
}

struct DriveCase {
  char letter;
  const char* mountPoint;
  DriveType type;
};

// The root is c: and the others follow in the order of their mount points: /boot, /data/udf, /home
// and so on. Skipped mounts use up no letter.
TEST(DriveTableTest, LettersFollowMountPointOrderWithoutPseudoFileSystems) {
  const DriveCase expected[] = {
      {'c', "/", DriveType::Fixed},
      {'d', "/boot", DriveType::Fixed},
      {'e', "/data/udf", DriveType::CdRom},
      {'f', "/home", DriveType::Fixed},
      {'g', "/media/remote", DriveType::Remote},
      {'h', "/mnt/cd", DriveType::CdRom},
      {'i', "/mnt/net", DriveType::Remote},
      {'j', "/mnt/ram", DriveType::RamDisk},
      {'k', "/mnt/smb", DriveType::Remote},
      {'l', "/run", DriveType::RamDisk},
      {'m', "/srv/share", DriveType::Remote},
  };
  InstallDriveTable(DriveTable::FromMounts(SampleMounts(), "/"));
  std::vector<char> letters;
  for (const DriveCase& drive : expected) letters.push_back(drive.letter);
  EXPECT_EQ(letters, GetDriveLetters());
  // The shared pointer must be held while drives is in use, because that reference points into the
  // table.
  const std::shared_ptr<const DriveTable> table = CurrentDriveTable();
  const std::vector<Drive>& drives = table->Drives();
  ASSERT_EQ(std::size(expected), drives.size());
  for (size_t i = 0; i < drives.size(); ++i) {
    SCOPED_TRACE(expected[i].mountPoint);
    EXPECT_EQ(expected[i].letter, drives[i].letter);
    EXPECT_EQ(expected[i].mountPoint, drives[i].mountPoint);
    char root[] = {expected[i].letter, ':', '\\', '\0'};
    EXPECT_EQ(expected[i].type, GetDriveType(root));
  }
  // Letters are accepted in either case and without a colon or backslash. An unknown letter, an
  // empty string and a null pointer all give NoRootDirectory.
  EXPECT_EQ(DriveType::CdRom, GetDriveType("H:\\"));
  EXPECT_EQ(DriveType::RamDisk, GetDriveType("j"));
  EXPECT_EQ(DriveType::NoRootDirectory, GetDriveType("z:\\"));
  EXPECT_EQ(DriveType::NoRootDirectory, GetDriveType("a:\\"));
  EXPECT_EQ(DriveType::NoRootDirectory, GetDriveType(""));
  EXPECT_EQ(DriveType::NoRootDirectory, GetDriveType(nullptr));
}

TEST(DriveTableTest, VolumeLabelsOnlyWhereReadable) {
  InstallDriveTable(DriveTable::FromMounts(SampleMounts(), "/"));
  char label[255];
  ASSERT_TRUE(GetVolumeLabel("c:\\", label, sizeof label));
  EXPECT_STREQ("SYSTEM", label);
  ASSERT_TRUE(GetVolumeLabel("d:\\", label, sizeof label));
  EXPECT_STREQ("BOOT", label);
  // Drive f: is /home, whose label is marked unreadable. The buffer still holds BOOT from the call
  // before, so the empty string shows that a failed call clears it.
  EXPECT_FALSE(GetVolumeLabel("f:\\", label, sizeof label));
  EXPECT_STREQ("", label);
  EXPECT_FALSE(GetVolumeLabel("y:\\", label, sizeof label));
  // SYSTEM needs seven bytes with its terminator. With six the call fails and leaves an empty
  // string, not a shortened label.
  char small[6];
  EXPECT_FALSE(GetVolumeLabel("c:\\", small, sizeof small));
  EXPECT_STREQ("", small);
}

// The mount that holds the working directory most closely is chosen among the mounts with letters,
// and the rest of the path becomes the drive's directory with backslashes. Matching goes by whole
// names: /homework/x is not below /home and so belongs to c:. A directory on a skipped mount falls
// to the lettered mount around it, as /run/user/1000/doc/X falls to l:, which is /run. Letter case
// is kept.
TEST(DriveTableTest, WorkingDirectoryDecidesTheCurrentDriveAndItsDirectory) {
  struct Case {
    const char* workingDirectory;
    char letter;
    const char* directory;
  };
  const Case cases[] = {
      {"/", 'c', ""},
      {"/Tools/Data", 'c', "Tools\\Data"},
      {"/Tools/Data/", 'c', "Tools\\Data"},
      {"/home", 'f', ""},
      {"/home/User/Src", 'f', "User\\Src"},
      {"/homework/x", 'c', "homework\\x"},
      {"/mnt/cd/Disc One", 'h', "Disc One"},
      {"/proc/self", 'c', "proc\\self"},
      {"/dev/shm/Work", 'c', "dev\\shm\\Work"},
      {"/run/user/1000/doc/X", 'l', "user\\1000\\doc\\X"},
      // Image and container mounts are no drive of their own.
      {"/var/lib/docker/overlay/Layer", 'c', "var\\lib\\docker\\overlay\\Layer"},
      {"/snap/core/17/bin", 'c', "snap\\core\\17\\bin"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.workingDirectory);
    InstallDriveTable(DriveTable::FromMounts(SampleMounts(), test.workingDirectory));
    EXPECT_EQ(test.letter, GetCurrentDriveLetter());
    char directory[260];
    ASSERT_TRUE(GetDriveCurrentDirectory(test.letter, directory, sizeof directory));
    EXPECT_STREQ(test.directory, directory);
    // Every other drive stands at its root.
    for (char letter : GetDriveLetters()) {
      if (letter == test.letter) continue;
      ASSERT_TRUE(GetDriveCurrentDirectory(letter, directory, sizeof directory));
      EXPECT_STREQ("", directory) << letter;
    }
  }
}

TEST(DriveTableTest, CurrentDirectoryNeedsAKnownLetterAndRoom) {
  InstallDriveTable(DriveTable::FromMounts(SampleMounts(), "/home/User/Src"));
  // The buffer starts with text so that the empty string after the failed call must have been
  // written by it.
  char directory[260] = "x";
  EXPECT_FALSE(GetDriveCurrentDirectory('z', directory, sizeof directory));
  EXPECT_STREQ("", directory);
  ASSERT_TRUE(GetDriveCurrentDirectory('F', directory, sizeof directory));
  EXPECT_STREQ("User\\Src", directory);
  // User\Src has eight characters and needs nine bytes with its terminator: eight are refused and
  // nine are just enough.
  char small[8];
  EXPECT_FALSE(GetDriveCurrentDirectory('f', small, sizeof small));
  char exact[9];
  EXPECT_TRUE(GetDriveCurrentDirectory('f', exact, sizeof exact));
}

// The first entry keeps c: even though / sorts before it; only the remaining mounts are sorted,
// giving / d: and /mnt/b e:. The working directory lies below both the first mount and /, and the
// closer one wins.
TEST(DriveTableTest, FirstMountIsDriveCWhateverItsMountPoint) {
  DriveTable table = DriveTable::FromMounts(
      {{"/tmp/korvelin-root", "tmpfs", "", false}, {"/mnt/b", "ext4", "", false},
       {"/", "ext4", "", false}},
      "/tmp/korvelin-root/Office/Dir");
  ASSERT_EQ(3u, table.Drives().size());
  EXPECT_EQ("/tmp/korvelin-root", table.Drives()[0].mountPoint);
  EXPECT_EQ(DriveType::RamDisk, table.Drives()[0].type);
  EXPECT_EQ("/", table.Drives()[1].mountPoint);
  EXPECT_EQ("/mnt/b", table.Drives()[2].mountPoint);
  EXPECT_EQ('c', table.CurrentLetter());
  EXPECT_EQ("Office\\Dir", table.Drives()[0].currentDirectory);
}

// The closing slash of /mnt/a/ is dropped before mount points are compared, so both entries name
// one place. The later entry replaces the earlier one whole: the type is Remote and the readable
// label OLD does not linger.
TEST(DriveTableTest, LaterMountOnTheSamePointHidesTheEarlierOne) {
  DriveTable table = DriveTable::FromMounts(
      {{"/", "ext4", "", false}, {"/mnt/a", "ext4", "OLD", true}, {"/mnt/a/", "nfs", "", false}},
      "/");
  ASSERT_EQ(2u, table.Drives().size());
  EXPECT_EQ("/mnt/a", table.Drives()[1].mountPoint);
  EXPECT_EQ(DriveType::Remote, table.Drives()[1].type);
  EXPECT_FALSE(table.Drives()[1].labelReadable);
}

TEST(DriveTableTest, LettersEndAtZ) {
  std::vector<MountEntry> mounts = {{"/", "ext4", "", false}};
  for (int i = 0; i < 30; ++i) {
    char point[16];
    std::snprintf(point, sizeof point, "/mnt/m%02d", i);
    mounts.push_back({point, "ext4", "", false});
  }
  DriveTable table = DriveTable::FromMounts(mounts, "/mnt/m29/deep");
  // The letters c to z make 24 drives out of 31 mounts. The root takes c:, which leaves 23 letters
  // for m00 to m22; m23 to m29 get none.
  ASSERT_EQ(24u, table.Drives().size());
  EXPECT_EQ('z', table.Drives().back().letter);
  EXPECT_EQ("/mnt/m22", table.Drives().back().mountPoint);
  // The working directory's own mount has no letter, so the path is taken from c:.
  EXPECT_EQ('c', table.CurrentLetter());
  EXPECT_EQ("mnt\\m29\\deep", table.Drives()[0].currentDirectory);
}

// This test reads the mounts of the machine it runs on, so it checks only what holds anywhere: c:
// is the root, the working directory can be put together again from the current drive, and /proc
// and /sys are no drives.
TEST(DriveTableTest, SystemTableHoldsTheRootAndTheWorkingDirectory) {
  DriveTable table = DriveTable::FromSystem();
  ASSERT_FALSE(table.Drives().empty());
  EXPECT_EQ('c', table.Drives()[0].letter);
  EXPECT_EQ("/", table.Drives()[0].mountPoint);
  const Drive* current = table.Find(table.CurrentLetter());
  ASSERT_NE(nullptr, current);
  std::string rebuilt = current->mountPoint;
  if (!current->currentDirectory.empty()) {
    // The mount point / already ends in a slash, while one like /home needs it before the
    // directory is added.
    if (rebuilt.back() != '/') rebuilt += '/';
    for (char c : current->currentDirectory) rebuilt += c == '\\' ? '/' : c;
  }
  char working[PATH_MAX];
  ASSERT_NE(nullptr, getcwd(working, sizeof working));
  EXPECT_EQ(std::string(working), rebuilt);
  for (const Drive& drive : table.Drives()) {
    // Comparing the first six characters gives zero only for a mount point below /proc. A shorter
    // one such as / simply compares as different.
    EXPECT_NE(0, drive.mountPoint.compare(0, 6, "/proc/")) << drive.mountPoint;
    EXPECT_NE("/proc", drive.mountPoint);
    EXPECT_NE("/sys", drive.mountPoint);
  }
}

// The letter each mount point of table has, "" for none, in the form "d=/mnt/a e=/mnt/b".
std::string LettersOf(const DriveTable& table) {
  std::string text;
  for (const Drive& drive : table.Drives()) {
    // The root is skipped because it is c: in all the tables shown through this function, and
    // would only lengthen the expected texts.
    if (drive.letter == 'c') continue;
    text += (text.empty() ? "" : " ") + std::string(1, drive.letter) + "=" + drive.mountPoint;
  }
  return text;
}

// Unlike LettersOf, this also shows remembered letters whose mount is absent, which is what has to
// be stored for the next start.
std::string AssignmentOf(const DriveTable& table) {
  std::string text;
  for (const DriveLetter& letter : table.Assignment()) {
    text += (text.empty() ? "" : " ") + std::string(1, letter.letter) + "=" + letter.mountPoint;
  }
  return text;
}

TEST(DriveLetterMemoryTest, MountPointsKeepTheirLettersAndNewOnesTakeTheLowestFreeLetter) {
  DriveLetterMemory memory;
  // The entry /home/ still matches the mount /home, since its closing slash is dropped. Letters d,
  // e and g are thus reserved, and /boot, the first new mount in order, takes f; /mnt/new finds g
  // taken and gets h.
  memory.letters = {{'d', "/mnt/usb"}, {'e', "/home/"}, {'g', "/srv"}};
  const std::vector<MountEntry> mounts = {{"/", "ext4", "", false},
                                          {"/srv", "ext4", "", false},
                                          {"/boot", "vfat", "", false},
                                          {"/home", "ext4", "", false},
                                          {"/mnt/new", "ext4", "", false}};
  const DriveTable table = DriveTable::FromMounts(mounts, "/home/ann", memory);
  // /mnt/usb is not mounted: d stays its letter, and the two new mounts go to f and h.
  EXPECT_EQ("e=/home f=/boot g=/srv h=/mnt/new", LettersOf(table));
  EXPECT_EQ("d=/mnt/usb e=/home f=/boot g=/srv h=/mnt/new", AssignmentOf(table));
  EXPECT_TRUE(table.IsUnmounted('d'));
  EXPECT_TRUE(table.IsUnmounted('D'));
  EXPECT_EQ(nullptr, table.Find('d'));
  EXPECT_FALSE(table.IsUnmounted('e'));
  // The letter i has never been given out, so it is free and not unmounted.
  EXPECT_FALSE(table.IsUnmounted('i'));
  EXPECT_EQ('e', table.CurrentLetter());

  // Started again with what this start remembers, a mount appearing keeps every letter.
  DriveLetterMemory next;
  next.letters = table.Assignment();
  std::vector<MountEntry> more = mounts;
  more.push_back({"/mnt/usb", "vfat", "", false});
  // This mount sorts before the others but is new, so it gets i, the first letter left, and moves
  // none of the known drives.
  more.push_back({"/a-first", "ext4", "", false});
  const DriveTable again = DriveTable::FromMounts(more, "/", next);
  EXPECT_EQ("d=/mnt/usb e=/home f=/boot g=/srv h=/mnt/new i=/a-first", LettersOf(again));
  EXPECT_FALSE(again.IsUnmounted('d'));
}

TEST(DriveLetterMemoryTest, ImproperRememberedLettersAreIgnored) {
  DriveLetterMemory memory;
  // Each entry but g=/mnt/b breaks a rule: c and a cannot be remembered letters, { is the
  // character after z, "relative" and the empty text are no absolute paths, and / is always the
  // first drive here. The entry with h repeats a mount point and the second g repeats a letter.
  // The letters d and e therefore stay free for /mnt/a and /mnt/c.
  memory.letters = {{'c', "/mnt/a"},   {'a', "/mnt/a"},  {'e', "relative"}, {'f', "/"},
                    {'g', "/mnt/b"},   {'h', "/mnt/b"},  {'g', "/mnt/c"},   {'{', "/mnt/c"},
                    {'i', ""}};
  const DriveTable table = DriveTable::FromMounts(
      {{"/", "ext4", "", false}, {"/mnt/a", "ext4", "", false}, {"/mnt/b", "ext4", "", false},
       {"/mnt/c", "ext4", "", false}},
      "/", memory);
  // Only g=/mnt/b holds: a letter or a mount point named twice counts the first time.
  EXPECT_EQ("d=/mnt/a e=/mnt/c g=/mnt/b", LettersOf(table));
  EXPECT_EQ("d=/mnt/a e=/mnt/c g=/mnt/b", AssignmentOf(table));
}

TEST(DriveLetterMemoryTest, LettersOfUnmountedDrivesNoStoredPathUsesGoToNewMounts) {
  DriveLetterMemory memory;
  std::vector<MountEntry> mounts = {{"/", "ext4", "", false}};
  // All 23 letters from d to z are remembered, so a new mount can get one only if an unmounted
  // drive gives its letter up.
  for (char letter = 'd'; letter <= 'z'; ++letter) {
    const std::string point = std::string("/mnt/") + letter;
    memory.letters.push_back({letter, point});
    // Every remembered drive but k, m and p is mounted.
    if (letter != 'k' && letter != 'm' && letter != 'p') mounts.push_back({point, "ext4", "", false});
  }
  mounts.push_back({"/media/new1", "ext4", "", false});
  mounts.push_back({"/media/new2", "ext4", "", false});
  mounts.push_back({"/media/new3", "ext4", "", false});
  std::string asked;
  // Each question is recorded so that the test can tell which letters were asked about. Only k
  // counts as used by a stored path.
  memory.usedBySavedPath = [&asked](char letter) {
    asked += letter;
    return letter == 'k';
  };
  const DriveTable table = DriveTable::FromMounts(mounts, "/", memory);
  // Letters given up are handed out from the lowest, to the new mounts in mount point order: m to
  // new1 and p to new2.
  const Drive* first = table.Find('m');
  const Drive* second = table.Find('p');
  ASSERT_NE(nullptr, first);
  ASSERT_NE(nullptr, second);
  EXPECT_EQ("/media/new1", first->mountPoint);
  EXPECT_EQ("/media/new2", second->mountPoint);
  // k is still used by a stored path: it stays unmounted, and the third new mount gets no letter.
  EXPECT_TRUE(table.IsUnmounted('k'));
  // The count is c:, the 20 remembered drives that are mounted, and the two new ones.
  EXPECT_EQ(23u, table.Drives().size());
  // Only k, m and p may be asked about; the letter of a mounted drive is never up for reuse.
  EXPECT_EQ(asked.find_first_not_of("kmp"), std::string::npos) << asked;

  // Without an answer about stored paths every remembered letter stays taken.
  memory.usedBySavedPath = nullptr;
  const DriveTable kept = DriveTable::FromMounts(mounts, "/", memory);
  EXPECT_TRUE(kept.IsUnmounted('m'));
  EXPECT_TRUE(kept.IsUnmounted('p'));
  // The count is c: and the 20 mounted remembered drives; none of the three new mounts finds a
  // letter.
  EXPECT_EQ(21u, kept.Drives().size());
}

// What lies at or below the mount point of a remembered drive that is not mounted now is not the
// drive's, unless a drive mounted now holds it more closely.
TEST(DriveLetterMemoryTest, DirectoriesUnderTheMountPointOfAnUnmountedDriveAreKnown) {
  DriveLetterMemory memory;
  memory.letters = {{'d', "/mnt/data"}, {'e', "/mnt/here"}, {'f', "/srv/away/"}};
  // The mount /mnt/data/inner lies below the absent /mnt/data but is a drive itself, so what it
  // holds does not count as lying on the unmounted one. Names are compared whole, which keeps
  // /mnt/database apart from /mnt/data.
  const DriveTable table = DriveTable::FromMounts(
      {{"/", "ext4", "", false}, {"/mnt/here", "ext4", "", false}, {"/mnt/data/inner", "ext4", "", false}}, "/", memory);
  const struct {
    const char* directory;
    bool unmounted;
  } cases[] = {
      {"/mnt/data", true},        {"/mnt/data/", true},         {"/mnt//data/sub/", true}, {"/srv/away", true},
      {"/mnt/data/inner", false}, {"/mnt/data/inner/x", false}, {"/mnt/database", false},  {"/mnt", false},
      {"/mnt/here/x", false},     {"/", false},                 {"", false},               {"mnt/data", false},
  };
  for (const auto& c : cases) EXPECT_EQ(table.LiesOnUnmountedDrive(c.directory), c.unmounted) << c.directory;
}

TEST(DriveLetterMemoryTest, ReletteringKeepsTheMountsAndTheWorkingDirectory) {
  const DriveTable first = DriveTable::FromMounts(
      {{"/", "ext4", "", false}, {"/mnt/a", "ext4", "", false}, {"/mnt/b", "ext4", "", false}},
      "/mnt/b/Work");
  EXPECT_EQ("d=/mnt/a e=/mnt/b", LettersOf(first));
  DriveLetterMemory memory;
  memory.letters = {{'d', "/mnt/b"}};
  // The remembered d goes to /mnt/b, and /mnt/a takes e as the lowest letter left. The working
  // directory lies on /mnt/b, so the current letter moves from e to d with it.
  const DriveTable again = first.Relettered(memory);
  EXPECT_EQ("d=/mnt/b e=/mnt/a", LettersOf(again));
  EXPECT_EQ('d', again.CurrentLetter());
  EXPECT_EQ("Work", again.Find('d')->currentDirectory);
}

// A device belongs to no drive only if it is among the mounts and none of them has a letter.
// Device 0x802 appears twice, and the lettered /data decides. Number 0 is not matched even though
// a mount without a letter carries it, and 0x999 belongs to no mount in the list.
TEST(DriveTableTest, DevicesOfMountsWithoutALetterBelongToNoDrive) {
  const DriveTable table = DriveTable::FromMounts(
      {{"/", "ext4", "", false, 0x801},
       {"/proc", "proc", "", false, 0x16},
       {"/snap/core/1", "squashfs", "", false, 0x700},
       {"/dev/shm", "tmpfs", "", false, 0x19},
       // A bind mount below /sys of the disk that is also drive d:.
       {"/sys/fs/bound", "ext4", "", false, 0x802},
       {"/data", "ext4", "", false, 0x802},
       {"/sys/kernel/unknown", "sysfs", "", false, 0}},
      "/");
  struct Case {
    uint64_t device;
    bool noDrive;
  } cases[] = {{0x801, false}, {0x16, true}, {0x700, true}, {0x19, true},
               {0x802, false}, {0, false},   {0x999, false}};
  for (const Case& c : cases) EXPECT_EQ(c.noDrive, table.DeviceHasNoDrive(c.device)) << c.device;
  EXPECT_EQ(0x802u, table.Find('d')->device);
}

TEST(DriveTableTest, ParsedMountsCarryTheirDeviceNumbers) {
  // The third field of each line holds the major and minor device numbers, so 8:1 must come out as
  // makedev(8, 1), the form that stat reports in st_dev.
  std::vector<MountEntry> mounts =
      ParseMountInfo("22 1 8:1 / / rw - ext4 /dev/sda1 rw\n23 22 0:5 / /proc rw - proc proc rw\n");
  ASSERT_EQ(2u, mounts.size());
  EXPECT_EQ(makedev(8, 1), mounts[0].device);
  EXPECT_EQ(makedev(0, 5), mounts[1].device);
  // On this machine the device of /proc as the system tells it belongs to no drive.
  struct stat proc {};
  if (stat("/proc/self", &proc) != 0) GTEST_SKIP() << "no /proc";
  EXPECT_TRUE(DriveTable::FromSystem().DeviceHasNoDrive(proc.st_dev));
  struct stat root {};
  ASSERT_EQ(0, stat("/", &root));
  EXPECT_FALSE(DriveTable::FromSystem().DeviceHasNoDrive(root.st_dev));
}

TEST(InstalledDrivesTest, ASnapshotOutlivesTheTableThatReplacesIt) {
  InstallDriveTable(DriveTable::FromMounts({{"/", "ext4", "", false}, {"/mnt/a", "ext4", "", false}}, "/"));
  // The number returned with a table changes when another is installed, so a caller can notice a
  // replacement without comparing the tables.
  uint64_t before = 0;
  std::shared_ptr<const DriveTable> snapshot = CurrentDriveTable(&before);
  InstallDriveTable(DriveTable::FromMounts({{"/", "ext4", "", false}}, "/"));
  uint64_t after = 0;
  std::shared_ptr<const DriveTable> current = CurrentDriveTable(&after);
  EXPECT_NE(before, after);
  // The snapshot shares ownership of the old table, so it still finds d: after the installed table
  // has lost it.
  ASSERT_EQ(2u, snapshot->Drives().size());
  EXPECT_EQ("/mnt/a", snapshot->Find('d')->mountPoint);
  EXPECT_EQ(nullptr, current->Find('d'));
  char buffer[16];
  // The free functions ask the table installed now, not the snapshot, so d: has no mount point
  // here.
  EXPECT_FALSE(GetDriveMountPoint("d:\\", buffer, sizeof buffer));
  ASSERT_TRUE(GetDriveMountPoint("C:\\", buffer, sizeof buffer));
  EXPECT_STREQ("/", buffer);
}

}  // namespace

namespace {

TEST(DrivePathOfRealDirectoryTest, TheMountHoldingADirectoryMostCloselyGivesItsLetter) {
  std::string pattern = (std::filesystem::temp_directory_path() / "drive-path-XXXXXX").string();
  // The call replaces the XXXXXX in the string itself, which is why it gets the writable buffer
  // and the root is taken from the string only afterwards.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path root = pattern;
  std::filesystem::create_directories(root / "Outer/Mounted/Deep Dir");
  const std::string outer = (root / "Outer").string();
  const std::string mounted = (root / "Outer/Mounted").string();
  // The mounts are invented but their directories are real: a directory that does not exist is
  // refused. The outer one comes first and is c:, the one inside it d:.
  const DriveTable table = DriveTable::FromMounts(
      {{outer, "ext4", "", false}, {mounted, "tmpfs", "", false}}, outer);
  struct Case {
    std::string directory;
    bool found;
    const char* drivePath;
  } cases[] = {
      {outer, true, "c:\\"},
      {outer + "/Mounted", true, "d:\\"},
      {outer + "/Mounted/Deep Dir", true, "d:\\deep dir\\"},
      {outer + "/Mounted/../Mounted/Deep Dir/", true, "d:\\deep dir\\"},
      {outer + "/missing", false, ""},
  };
  for (const Case& c : cases) {
    // The starting text shows that a found path was really written. After a refusal the string is
    // not looked at.
    std::string drivePath = "unchanged";
    EXPECT_EQ(DrivePathOfRealDirectory(table, c.directory, &drivePath), c.found) << c.directory;
    if (c.found) {
      EXPECT_EQ(drivePath, c.drivePath) << c.directory;
    }
  }
  std::filesystem::remove_all(root);
}

}  // namespace
