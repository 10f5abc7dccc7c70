#include "platform/files/AtomicReplace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/platform/files/TemporaryDrive.h"
#include "tests/support/FileSizeLimit.h"

namespace {

class AtomicReplaceTest : public TemporaryDriveTest {
 protected:
  bool Exists(const std::string& relative) {
    struct stat status {};
    return lstat(Real(relative).c_str(), &status) == 0;
  }
};

TEST_F(AtomicReplaceTest, CommitPutsTheNewVersionInPlace) {
  WriteBytes("dir/KORVELIN.CHK", "old version\r\n");
  WriteBytes("dir/KORVELIN.CHK.TMP", "leftover of an earlier run");
  ReplacementFile replacement;
  ASSERT_TRUE(replacement.Begin("c:\\dir\\korvelin.chk", "KORVELIN.CHK.TMP"));
  EXPECT_TRUE(replacement.Active());
  EXPECT_EQ("", ReadBytes("dir/KORVELIN.CHK.TMP"));
  EXPECT_TRUE(replacement.File().Write("korvelin1.5\n"));
  EXPECT_TRUE(replacement.File().Printf("\t%d\n", 0));
  EXPECT_EQ("old version\r\n", ReadBytes("dir/KORVELIN.CHK"));
  EXPECT_TRUE(replacement.Commit());
  EXPECT_FALSE(replacement.Active());
  EXPECT_EQ("korvelin1.5\r\n\t0\r\n", ReadBytes("dir/KORVELIN.CHK"));
  EXPECT_FALSE(Exists("dir/KORVELIN.CHK.TMP"));
  EXPECT_FALSE(Exists("dir/korvelin.chk"));
}

TEST_F(AtomicReplaceTest, CreatesAMissingTargetWithTheNameGiven) {
  MakeDirectory("dir");
  ReplacementFile replacement;
  ASSERT_TRUE(replacement.Begin("c:\\dir\\KORVELIN.ALL", "KORVELIN.TMP"));
  EXPECT_TRUE(replacement.File().Write("x\n"));
  EXPECT_TRUE(replacement.Commit());
  EXPECT_EQ("x\r\n", ReadBytes("dir/KORVELIN.ALL"));
  EXPECT_FALSE(Exists("dir/KORVELIN.TMP"));
}

TEST_F(AtomicReplaceTest, AbandonAndDestructionLeaveTheTargetAlone) {
  WriteBytes("target.txt", "old");
  {
    ReplacementFile replacement;
    ASSERT_TRUE(replacement.Begin("c:\\target.txt", "target.tmp"));
    EXPECT_TRUE(replacement.File().Write("new\n"));
    replacement.Abandon();
    EXPECT_FALSE(replacement.Active());
    EXPECT_FALSE(replacement.Commit());
  }
  EXPECT_EQ("old", ReadBytes("target.txt"));
  EXPECT_FALSE(Exists("target.tmp"));
  {
    ReplacementFile replacement;
    ASSERT_TRUE(replacement.Begin("c:\\target.txt", "target.tmp"));
    EXPECT_TRUE(replacement.File().Write("new\n"));
  }
  EXPECT_EQ("old", ReadBytes("target.txt"));
  EXPECT_FALSE(Exists("target.tmp"));
}

TEST_F(AtomicReplaceTest, FailedWriteKeepsTheOldVersion) {
  WriteBytes("KORVELIN.CHK", "old version\r\n");
  // A file size limit makes every write past it fail, also for root.
  bool begun = false;
  bool committed = false;
  {
    const FileSizeLimit limit(1000);
    ASSERT_TRUE(limit.Active());
    ReplacementFile replacement;
    begun = replacement.Begin("c:\\KORVELIN.CHK", "KORVELIN.CHK.TMP");
    std::string line(100, 'z');
    for (int i = 0; begun && i < 100; ++i) replacement.File().Printf("%s\n", line.c_str());
    committed = begun && replacement.Commit();
  }
  ASSERT_TRUE(begun);
  EXPECT_FALSE(committed);
  EXPECT_EQ("old version\r\n", ReadBytes("KORVELIN.CHK"));
  EXPECT_FALSE(Exists("KORVELIN.CHK.TMP"));
}

TEST_F(AtomicReplaceTest, FailedRenameKeepsTheTargetAndRemovesTheTemporary) {
  WriteBytes("busy/inside.txt", "keep");
  ReplacementFile replacement;
  ASSERT_TRUE(replacement.Begin("c:\\busy", "busy.tmp"));
  EXPECT_TRUE(replacement.File().Write("x\n"));
  EXPECT_FALSE(replacement.Commit());
  EXPECT_EQ("keep", ReadBytes("busy/inside.txt"));
  EXPECT_FALSE(Exists("busy.tmp"));
}

TEST_F(AtomicReplaceTest, SymbolicLinksAreReplacedNeverFollowed) {
  WriteBytes("victim.txt", "victim");
  ASSERT_EQ(0, symlink(Real("victim.txt").c_str(), Real("link.chk").c_str()));
  ASSERT_EQ(0, symlink(Real("victim.txt").c_str(), Real("link.tmp").c_str()));
  ReplacementFile replacement;
  ASSERT_TRUE(replacement.Begin("c:\\link.chk", "link.tmp"));
  EXPECT_TRUE(replacement.File().Write("new\n"));
  EXPECT_TRUE(replacement.Commit());
  EXPECT_EQ("victim", ReadBytes("victim.txt"));
  struct stat status {};
  ASSERT_EQ(0, lstat(Real("link.chk").c_str(), &status));
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_EQ("new\r\n", ReadBytes("link.chk"));
  EXPECT_FALSE(Exists("link.tmp"));
}

TEST_F(AtomicReplaceTest, KeepsThePermissionsOfTheOldVersion) {
  WriteBytes("private.ini", "x");
  ASSERT_EQ(0, chmod(Real("private.ini").c_str(), 0600));
  ReplacementFile replacement;
  ASSERT_TRUE(replacement.Begin("c:\\private.ini", "private.ini.tmp"));
  EXPECT_TRUE(replacement.Commit());
  struct stat status {};
  ASSERT_EQ(0, stat(Real("private.ini").c_str(), &status));
  EXPECT_EQ(0600u, status.st_mode & 0777);
}

TEST_F(AtomicReplaceTest, RefusesUnusableNames) {
  WriteBytes("target.txt", "old");
  MakeDirectory("target.tmp");
  ReplacementFile replacement;
  EXPECT_FALSE(replacement.Begin("c:\\target.txt", "sub\\name.tmp"));
  EXPECT_FALSE(replacement.Begin("c:\\target.txt", ""));
  EXPECT_FALSE(replacement.Begin("c:\\target.txt", ".."));
  EXPECT_FALSE(replacement.Begin("c:\\target.txt", "TARGET.TXT"));
  EXPECT_FALSE(replacement.Begin("c:\\target.txt", "target.tmp"));
  EXPECT_FALSE(replacement.Begin("c:\\missing\\target.txt", "x.tmp"));
  EXPECT_FALSE(replacement.Begin("c:\\", "x.tmp"));
  EXPECT_FALSE(replacement.Active());
  EXPECT_EQ("old", ReadBytes("target.txt"));
}

}  // namespace
