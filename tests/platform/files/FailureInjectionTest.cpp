/*
 * Makes chosen I/O calls fail through the KORVELIN_FAIL_IO variable and checks what file
 * replacement leaves on disk when that happens. A setting names an operation, its ordinal and an
 * error; the tests then do real file work on a temporary drive and look at both the reported
 * failure and the directory's contents. Ordinals start afresh at each Inject, so preparation that
 * has to succeed is done before it.
 */
#include "platform/files/FailureInjection.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/files/AtomicReplace.h"
#include "platform/files/FileOperations.h"
#include "platform/files/TextFile.h"
#include "platform/system/TestHooks.h"
#include "tests/platform/files/TemporaryDrive.h"
#include "tests/support/FileShortcuts.h"

namespace {

class FailureInjectionTest : public TemporaryDriveTest {
 protected:
  void SetUp() override {
    TemporaryDriveTest::SetUp();
    // Skips the test body, but TearDown still runs, so the base set-up has to come first.
    if (!kTestHooksBuilt) GTEST_SKIP() << "this build has no test hooks";
  }
  void TearDown() override {
    // Cleared before the base clean-up, so that neither it nor a later test in this process meets
    // an injected failure.
    Inject(nullptr);
    TemporaryDriveTest::TearDown();
  }

  static void Inject(const char* setting) {
    if (setting != nullptr) {
      setenv("KORVELIN_FAIL_IO", setting, 1);
    } else {
      unsetenv("KORVELIN_FAIL_IO");
    }
    ReloadFailureInjection();
  }

  // How many entries the directory relative holds, hidden ones too.
  size_t EntryCount(const std::string& relative) const {
    size_t count = 0;
    // The iterator leaves out "." and "..", so a directory with one file counts 1, and 2 with a
    // leftover temporary.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(Real(relative))) ++count;
    return count;
  }

  // Writes three files one after another; answers where the first failure came, or "".
  static std::string WriteThree() {
    for (int k = 0; k < 3; ++k) {
      TextFile file;
      const std::string path = "c:\\file" + std::to_string(k) + ".txt";
      const std::string which = " of file " + std::to_string(k);
      if (!file.Open(path.c_str(), TextMode::Write)) return "open" + which;
      // The result is not looked at here: a failed write comes out in Sync, which is why
      // "write:1:EIO" gives "sync of file 0".
      file.Write("text\n");
      // errno has to be read straight after the failed Sync, before another call can change it.
      if (!file.Sync()) return std::string(errno == ENOSPC ? "full " : "") + "sync" + which;
      if (!file.Close()) return "close" + which;
    }
    return "";
  }
};

// Ordinals count from 1 but files from 0, so "create:2" hits file 1. The last five settings match
// no call: there is no fourth write and no rename, and an unknown operation, ordinal 0 or an
// incomplete setting is ignored.
TEST_F(FailureInjectionTest, OnlyTheNamedCallOfTheNamedOperationFails) {
  struct Case {
    const char* setting;
    const char* failure;
  };
  // Each file takes one create, one write (when it is synced), one sync and one close.
  const Case cases[] = {
      {nullptr, ""},
      {"create:2:EIO", "open of file 1"},
      {"write:1:EIO", "sync of file 0"},
      {"write:3:ENOSPC", "full sync of file 2"},
      {"sync:2:EIO", "sync of file 1"},
      {"close:3:EIO", "close of file 2"},
      {"write:4:EIO", ""},
      {"rename:1:EIO", ""},
      {"unknown:1:EIO", ""},
      {"write:0:EIO", ""},
      {"write", ""},
  };
  for (const Case& c : cases) {
    Inject(c.setting);
    EXPECT_EQ(WriteThree(), c.failure) << (c.setting ? c.setting : "(none)");
  }
}

TEST_F(FailureInjectionTest, ReadingIsNeverCounted) {
  WriteBytes("read.txt", "line\n");
  Inject("close:1:EIO");
  TextFile file;
  ASSERT_TRUE(file.Open("c:\\read.txt", TextMode::Read));
  EXPECT_TRUE(file.Close());
  // The close of the file opened for reading did not use up ordinal 1, so the first written file
  // still meets it.
  EXPECT_EQ(WriteThree(), "close of file 0");
}

TEST_F(FailureInjectionTest, AFailedRenameOfAReplacementKeepsTheOldFile) {
  WriteBytes("target.txt", "old");
  Inject("rename:1:EIO");
  ReplacementFile replacement;
  ASSERT_TRUE(replacement.Begin("c:\\target.txt"));
  replacement.File().Write("new\n");
  EXPECT_FALSE(replacement.Commit());
  EXPECT_EQ(ReadBytes("target.txt"), "old");
  EXPECT_EQ(EntryCount(""), 1u);  // no temporary left
  // The next rename is a call of its own and succeeds.
  EXPECT_TRUE(RenameFile("c:\\target.txt", "c:\\renamed.txt"));
  EXPECT_EQ(ReadBytes("renamed.txt"), "old");
}

// Three directories each get a new version of their file through one batch.
class ReplacementBatchTest : public FailureInjectionTest {
 protected:
  // Called before Inject, so that the creates and writes made here are not counted against the
  // setting under test.
  void PrepareThree(ReplacementBatch& batch) {
    for (int k = 0; k < 3; ++k) {
      const std::string directory = "dir" + std::to_string(k);
      WriteBytes(directory + "/KORVELIN.CHK", "old\r\n");
      ReplacementFile file;
      const std::string target = "c:\\" + directory + "\\KORVELIN.CHK";
      ASSERT_TRUE(file.Begin(target.c_str()));
      file.File().Write("new\n");
      PreparedReplacement prepared;
      ASSERT_TRUE(file.Prepare(&prepared));
      EXPECT_FALSE(file.Active());
      batch.Add(std::move(prepared));
    }
  }
  // Gives one letter per directory, "N" only for exactly the new text with its line end turned
  // into CR LF, and adds "t" if a temporary lies beside it. "NON" means that only dir1 kept its
  // old file.
  std::string Versions() {
    std::string versions;
    for (int k = 0; k < 3; ++k) {
      const std::string directory = "dir" + std::to_string(k);
      versions += ReadBytes(directory + "/KORVELIN.CHK") == "new\r\n" ? "N" : "O";
      versions += EntryCount(directory) > 1 ? "t" : "";
    }
    return versions;
  }
};

TEST_F(ReplacementBatchTest, NothingIsInPlaceBeforeTheCommitAndEverythingAfterIt) {
  ReplacementBatch batch;
  PrepareThree(batch);
  EXPECT_EQ(batch.Size(), 3u);
  EXPECT_EQ(Versions(), "OOO");  // the new versions have no name yet
  // CommitAll returns the positions, in order of Add, of the replacements that failed.
  EXPECT_TRUE(batch.CommitAll().empty());
  EXPECT_EQ(batch.Size(), 0u);
  EXPECT_EQ(Versions(), "NNN");
}

TEST_F(ReplacementBatchTest, AFailedSyncPutsNothingInPlaceAndRemovesTheTemporaries) {
  ReplacementBatch batch;
  PrepareThree(batch);
  // The first sync comes before any rename, so its failure stops the whole batch with the old
  // files untouched.
  Inject("sync:1:EIO");
  EXPECT_EQ(batch.CommitAll(), (std::vector<size_t>{0, 1, 2}));
  EXPECT_EQ(Versions(), "OOO");
}

TEST_F(ReplacementBatchTest, AFailedSyncAfterTheRenamesIsAFailureOfEveryReplacement) {
  ReplacementBatch batch;
  PrepareThree(batch);
  // The second sync follows the renames: the new files are visible, yet none is reported as done
  // because their names may not survive a crash.
  Inject("sync:2:EIO");
  EXPECT_EQ(batch.CommitAll(), (std::vector<size_t>{0, 1, 2}));
  EXPECT_EQ(Versions(), "NNN");
}

TEST_F(ReplacementBatchTest, AFailedRenameLosesOnlyThatOneReplacement) {
  ReplacementBatch batch;
  PrepareThree(batch);
  Inject("rename:2:EIO");
  // The second rename belongs to position 1; the third is still carried out.
  EXPECT_EQ(batch.CommitAll(), std::vector<size_t>{1});
  EXPECT_EQ(Versions(), "NON");
}

TEST_F(ReplacementBatchTest, AWriteThatFailedIsNotPrepared) {
  WriteBytes("dir/KORVELIN.CHK", "old\r\n");
  ReplacementFile file;
  ASSERT_TRUE(file.Begin("c:\\dir\\KORVELIN.CHK"));
  Inject("write:1:ENOSPC");
  file.File().Write("new\n");
  PreparedReplacement prepared;
  // Prepare reports the earlier write failure and has already removed the temporary, though file
  // is still in scope.
  EXPECT_FALSE(file.Prepare(&prepared));
  EXPECT_EQ(ReadBytes("dir/KORVELIN.CHK"), "old\r\n");
  EXPECT_EQ(EntryCount("dir"), 1u);
}

}  // namespace
