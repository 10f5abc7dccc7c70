#include "engine/CheckFile.h"


#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "engine/FileTable.h"
#include "engine/ReadDirectory.h"
#include "engine/StoredSlots.h"
#include "platform/files/AtomicReplace.h"
#include "platform/files/FailureInjection.h"
#include "platform/files/PathWalk.h"
#include "platform/system/TestHooks.h"
#include "tests/engine/EngineFixture.h"
#include "tests/support/FileSizeLimit.h"

namespace {

class CheckFileTest : public EngineFixture {
 protected:
  // Writes the new check file of directory d with the given record count and lines.
  bool WriteCheckFile(uint32_t count, const std::string& lines) {
    ReplacementFile file;
    if (!BeginCheckFile(reporter, file, "c:\\d\\")) return false;
    WriteCheckFileHead(file.File(), count);
    // The lines are passed with \n and reach the disk with \r\n, so the content a test expects
    // differs from what it hands in.
    file.File().Write(lines.c_str());
    return CommitCheckFile(reporter, file, "c:\\d\\", nullptr, nullptr);
  }
};

// The form and count are compared for accepted heads alone; in the refused cases they are fillers.
struct HeadCase {
  const char* content;
  bool accepted;
  RecordForm form;
  uint32_t count;
};

TEST_F(CheckFileTest, ReadsTheHeadOfBothForms) {
  // The first line must match exactly, line end included: other case, a trailing space or a
  // missing line end refuses the file. The count is lenient: blanks before it are skipped, reading
  // stops at the first non-digit ("12 extra" gives 12), and a missing or wordy count gives 0.
  // 4294967297 is 2^32 + 1, so it wraps to 1 in 32 bits.
  const HeadCase cases[] = {
      {"korvelin1.5\r\n\t3\r\n", true, CurrentForm, 3},
      {"korvelin.chk\r\n2\r\n", true, LegacyForm, 2},
      {"korvelin1.5\r\n \t 12 extra\r\n", true, CurrentForm, 12},
      {"korvelin1.5\r\n", true, CurrentForm, 0},
      {"korvelin1.5\r\nnone\r\n", true, CurrentForm, 0},
      {"korvelin1.5\r\n\t4294967297\r\n", true, CurrentForm, 1},
      {"KORVELIN1.5\r\n\t3\r\n", false, CurrentForm, 0},
      {"korvelin1.5 \r\n\t3\r\n", false, CurrentForm, 0},
      {"korvelin1.5", false, CurrentForm, 0},
      {"korvelin1.5xxxxxxxxxxxxxxxxxxxx\r\n\t3\r\n", false, CurrentForm, 0},
      {"", false, CurrentForm, 0},
  };
  for (const HeadCase& c : cases) {
    Write("d/KORVELIN.CHK", c.content);
    // A new head for each case, so that no open file or count is carried over from the one before.
    CheckFileHead head;
    EXPECT_EQ(ReadCheckFileHead(reporter, "c:\\d\\", head), c.accepted) << c.content;
    if (c.accepted) {
      EXPECT_EQ(head.form, c.form) << c.content;
      EXPECT_EQ(head.count, c.count) << c.content;
    }
  }
  // Five of the eleven cases are refused, and each refusal adds one entry; the accepted heads add
  // none.
  EXPECT_EQ(Entries(ResultErrors), std::vector<std::string>(5, "KORVELIN.CHK incorrect - c:\\d\\"));
}

TEST_F(CheckFileTest, TheFirstRecordFollowsTheHead) {
  // The first field is the size, 5, and the last is the name, which keeps its space; the double
  // tab before it encloses an empty field.
  Write("d/korvelin.chk", "korvelin1.5\r\n\t1\r\n5\t1/1/00\t12:00:00 AM\t9\t\ta b\r\n");
  CheckFileHead head;
  ASSERT_TRUE(ReadCheckFileHead(reporter, "c:\\d\\", head));
  StoredRecord record;
  EXPECT_EQ(ReadStoredRecord(head.file, head.form, &record), StoredLine::Good);
  EXPECT_STREQ(record.name, "a b");
  EXPECT_EQ(record.size, 5u);
  // Reading the head leaves the file just after the count line, so the first call got the record.
  // Now the file is at its end, which is told as Missing and not as a bad line.
  EXPECT_EQ(ReadStoredRecord(head.file, head.form, &record), StoredLine::Missing);
}

// The check file the listing showed is opened by that name and identity; one put in its place
// since is looked for and read as any check file is, and a pipe put there is never read.
TEST_F(CheckFileTest, TheListedCheckFileIsOpenedAsListedAndAReplacementAsAnyOther) {
  struct Case {
    const char* what;
    const char* replacement;  // written over the listed one after the listing; null: none
    bool pipe;                // the listed one replaced by a pipe
    bool accepted;
    uint32_t count;
  };
  const Case cases[] = {
      {"as listed", nullptr, false, true, 3},
      {"replaced since", "korvelin1.5\r\n\t7\r\n", false, true, 7},
      {"a pipe since", nullptr, true, false, 0},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(root.Path() / "d");
    Write("d/KORVELIN.CHK", "korvelin1.5\r\n\t3\r\n");
    struct stat status {};
    ASSERT_EQ(lstat((root.Path() / "d/KORVELIN.CHK").c_str(), &status), 0);
    const FileIdentity listed{static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
    const Directory directory = OpenDriveDirectory("c:\\d\\");
    ASSERT_TRUE(directory) << c.what;
    if (c.replacement != nullptr) {
      Write("d/new.chk", c.replacement);
      std::filesystem::rename(root.Path() / "d/new.chk", root.Path() / "d/KORVELIN.CHK");
    }
    if (c.pipe) {
      std::filesystem::remove(root.Path() / "d/KORVELIN.CHK");
      ASSERT_EQ(mkfifo((root.Path() / "d/KORVELIN.CHK").c_str(), 0644), 0);
    }
    CheckFileHead head;
    EXPECT_EQ(ReadListedCheckFileHead(reporter, "c:\\d\\", directory, "KORVELIN.CHK", listed, head), c.accepted)
        << c.what;
    if (c.accepted) {
      EXPECT_EQ(head.count, c.count) << c.what;
    }
  }
  EXPECT_EQ(Entries(ResultErrors), std::vector<std::string>{"Can't read KORVELIN.CHK - c:\\d\\"});
}

TEST_F(CheckFileTest, AMissingCheckFileIsReported) {
  // The directory exists, so the failure comes from the absent file alone.
  MakeDirectory("d");
  CheckFileHead head;
  EXPECT_FALSE(ReadCheckFileHead(reporter, "c:\\d\\", head));
  EXPECT_EQ(AllEntries(), (std::vector<std::string>{"4:Can't read KORVELIN.CHK - c:\\d\\"}));
}

TEST_F(CheckFileTest, BadLinesAreNumberedFromThree) {
  ReportBadLine(reporter, 0, "c:\\d\\");
  ReportBadLine(reporter, 41, "c:\\d\\");
  EXPECT_EQ(Entries(ResultErrors), (std::vector<std::string>{"KORVELIN bad line 3 path c:\\d\\",
                                                             "KORVELIN bad line 44 path c:\\d\\"}));
}

TEST_F(CheckFileTest, WritesTheNewCheckFileInPlaceOfTheOld) {
  Write("d/korvelin.chk", "old");
  ASSERT_TRUE(WriteCheckFile(1, "1\t1/1/00\t12:00:00 AM\t1\t\tx\n"));
  // The existing file is replaced under its own spelling; no second check file appears.
  EXPECT_EQ(Read("d/korvelin.chk"), "korvelin1.5\r\n\t1\r\n1\t1/1/00\t12:00:00 AM\t1\t\tx\r\n");
  EXPECT_FALSE(Exists("d/KORVELIN.CHK"));
  EXPECT_EQ(HiddenNames("d"), std::vector<std::string>{});  // no temporary left
  EXPECT_TRUE(AllEntries().empty());
}

TEST_F(CheckFileTest, APlantedSymbolicLinkIsReplacedNotFollowed) {
  Write("elsewhere/precious", "keep me");
  MakeDirectory("d");
  // Opening this name for writing would follow the link and overwrite the precious file; replacing
  // the directory entry removes just the link.
  std::filesystem::create_symlink(root.Path() / "elsewhere/precious", root.Path() / "d/KORVELIN.CHK");
  ASSERT_TRUE(WriteCheckFile(0, ""));
  EXPECT_EQ(Read("elsewhere/precious"), "keep me");
  EXPECT_FALSE(std::filesystem::is_symlink(root.Path() / "d/KORVELIN.CHK"));
  EXPECT_EQ(Read("d/KORVELIN.CHK"), "korvelin1.5\r\n\t0\r\n");
}

TEST_F(CheckFileTest, ATemporaryThatCannotBeCreatedLeavesTheOldFile) {
  if (!kTestHooksBuilt) GTEST_SKIP() << "this build has no test hooks";
  Write("d/KORVELIN.CHK", "old content");
  // A full disk: no file can be made there, with a name or without.
  setenv("KORVELIN_FAIL_IO", "create:1:ENOSPC", 1);
  ReloadFailureInjection();
  const bool written = WriteCheckFile(0, "");
  unsetenv("KORVELIN_FAIL_IO");
  ReloadFailureInjection();
  EXPECT_FALSE(written);
  EXPECT_EQ(Read("d/KORVELIN.CHK"), "old content");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root.Path() / "d"), std::filesystem::directory_iterator()), 1);
  EXPECT_EQ(AllEntries(), (std::vector<std::string>{"4:Can't write to KORVELIN.CHK - c:\\d\\"}));
}

TEST_F(CheckFileTest, AWriteThatFailsPartWayLeavesTheOldFile) {
  Write("d/KORVELIN.CHK", "old content");
  // The file size limit makes writes past 1000 bytes fail, as a full disk would.
  bool written = true;
  {
    const FileSizeLimit limit(1000);
    ASSERT_TRUE(limit.Active());
    written = WriteCheckFile(1, std::string(5000, 'x') + "\n");
  }

  EXPECT_FALSE(written);
  EXPECT_EQ(Read("d/KORVELIN.CHK"), "old content");
  EXPECT_EQ(HiddenNames("d"), std::vector<std::string>{});  // no temporary left
  EXPECT_EQ(AllEntries(), (std::vector<std::string>{"4:Can't write to KORVELIN.CHK - c:\\d\\"}));
}

// A check file made in memory, for the writers of a run, holds the bytes of one written
// directly: head, CR LF line ends, blank names left out, the CRC only where it is valid.
TEST_F(CheckFileTest, TheBytesMadeInMemoryAreTheBytesOfTheWrittenFile) {
  struct Slot {
    std::string name;
    uint32_t size;
    uint32_t checksum;
    uint32_t crc;
    uint8_t crcValid;
  };
  const std::vector<std::vector<Slot>> tables = {
      {},
      {{"a", 1, 97, 0xe8b7be43, 1}},
      {{"digits.txt", 9, 477, 0xcbf43926, 1}, {"", 5, 1, 1, 1}, {"no crc", 0, 0, 7, 0},
       {"spaces  and\ttab", 4294967295u, 4294967295u, 0, 1}, {"", 0, 0, 0, 0}},
      {{std::string(255, 'n'), 12, 34, 56, 1}},
  };
  MakeDirectory("d");
  FileTable* table = AllocateFileTable();
  ASSERT_NE(table, nullptr);
  for (const std::vector<Slot>& slots : tables) {
    while (table->allocatedCount < slots.size()) ASSERT_TRUE(AllocateNextRecord(*table));
    uint32_t count = 0;
    for (size_t k = 0; k < slots.size(); ++k) {
      FileRecord& record = *table->slots[k];
      record.name = slots[k].name;
      record.size = slots[k].size;
      record.checksum = slots[k].checksum;
      record.crc = slots[k].crc;
      record.crcValid = slots[k].crcValid;
      record.date = 0x2821;
      record.time = 0x6c00 + static_cast<uint32_t>(k);
      if (!slots[k].name.empty()) ++count;
    }
    const unsigned entryCount = static_cast<unsigned>(slots.size());
    ReplacementFile file;
    ASSERT_TRUE(BeginCheckFile(reporter, file, "c:\\d\\"));
    ASSERT_TRUE(WriteCheckFileHead(file.File(), count));
    ASSERT_TRUE(WriteStoredSlots(file.File(), *table, entryCount));
    ASSERT_TRUE(CommitCheckFile(reporter, file, "c:\\d\\", nullptr, nullptr));
    EXPECT_EQ(CheckFileBytes(*table, entryCount, count), Read("d/KORVELIN.CHK")) << entryCount << " slots";
  }
  FreeFileTable(table);
  EXPECT_TRUE(AllEntries().empty());
}

// Within a run, check files wait in a batch and are put in place together.
class CheckFileBatchTest : public CheckFileTest {
 protected:
  // Ends the batch while the reporter of the base fixture can still take entries, even when a test
  // stopped early.
  ~CheckFileBatchTest() override { batch.End(reporter); }

  bool WriteCheckFileOf(const char* path) {
    ReplacementFile file;
    if (!BeginCheckFile(reporter, file, path)) return false;
    WriteCheckFileHead(file.File(), 0);
    // The local replacement file goes out of scope on return, so a waiting temporary has to
    // outlive it in the batch. True therefore means accepted, not yet in place.
    return CommitCheckFile(reporter, file, path, &batch, nullptr);
  }

  CheckFileBatch batch;
};

TEST_F(CheckFileBatchTest, WaitingCheckFilesAppearTogetherAndOnlyAfterTheCommit) {
  Write("a/KORVELIN.CHK", "old a");
  Write("b/KORVELIN.CHK", "old b");
  MakeDirectory("c");
  batch.Begin();
  ASSERT_TRUE(WriteCheckFileOf("c:\\a\\"));
  ASSERT_TRUE(WriteCheckFileOf("c:\\b\\"));
  EXPECT_EQ(Read("a/KORVELIN.CHK"), "old a");
  EXPECT_EQ(Read("b/KORVELIN.CHK"), "old b");

  // Another directory does not need them; the same directory again does.
  batch.CommitFor(reporter, "c:\\c\\");
  EXPECT_EQ(Read("a/KORVELIN.CHK"), "old a");
  batch.CommitFor(reporter, "c:\\b\\");
  EXPECT_EQ(Read("a/KORVELIN.CHK"), "korvelin1.5\r\n\t0\r\n");
  EXPECT_EQ(Read("b/KORVELIN.CHK"), "korvelin1.5\r\n\t0\r\n");
  ASSERT_TRUE(WriteCheckFileOf("c:\\c\\"));
  batch.End(reporter);
  EXPECT_EQ(Read("c/KORVELIN.CHK"), "korvelin1.5\r\n\t0\r\n");
  EXPECT_TRUE(AllEntries().empty());

  // Outside a batch the file is in place at once.
  ASSERT_TRUE(WriteCheckFileOf("c:\\a\\"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root.Path() / "a"), std::filesystem::directory_iterator()), 1);
}

// The check file's name taken meanwhile by a directory that cannot be replaced: reported at the
// commit, the directory left as it is and nothing of the new version behind.
TEST_F(CheckFileBatchTest, AWaitingFileThatCannotBePutInPlaceIsReportedAtTheCommit) {
  Write("a/KORVELIN.CHK", "old a");
  batch.Begin();
  ASSERT_TRUE(WriteCheckFileOf("c:\\a\\"));
  std::filesystem::remove(root.Path() / "a/KORVELIN.CHK");
  Write("a/KORVELIN.CHK/inside", "kept");
  batch.Commit(reporter);
  EXPECT_EQ(Read("a/KORVELIN.CHK/inside"), "kept");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root.Path() / "a"), std::filesystem::directory_iterator()), 1);
  EXPECT_EQ(AllEntries(), (std::vector<std::string>{"4:Can't write to KORVELIN.CHK - c:\\a\\"}));
}

}  // namespace
