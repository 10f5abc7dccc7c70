// Parts of a checked tree that a run cannot see - directories it runs short of descriptors for,
// a file system mounted over a directory, a drive that is not mounted, a listed path that is not
// there - keep their stored data: nothing is reported Deleted, no check file goes, no section of
// the combined file is lost, and the next run that sees them again finds them as they were.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/reliability/UnattendedCheck.h"
#include "tests/support/PrivateMountTable.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

// A file of size bytes last written in 2015, so that its time is the same whenever it is made.
void MakeFile(const fs::path& file, size_t size) {
  WriteBytes(file, std::string(size, 'k'));
  const timespec times[2] = {{1420070400, 0}, {1420070400, 0}};
  utimensat(AT_FDCWD, file.c_str(), times, 0);
}

class KeptStoredDataTest : public ::testing::TestWithParam<bool> {
 protected:
  KeptStoredDataTest() : check(directory.Path() / "check", GetParam()) {}

  ProgramOutcome Run(ProgramRun run = {}) {
    check.RemoveReports();
    const ProgramOutcome outcome = check.Run(run);
    EXPECT_TRUE(outcome.exited && ExitStatusFits(outcome, check.Reports(), check.Profile())) << outcome.Describe();
    EXPECT_TRUE(EndsWithStatistics(outcome.OutputLines())) << outcome.Describe();
    return outcome;
  }

  Texts Report(const char* extension) const { return check.Reports().at(extension); }

  // Nothing in any list but the Errors given.
  void ExpectOnly(const Texts& errors) const {
    for (const char* extension : {"NEW", "DEL", "CHG", "BAD"}) EXPECT_EQ(Report(extension), Texts{}) << extension;
    EXPECT_EQ(Report("ERR"), errors);
  }

  // A wrapper that starts the program with at most limit open descriptors.
  std::string WithDescriptorLimit(int limit) const {
    const fs::path wrapper = directory.Path() / ("limit-" + std::to_string(limit));
    WriteBytes(wrapper, "#!/bin/sh\nulimit -n " + std::to_string(limit) + " || exit 99\nexec \"" KORVELIN_EXECUTABLE
                        "\" \"$@\"\n");
    fs::permissions(wrapper, fs::perms::owner_all);
    return wrapper.string();
  }

  // Whether the settings file remembers a drive letter for the real directory point.
  bool RemembersLetterFor(const fs::path& point) const {
    const std::string settings = ReadBytes(check.Work() / "korvelin.ini");
    return settings.find("=" + fs::weakly_canonical(point).string() + "\r\n") != std::string::npos;
  }

  TemporaryDirectory directory;
  UnattendedCheck check;
};

// 200 directories, three levels deep, checked with 16 to 32 descriptors: what the run runs short
// for is told and kept, never taken for gone.
TEST_P(KeptStoredDataTest, FewDescriptorsLoseNoFileAndNoStoredData) {
  const fs::path tree = check.Tree();
  int directories = 0;
  for (int top = 0; top < 10; ++top) {
    const fs::path first = tree / ("d" + std::to_string(top));
    MakeFile(first / "a", 10 + top);
    ++directories;
    for (int sub = 0; sub < 9; ++sub) {
      MakeFile(first / ("s" + std::to_string(sub)) / "b", 20 + sub);
      ++directories;
    }
    for (int deep = 0; deep < 10; ++deep) {
      MakeFile(first / "s0" / ("t" + std::to_string(deep)) / "c", 30 + deep);
      ++directories;
    }
  }
  ASSERT_EQ(directories, 200);
  check.WriteProfile({check.TreePath()}, true);
  Run();
  ASSERT_EQ(Report("ERR"), Texts{});
  const StoredState stored = check.Stored();
  ASSERT_EQ(stored.files.size(), check.OneFile() ? 1u : 200u);

  // The sanitizers' runtime checks take descriptors of their own (a pipe to probe memory), so
  // under them the fewest limits say nothing about the program.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  constexpr int kFewestDescriptors = 24;
#else
  constexpr int kFewestDescriptors = 16;
#endif
  for (int limit : {16, 20, 24, 32}) {
    if (limit < kFewestDescriptors) continue;
    SCOPED_TRACE("descriptors: " + std::to_string(limit));
    ProgramRun run;
    run.executable = WithDescriptorLimit(limit);
    const ProgramOutcome outcome = Run(run);
    ASSERT_NE(outcome.exitCode, 99) << "no descriptor limit here";
    EXPECT_EQ(Report("DEL"), Texts{}) << "a live file or directory was taken for gone";
    for (const char* extension : {"NEW", "CHG", "BAD"}) EXPECT_EQ(Report(extension), Texts{}) << extension;
    for (const std::string& error : Report("ERR")) {
      const bool toldAndKept = error.starts_with("Can't read directory - ") || error.starts_with("Can't read file - ") ||
                               error.starts_with("Can't read KORVELIN.CHK - ");
      EXPECT_TRUE(toldAndKept) << error;
    }
    EXPECT_EQ(check.Stored(), stored) << "stored data was lost";
  }
  // With descriptors enough again, everything is there and correct.
  Run();
  ExpectOnly({});
  EXPECT_EQ(check.Stored(), stored);
  // One file after another, the run itself holds a descriptor for each level of the tree it is
  // in and one for the file it reads: 24 are enough to check everything.
  check.SetReaders(1);
  check.WriteProfile({check.TreePath()}, true);
  for (int limit : {24, 32}) {
    SCOPED_TRACE("one reader, descriptors: " + std::to_string(limit));
    ProgramRun run;
    run.executable = WithDescriptorLimit(limit);
    EXPECT_EQ(Run(run).exitCode, 0);
    ExpectOnly({});
    EXPECT_EQ(check.Stored(), stored);
  }
}

// A path of the path list that is not there is told, and its stored data stays for the day it
// is back: a mistyped or not yet mounted path is not a deleted tree.
TEST_P(KeptStoredDataTest, AListedPathThatIsNotThereIsToldAndKeepsItsData) {
  const fs::path tree = check.Tree();
  MakeFile(tree / "here" / "h", 4);
  MakeFile(tree / "away" / "a", 5);
  MakeFile(tree / "away" / "sub" / "s", 6);
  const std::string path = check.TreePath();
  check.WriteProfile({path + "here\\", path + "away\\"}, true);
  Run();
  const StoredState stored = check.Stored();
  const fs::path aside = directory.Path() / "aside";
  fs::rename(tree / "away", aside);
  const ProgramOutcome outcome = Run();
  EXPECT_EQ(outcome.exitCode, 1);
  ExpectOnly({"Can't read directory - " + path + "away\\"});
  if (check.OneFile()) {
    EXPECT_EQ(check.Stored(), stored);
  }
  // A file in its place is no directory either.
  MakeFile(tree / "away", 3);
  Run();
  ExpectOnly({"Can't read directory - " + path + "away\\"});
  if (check.OneFile()) {
    EXPECT_EQ(check.Stored(), stored);
  }
  fs::remove(tree / "away");
  fs::rename(aside, tree / "away");
  EXPECT_EQ(Run().exitCode, 0);
  ExpectOnly({});
  EXPECT_EQ(check.Stored(), stored);
}

// A tmpfs mounted over a directory below a listed path, then unmounted: while it is there the
// mount point is named and the directory's stored tree kept; afterwards all is found as it was,
// and the mount left no drive letter behind.
TEST_P(KeptStoredDataTest, AFileSystemMountedAndUnmountedBelowAListedPathKeepsTheDataUnderIt) {
  const std::string impossible = PrivateMountTable();
  if (!impossible.empty()) GTEST_SKIP() << impossible;
  const fs::path tree = check.Tree();
  MakeFile(tree / "top", 3);
  MakeFile(tree / "sub" / "a", 4);
  MakeFile(tree / "sub" / "deep" / "b", 5);
  MakeFile(tree / "zz" / "z", 6);
  const std::string path = check.TreePath();
  check.WriteProfile({path}, true);
  Run();
  const StoredState stored = check.Stored();

  ASSERT_TRUE(MountTmpfs(tree / "sub")) << std::strerror(errno);
  MakeFile(tree / "sub" / "on-tmpfs", 7);
  for (int run = 0; run < 2; ++run) {
    EXPECT_EQ(Run().exitCode, 1);
    ExpectOnly({"Mount point not checked - " + path + "sub\\"});  // once, on every run
  }
  EXPECT_FALSE(fs::exists(tree / "sub" / "KORVELIN.CHK")) << "written into the other file system";
  if (check.OneFile()) {
    EXPECT_EQ(check.Stored(), stored);
  }
  EXPECT_TRUE(RemembersLetterFor(tree / "sub"));

  ASSERT_EQ(umount((tree / "sub").c_str()), 0) << std::strerror(errno);
  EXPECT_EQ(Run().exitCode, 0);
  ExpectOnly({});
  EXPECT_EQ(check.Stored(), stored);
  EXPECT_FALSE(RemembersLetterFor(tree / "sub")) << ReadBytes(check.Work() / "korvelin.ini");
}

// A mount point whose drive's root the path list names too is checked there: it is passed over
// without a word below the other listed path.
TEST_P(KeptStoredDataTest, AMountPointWhoseDriveIsListedItselfIsNotNamed) {
  const std::string impossible = PrivateMountTable();
  if (!impossible.empty()) GTEST_SKIP() << impossible;
  const fs::path tree = check.Tree();
  MakeFile(tree / "top", 3);
  fs::create_directories(tree / "sub");
  ASSERT_TRUE(MountTmpfs(tree / "sub")) << std::strerror(errno);
  MakeFile(tree / "sub" / "on-tmpfs", 7);
  const std::string drive = DriveFormOf(tree / "sub");
  ASSERT_EQ(drive.substr(1), ":\\");
  const std::string path = check.TreePath();
  check.WriteProfile({path, drive}, true);
  EXPECT_EQ(Run().exitCode, 0);
  EXPECT_EQ(Report("ERR"), Texts{});
  EXPECT_EQ(Report("NEW"), (Texts{path + "*.*", drive + "*.*"}));
  umount((tree / "sub").c_str());
}

// A drive named through the drive its mount point lies on (c:\...\tree\, not by its own letter)
// and not mounted when the run comes: the directory under its mount point is not the drive, so
// it is told and the drive's data kept until the drive is back.
TEST_P(KeptStoredDataTest, ADriveNotMountedWhenItsPathThroughItsMountPointIsCheckedKeepsItsData) {
  const std::string impossible = PrivateMountTable();
  if (!impossible.empty()) GTEST_SKIP() << impossible;
  // The drive's files live on a tmpfs of their own, bound onto the tree while it is "mounted".
  const fs::path disk = directory.Path() / "disk";
  fs::create_directories(disk);
  ASSERT_TRUE(MountTmpfs(disk)) << std::strerror(errno);
  MakeFile(disk / "file", 4);
  MakeFile(disk / "sub" / "below", 5);
  const fs::path tree = check.Tree();
  fs::create_directories(tree);
  auto bind = [&] { return mount(disk.c_str(), tree.c_str(), nullptr, MS_BIND, nullptr) == 0; };
  ASSERT_TRUE(bind()) << std::strerror(errno);
  const std::string path = check.TreePath();
  ASSERT_EQ(path[0], DriveFormOf(directory.Path())[0]) << "the tree is named through its mount point's drive";
  check.WriteProfile({path}, true);
  Run();
  ASSERT_EQ(Report("ERR"), Texts{});
  const StoredState stored = check.Stored();
  ASSERT_FALSE(stored.files.empty());

  ASSERT_EQ(umount(tree.c_str()), 0) << std::strerror(errno);
  for (int run = 0; run < 2; ++run) {
    EXPECT_EQ(Run().exitCode, 1);
    ExpectOnly({"Can't read directory - " + path});
    EXPECT_TRUE(fs::is_empty(tree)) << "written under the mount point";
    if (check.OneFile()) {
      EXPECT_EQ(check.Stored(), stored);
    }
    EXPECT_TRUE(RemembersLetterFor(tree)) << "the letter a stored path names was forgotten";
  }

  ASSERT_TRUE(bind()) << std::strerror(errno);
  EXPECT_EQ(Run().exitCode, 0);
  ExpectOnly({});
  EXPECT_EQ(check.Stored(), stored);
  umount(tree.c_str());
  umount(disk.c_str());
}

INSTANTIATE_TEST_SUITE_P(StorageModes, KeptStoredDataTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "OneFile" : "EveryPath"; });

}  // namespace
