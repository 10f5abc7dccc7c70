#include "engine/ReadDirectory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/FileTable.h"
#include "platform/files/PathWalk.h"
#include "engine/SortFileTable.h"
#include "platform/files/FindFile.h"
#include "tests/engine/EngineFixture.h"
#include "tests/support/Unprivileged.h"

namespace {

class ReadDirectoryTest : public EngineFixture {
 protected:
  FileTable& Table() { return *process.fileTable; }

  std::vector<std::string> Names(const DirectoryScan& scan) {
    std::vector<std::string> names;
    // Stops at entryCount because the table keeps the records of a larger earlier scan: after
    // three files and then two, slot 2 still has a record that is not part of the result.
    for (unsigned k = 0; k < scan.entryCount; ++k) names.emplace_back(Table().slots[k]->name);
    // The file system decides the order of a listing, so the names are sorted before they are
    // compared with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }

  // Makes count empty files in a fresh directory, quickly.
  void MakeFiles(const std::string& directory, unsigned count) {
    MakeDirectory(directory);
    const std::string base = (root.Path() / directory).string() + "/";
    for (unsigned k = 0; k < count; ++k) {
      // O_EXCL makes a name that already exists an error, so a finished loop means exactly count
      // new files.
      const int fd = open((base + "f" + std::to_string(k)).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
      ASSERT_GE(fd, 0);
      close(fd);
    }
  }
};

TEST_F(ReadDirectoryTest, TakesPlainFilesWithLowerCasedNamesTimesAndSizes) {
  Write("d/Readme.TXT", "12345");
  Write("d/plain", "");
  SetTime("d/Readme.TXT", 946684800 + 3 * 3600 + 4 * 60 + 6);  // 2000-01-01 03:04:06
  const DirectoryScan scan = ReadDirectoryOf(DrivePath("d").c_str());
  ASSERT_EQ(scan.entryCount, 2u);
  SortFileTable(Table(), scan.entryCount);
  // "plain" sorts before "readme.txt", which puts the readme in slot 1 whatever order the
  // directory gave.
  const FileRecord& readme = *Table().slots[1];
  EXPECT_STREQ(readme.name, "readme.txt");
  EXPECT_STREQ(readme.listedName, "Readme.TXT");
  EXPECT_EQ(readme.size, 5u);
  // The packed date is years since 1980 times 512, plus month times 32, plus day: 20 * 512 + 32 +
  // 1 = 10273.
  EXPECT_EQ(readme.date, 20u * 512u + 32u + 1u);
  // The packed time counts seconds in twos, so the 6 seconds set above are stored as 3; an odd
  // second would not survive.
  EXPECT_EQ(readme.time, 3u * 2048u + 4u * 32u + 3u);
  EXPECT_STREQ(Table().slots[0]->name, "plain");
  EXPECT_EQ(scan.checkFileTaken, 0);
  EXPECT_EQ(scan.tempFileTaken, 0);
  EXPECT_TRUE(AllEntries().empty());
}

// Files whose names differ only in case are told, none of them is read, and one slot of their
// shared name stands for the stored record to keep; a name with three spellings is one slot too.
TEST_F(ReadDirectoryTest, CaseTwinsAreToldAndLeaveOneSlotThatKeepsTheStoredRecord) {
  Write("d/Twin.txt", "1");
  Write("d/twin.txt", "22");
  Write("d/a", "a");
  Write("d/TRIPLE", "x");
  Write("d/Triple", "y");
  Write("d/triple", "z");
  const DirectoryScan scan = ReadDirectoryOf(DrivePath("d").c_str());
  EXPECT_FALSE(scan.unreadable);
  ASSERT_EQ(scan.entryCount, 3u);
  SortFileTable(Table(), scan.entryCount);
  const struct {
    const char* name;
    bool kept;
  } expected[] = {{"a", false}, {"triple", true}, {"twin.txt", true}};
  for (unsigned k = 0; k < scan.entryCount; ++k) {
    const FileRecord& slot = *Table().slots[k];
    EXPECT_STREQ(slot.name, expected[k].name);
    EXPECT_EQ(slot.keptAsStored, expected[k].kept) << slot.name;
    if (expected[k].kept) {
      EXPECT_STREQ(slot.listedName, "") << "a twin would be read under its listed name";
      EXPECT_EQ(slot.size, 0u);
    }
  }
  std::vector<std::string> told = AllEntries();
  std::sort(told.begin(), told.end());
  std::vector<std::string> expectedErrors;
  for (const char* name : {"TRIPLE", "Triple", "Twin.txt", "triple", "twin.txt"}) {
    expectedErrors.push_back("4:File name can't be stored - " + DrivePath("d") + name);  // 4: the Errors list
  }
  EXPECT_EQ(told, expectedErrors);
}

TEST_F(ReadDirectoryTest, LeavesOutHiddenEntriesDirectoriesAndSpecialFiles) {
  Write("d/seen.txt", "x");
  Write("d/.hidden", "x");
  Write("d/.config/inner.txt", "x");
  Write("d/sub/inner.txt", "x");
  Write("other/target.txt", "x");
  std::filesystem::create_symlink(root.Path() / "other/target.txt", root.Path() / "d/link.txt");
  std::filesystem::create_directory_symlink(root.Path() / "other", root.Path() / "d/linkdir");
  std::filesystem::create_symlink(root.Path() / "nowhere", root.Path() / "d/dangling");
  // Opening a pipe for reading normally blocks until a writer appears, so a listing that opened
  // its entries would hang here.
  ASSERT_EQ(mkfifo((root.Path() / "d/pipe").c_str(), 0644), 0);

  const DirectoryScan scan = ReadDirectoryOf(DrivePath("d").c_str());
  // A link counts as what it points to: link.txt reaches a plain file and stays, while linkdir
  // reaches a directory and dangling reaches nothing.
  EXPECT_EQ(Names(scan), (std::vector<std::string>{"link.txt", "seen.txt"}));
  EXPECT_TRUE(AllEntries().empty());
}

TEST_F(ReadDirectoryTest, MissingOrEmptyDirectoryGivesNoEntriesAndNoMessage) {
  MakeDirectory("empty");
  EXPECT_EQ(ReadDirectoryOf(DrivePath("empty").c_str()).entryCount, 0u);
  EXPECT_EQ(ReadDirectoryOf(DrivePath("missing").c_str()).entryCount, 0u);
  EXPECT_TRUE(AllEntries().empty());
}

TEST_F(ReadDirectoryTest, ADirectoryThatCannotBeReadIsReportedAndMarked) {
  namespace fs = std::filesystem;
  // Others need read and search rights on the root, or the unprivileged part below could not reach
  // the subdirectories at all.
  fs::permissions(root.Path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  Write("closed/a.txt", "x");
  Write("listonly/a.txt", "x");
  Write("open/a.txt", "x");
  fs::permissions(root.Path() / "closed", fs::perms::none);
  // Read permission without search permission lets the names be listed but not the files be
  // examined, a different failure from "closed", which cannot even be opened.
  fs::permissions(root.Path() / "listonly", fs::perms::owner_read | fs::perms::others_read);
  // Permission bits do not stop a superuser, so the scans run with reduced rights. This comes
  // after the files and modes are set up, which needs the fuller rights.
  Unprivileged unprivileged;
  ASSERT_TRUE(unprivileged.Holds());
  for (const char* name : {"closed", "listonly"}) {
    const DirectoryScan scan = ReadDirectoryOf(DrivePath(name).c_str());
    EXPECT_TRUE(scan.unreadable) << name;
    EXPECT_EQ(scan.entryCount, 0u) << name;
  }
  EXPECT_FALSE(ReadDirectoryOf(DrivePath("open").c_str()).unreadable);
  // A missing directory is not marked unreadable, so a caller can tell "nothing there" from "could
  // not look".
  EXPECT_FALSE(ReadDirectoryOf(DrivePath("missing").c_str()).unreadable);
  EXPECT_EQ(AllEntries(), (std::vector<std::string>{"4:Can't read directory - c:\\closed\\",
                                                    "4:Can't read directory - c:\\listonly\\"}));
}

TEST_F(ReadDirectoryTest, NotesTheEngineFilesOfEachMode) {
  Write("work/KORVELIN.CHK", "x");
  Write("work/korvelin.tmp", "x");
  Write("d/korvelin.chk", "x");
  Write("d/KORVELIN.TMP", "x");

  UseStore(EveryPath);
  DirectoryScan scan = ReadDirectoryOf(DrivePath("work").c_str());
  EXPECT_EQ(scan.checkFileTaken, 1);
  EXPECT_EQ(scan.tempFileTaken, 0);
  EXPECT_EQ(scan.temporaryName, nullptr);
  EXPECT_EQ(scan.entryCount, 2u);

  UseStore(OneFile);
  scan = ReadDirectoryOf(DrivePath("work").c_str());
  EXPECT_EQ(scan.checkFileTaken, 0);
  EXPECT_EQ(scan.tempFileTaken, 1);
  // The store's own name for it, which the comparison leaves out.
  EXPECT_STREQ(scan.temporaryName, "korvelin.tmp");
  // Only the working directory holds the temporary combined file.
  scan = ReadDirectoryOf(DrivePath("d").c_str());
  EXPECT_EQ(scan.checkFileTaken, 0);
  EXPECT_EQ(scan.tempFileTaken, 0);
  EXPECT_EQ(scan.temporaryName, nullptr);
  EXPECT_EQ(scan.entryCount, 2u);
}

TEST_F(ReadDirectoryTest, ADirectoryOfAnySizeIsReadWholeWithoutMessage) {
  // More than the ten thousand files the table once held, and grown again by a later directory.
  for (unsigned count : {10000u, 10001u, 25000u}) {
    const std::string name = "d" + std::to_string(count);
    MakeFiles(name, count);
    const DirectoryScan scan = ReadDirectoryOf(DrivePath(name).c_str());
    EXPECT_EQ(scan.entryCount, count);
    EXPECT_FALSE(scan.unreadable);
    // At least, not exactly: allocated records stay for later scans, so the count may exceed what
    // this directory needs.
    EXPECT_GE(Table().allocatedCount, count);
    // Every file once, and sorted in name order.
    SortFileTable(Table(), scan.entryCount);
    std::vector<std::string> names;
    for (unsigned k = 0; k < scan.entryCount; ++k) names.emplace_back(Table().slots[k]->name);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    // std::unique compares neighbours only, so it finds each duplicate just because the names are
    // sorted.
    EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
    EXPECT_EQ(names.size(), count);
  }
  EXPECT_TRUE(AllEntries().empty());
}

TEST_F(ReadDirectoryTest, RecordsAreAllocatedOnDemandAndReused) {
  Write("three/a", "");
  Write("three/b", "");
  Write("three/c", "");
  Write("two/a", "");
  Write("two/b", "");
  ReadDirectoryOf(DrivePath("three").c_str());
  EXPECT_EQ(Table().allocatedCount, 3u);
  // Seeing the same pointer after the second scan shows that slot 0's record was filled again, not
  // replaced by a new one.
  const FileRecord* first = Table().slots[0];
  EXPECT_EQ(ReadDirectoryOf(DrivePath("two").c_str()).entryCount, 2u);
  EXPECT_EQ(Table().allocatedCount, 3u);
  EXPECT_EQ(Table().slots[0], first);
}

FileRecord* FailingAllocator() { return nullptr; }

TEST_F(ReadDirectoryTest, AFailedAllocationStopsTheListing) {
  Write("first/a", "");
  Write("d/a", "");
  Write("d/b", "");
  // Leaves one allocated record in the table. The next scan reuses it for its first file and needs
  // the allocator for the second, hence the expected count of 1.
  ReadDirectoryOf(DrivePath("first").c_str());
  SetRecordAllocator(FailingAllocator);
  const DirectoryScan scan = ReadDirectoryOf(DrivePath("d").c_str());
  SetRecordAllocator(nullptr);
  EXPECT_EQ(scan.entryCount, 1u);
  EXPECT_EQ(AllEntries(), (std::vector<std::string>{"4:Out of memory reading directory - c:\\d\\"}));
  // What was read is not the whole directory: its stored data is to be kept, not compared.
  EXPECT_TRUE(scan.unreadable);
}

TEST_F(ReadDirectoryTest, ADirectoryWhoseListingWouldPassItsBudgetKeepsItsStoredData) {
  // Another user can make a directory of millions of entries: its listing stops at the budget,
  // and the directory is one that cannot be read whole.
  for (int k = 0; k < 2000; ++k) Write("d/f" + std::to_string(k), "");
  ReachedDirectory reached;
  reached.directory = OpenDriveDirectory(DrivePath("d"), &reached.failure, &reached.realPath);
  ASSERT_TRUE(reached.directory);
  for (const size_t budget : {size_t{64} << 10, size_t{0}}) {
    SCOPED_TRACE(budget);
    reporter.entries.clear();
    const DirectoryListing listed = ListReachedDirectory(reached, ListingBounds{budget, nullptr});
    const DirectoryScan scan = ReadDirectory(reporter, Table(), DrivePath("d").c_str(), StoreNames(), reached, listed);
    if (budget != 0) {
      EXPECT_TRUE(listed.overBudget);
      EXPECT_TRUE(listed.entries.empty());
      EXPECT_TRUE(scan.unreadable);
      EXPECT_EQ(scan.entryCount, 0u);
      EXPECT_EQ(AllEntries(), (std::vector<std::string>{"4:Out of memory reading directory - c:\\d\\"}));
    } else {
      EXPECT_FALSE(scan.unreadable);
      EXPECT_EQ(scan.entryCount, 2000u);
      EXPECT_TRUE(AllEntries().empty());
    }
  }
}

TEST_F(ReadDirectoryTest, ALinkToAKernelFileIsNoFileToCheck) {
  // /etc/mtab is such a link: what it shows is never the same twice, so it is not taken, as a
  // link to a pipe is not, and nothing is told.
  Write("d/plain", "x");
  std::filesystem::create_symlink("/proc/self/mounts", root.Path() / "d/mtab");
  std::filesystem::create_symlink("/proc/self/pagemap", root.Path() / "d/pagemap");
  const DirectoryScan scan = ReadDirectoryOf(DrivePath("d").c_str());
  EXPECT_EQ(Names(scan), (std::vector<std::string>{"plain"}));
  EXPECT_TRUE(AllEntries().empty());
}

TEST_F(ReadDirectoryTest, NamesWithLineEndsAreSkippedAndReported) {
  Write("d/ok.txt", "x");
  Write("d/Two\nLines\r.txt", "x");
  Write("d/tab\tname", "x");
  const DirectoryScan scan = ReadDirectoryOf(DrivePath("d").c_str());
  // A tab in a name is accepted: the name is the last field of a stored line, so a tab cannot be
  // mistaken for a separator, whereas a line end would cut the record in two.
  EXPECT_EQ(Names(scan), (std::vector<std::string>{"ok.txt", "tab\tname"}));
  // The message shows the lower-cased name with each line end as "?", so it stays on one line
  // itself.
  EXPECT_EQ(AllEntries(), (std::vector<std::string>{"4:File name can't be stored - c:\\d\\two?lines?.txt"}));
}

// Only the program's own names are its own files: a file of the user's that a temporary of the
// program might once have been called is an ordinary file in both modes, taken and kept.
TEST_F(ReadDirectoryTest, AFileNamedLikeATemporaryIsAnOrdinaryFile) {
  Write("d/a.txt", "x");
  const struct {
    StorageModeValue mode;
    const char* spelling;
  } cases[] = {{EveryPath, "d/KORVELIN.CHK.TMP"}, {EveryPath, "d/korvelin.chk.tmp"},
               {OneFile, "d/KORVELIN.CHK.TMP"}, {OneFile, "d/Korvelin.Chk.Tmp"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spelling);
    Write(c.spelling, "the user's");
    UseStore(c.mode);
    const DirectoryScan scan = ReadDirectoryOf(DrivePath("d").c_str());
    EXPECT_EQ(Names(scan), (std::vector<std::string>{"a.txt", "korvelin.chk.tmp"}));
    EXPECT_EQ(Read(c.spelling), "the user's");
    std::filesystem::remove(root.Path() / c.spelling);
  }
  EXPECT_TRUE(AllEntries().empty());
}

// A check file's temporary that a killed every-path run left under a fresh name goes when an
// every-path run lists its directory again; one another run still holds, and every one in a
// one-file run, stays (hidden, it is never taken either way).
TEST_F(ReadDirectoryTest, AnEveryPathListingRemovesOnlyLeftoverTemporariesNoRunHolds) {
  Write("d/a.txt", "x");
  const std::string left = "d/.KORVELIN.CHK.0123456789abcdef";
  const std::string held = "d/.KORVELIN.CHK.fedcba9876543210";
  const struct {
    StorageModeValue mode;
    bool leftRemoved;
  } cases[] = {{OneFile, false}, {EveryPath, true}};
  for (const auto& c : cases) {
    Write(left, "korvelin1.5\r\n\t0\r\n");
    Write(held, "korvelin1.5\r\n\t0\r\n");
    const int holder = open((root.Path() / held).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    UseStore(c.mode);
    const DirectoryScan scan = ReadDirectoryOf(DrivePath("d").c_str());
    EXPECT_EQ(Names(scan), (std::vector<std::string>{"a.txt"}));
    EXPECT_EQ(Exists(left), !c.leftRemoved) << c.mode;
    EXPECT_TRUE(Exists(held)) << c.mode;
    close(holder);
  }
  EXPECT_TRUE(AllEntries().empty());
}

}  // namespace
