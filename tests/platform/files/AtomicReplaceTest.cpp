#include "platform/files/AtomicReplace.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/files/FailureInjection.h"
#include "platform/system/TestHooks.h"
#include "tests/platform/files/TemporaryDrive.h"
#include "tests/support/FileSizeLimit.h"

namespace {

class AtomicReplaceTest : public TemporaryDriveTest {
 protected:
  bool Exists(const std::string& relative) {
    struct stat status {};
    return lstat(Real(relative).c_str(), &status) == 0;
  }
  // Every name in the directory relative, hidden ones too.
  std::set<std::string> Names(const std::string& relative = "") {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Real(relative))) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
};

// Both ways of making a temporary without a name of its own: a file without a name, and where
// the file system cannot make one, a fresh hidden name.
class FreshTemporaryTest : public AtomicReplaceTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    if (GetParam() && !kTestHooksBuilt) GTEST_SKIP() << "this build has no test hooks";
    AtomicReplaceTest::SetUp();
    // The first file made for writing is the temporary without a name: refused as a file system
    // without them refuses it.
    if (GetParam()) {
      setenv("KORVELIN_FAIL_IO", "create:1:EOPNOTSUPP", 1);
      ReloadFailureInjection();
    }
  }
  void TearDown() override {
    unsetenv("KORVELIN_FAIL_IO");
    ReloadFailureInjection();
    AtomicReplaceTest::TearDown();
  }
};

TEST_P(FreshTemporaryTest, CommitPutsTheNewVersionInPlaceAndTouchesNoOtherName) {
  WriteBytes("dir/KORVELIN.CHK", "old version\r\n");
  // Files of the user's own under names a temporary might have had: never written or removed.
  const std::vector<std::string> own = {"KORVELIN.CHK.TMP", "korvelin.chk.tmp", "Korvelin.Chk.Tmp", ".KORVELIN.CHK"};
  for (const std::string& name : own) WriteBytes("dir/" + name, "the user's " + name);
  const std::set<std::string> before = Names("dir");
  ReplacementFile replacement;
  ASSERT_TRUE(replacement.Begin("c:\\dir\\korvelin.chk"));
  EXPECT_TRUE(replacement.Active());
  const std::set<std::string> during = Names("dir");
  if (GetParam()) {
    ASSERT_EQ(during.size(), before.size() + 1);
    for (const std::string& name : during) {
      if (before.count(name) == 0) {
        EXPECT_TRUE(name.starts_with(".KORVELIN.CHK.")) << name;
      }
    }
  } else {
    EXPECT_EQ(during, before);  // no name at all until it is put in place
  }
  EXPECT_TRUE(replacement.File().Write("korvelin1.5\n"));
  EXPECT_TRUE(replacement.File().Printf("\t%d\n", 0));
  EXPECT_EQ("old version\r\n", ReadBytes("dir/KORVELIN.CHK"));
  EXPECT_TRUE(replacement.Commit());
  EXPECT_FALSE(replacement.Active());
  EXPECT_EQ("korvelin1.5\r\n\t0\r\n", ReadBytes("dir/KORVELIN.CHK"));
  EXPECT_EQ(Names("dir"), before);
  for (const std::string& name : own) EXPECT_EQ(ReadBytes("dir/" + name), "the user's " + name);
}

// Two writers of one file at once (two runs over one tree) each write a temporary of their own:
// each version is put in place whole, the last one stays, and neither leaves anything behind.
TEST_P(FreshTemporaryTest, TwoReplacementsOfOneFileAtOnceDoNotShareATemporary) {
  WriteBytes("KORVELIN.CHK", "old\r\n");
  const std::set<std::string> before = Names();
  ReplacementFile first;
  ReplacementFile second;
  ASSERT_TRUE(first.Begin("c:\\KORVELIN.CHK"));
  ASSERT_TRUE(second.Begin("c:\\KORVELIN.CHK"));
  EXPECT_TRUE(first.File().Write("first\n"));
  EXPECT_TRUE(second.File().Write("second\n"));
  EXPECT_TRUE(first.Commit());
  EXPECT_EQ(ReadBytes("KORVELIN.CHK"), "first\r\n");
  EXPECT_TRUE(second.Commit());
  EXPECT_EQ(ReadBytes("KORVELIN.CHK"), "second\r\n");
  EXPECT_EQ(Names(), before);
}

TEST_P(FreshTemporaryTest, AbandonAndDestructionLeaveNothingBehind) {
  WriteBytes("target.txt", "old");
  const std::set<std::string> before = Names();
  {
    ReplacementFile replacement;
    ASSERT_TRUE(replacement.Begin("c:\\target.txt"));
    EXPECT_TRUE(replacement.File().Write("new\n"));
    replacement.Abandon();
    EXPECT_FALSE(replacement.Commit());
  }
  {
    ReplacementFile replacement;
    ASSERT_TRUE(replacement.Begin("c:\\target.txt"));
    EXPECT_TRUE(replacement.File().Write("new\n"));
  }
  EXPECT_EQ("old", ReadBytes("target.txt"));
  EXPECT_EQ(Names(), before);
}

INSTANTIATE_TEST_SUITE_P(Temporaries, FreshTemporaryTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "FreshName" : "Unnamed"; });

TEST_F(AtomicReplaceTest, ANamedTemporaryReplacesItsLeftover) {
  WriteBytes("dir/KORVELIN.ALL", "old\r\n");
  WriteBytes("dir/KORVELIN.TMP", "leftover of an earlier run");
  ReplacementFile replacement;
  ASSERT_TRUE(replacement.BeginNamed("c:\\dir\\KORVELIN.ALL", "KORVELIN.TMP"));
  EXPECT_EQ("", ReadBytes("dir/KORVELIN.TMP"));
  EXPECT_TRUE(replacement.File().Write("new\n"));
  EXPECT_TRUE(replacement.Commit());
  EXPECT_EQ("new\r\n", ReadBytes("dir/KORVELIN.ALL"));
  EXPECT_FALSE(Exists("dir/KORVELIN.TMP"));
}

TEST_F(AtomicReplaceTest, CreatesAMissingTargetWithTheNameGiven) {
  MakeDirectory("dir");
  ReplacementFile replacement;
  ASSERT_TRUE(replacement.BeginNamed("c:\\dir\\KORVELIN.ALL", "KORVELIN.TMP"));
  EXPECT_TRUE(replacement.File().Write("x\n"));
  EXPECT_TRUE(replacement.Commit());
  EXPECT_EQ("x\r\n", ReadBytes("dir/KORVELIN.ALL"));
  EXPECT_FALSE(Exists("dir/KORVELIN.TMP"));
}

TEST_F(AtomicReplaceTest, AbandonAndDestructionLeaveTheTargetAlone) {
  WriteBytes("target.txt", "old");
  {
    ReplacementFile replacement;
    ASSERT_TRUE(replacement.BeginNamed("c:\\target.txt", "target.tmp"));
    EXPECT_TRUE(replacement.File().Write("new\n"));
    replacement.Abandon();
    EXPECT_FALSE(replacement.Active());
    EXPECT_FALSE(replacement.Commit());
  }
  EXPECT_EQ("old", ReadBytes("target.txt"));
  EXPECT_FALSE(Exists("target.tmp"));
  {
    ReplacementFile replacement;
    ASSERT_TRUE(replacement.BeginNamed("c:\\target.txt", "target.tmp"));
    EXPECT_TRUE(replacement.File().Write("new\n"));
  }
  EXPECT_EQ("old", ReadBytes("target.txt"));
  EXPECT_FALSE(Exists("target.tmp"));
}

TEST_F(AtomicReplaceTest, FailedWriteKeepsTheOldVersion) {
  WriteBytes("KORVELIN.CHK", "old version\r\n");
  // A file size limit makes every write past it fail, also for root.
  const std::set<std::string> before = Names();
  bool begun = false;
  bool committed = false;
  {
    const FileSizeLimit limit(1000);
    ASSERT_TRUE(limit.Active());
    ReplacementFile replacement;
    begun = replacement.Begin("c:\\KORVELIN.CHK");
    std::string line(100, 'z');
    for (int i = 0; begun && i < 100; ++i) replacement.File().Printf("%s\n", line.c_str());
    committed = begun && replacement.Commit();
  }
  ASSERT_TRUE(begun);
  EXPECT_FALSE(committed);
  EXPECT_EQ("old version\r\n", ReadBytes("KORVELIN.CHK"));
  EXPECT_EQ(Names(), before);
}

TEST_F(AtomicReplaceTest, FailedRenameKeepsTheTargetAndRemovesTheTemporary) {
  WriteBytes("busy/inside.txt", "keep");
  ReplacementFile replacement;
  const std::set<std::string> before = Names();
  ASSERT_TRUE(replacement.Begin("c:\\busy"));
  EXPECT_TRUE(replacement.File().Write("x\n"));
  EXPECT_FALSE(replacement.Commit());
  EXPECT_EQ("keep", ReadBytes("busy/inside.txt"));
  EXPECT_EQ(Names(), before);
}

TEST_F(AtomicReplaceTest, SymbolicLinksAreReplacedNeverFollowed) {
  WriteBytes("victim.txt", "victim");
  ASSERT_EQ(0, symlink(Real("victim.txt").c_str(), Real("link.chk").c_str()));
  ASSERT_EQ(0, symlink(Real("victim.txt").c_str(), Real("link.tmp").c_str()));
  ReplacementFile replacement;
  ASSERT_TRUE(replacement.BeginNamed("c:\\link.chk", "link.tmp"));
  EXPECT_TRUE(replacement.File().Write("new\n"));
  EXPECT_TRUE(replacement.Commit());
  EXPECT_EQ("victim", ReadBytes("victim.txt"));
  struct stat status {};
  ASSERT_EQ(0, lstat(Real("link.chk").c_str(), &status));
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_EQ("new\r\n", ReadBytes("link.chk"));
  EXPECT_FALSE(Exists("link.tmp"));
}

// A file of the running user's own keeps its permissions; another user's file (which could have
// been made readable to others for just this) gives way to a private one, and so does a new one.
TEST_F(AtomicReplaceTest, KeepsThePermissionsOfTheOldVersionOnlyWhenItIsTheUsersOwn) {
  constexpr uid_t kNobody = 65534;
  struct Case {
    const char* name;
    mode_t mode;     // of the old version; 0: none
    bool otherUser;  // the old version belongs to another user
    mode_t expected;
    ExistingTarget existing = ExistingTarget::Replace;
  };
  const Case cases[] = {
      {"own.chk", 0600, false, 0600},   {"shared.chk", 0644, false, 0644}, {"group.chk", 0640, false, 0640},
      {"planted.chk", 0644, true, 0600}, {"open.chk", 0666, true, 0600},   {"new.chk", 0, false, 0600},
      // A file this process may write anyway keeps its permissions, as a plain write keeps them.
      {"listed.pth", 0644, true, 0644, ExistingTarget::MustBeWritable},
  };
  for (const Case& c : cases) {
    if (c.otherUser && geteuid() != 0) continue;
    if (c.mode != 0) {
      WriteBytes(c.name, "old");
      ASSERT_EQ(0, chmod(Real(c.name).c_str(), c.mode));
      if (c.otherUser) {
        ASSERT_EQ(0, chown(Real(c.name).c_str(), kNobody, kNobody));
      }
    }
    ReplacementFile replacement;
    ASSERT_TRUE(replacement.Begin(("c:\\" + std::string(c.name)).c_str(), c.existing)) << c.name;
    EXPECT_TRUE(replacement.File().Write("new\n"));
    EXPECT_TRUE(replacement.Commit()) << c.name;
    struct stat status {};
    ASSERT_EQ(0, lstat(Real(c.name).c_str(), &status));
    EXPECT_EQ(c.expected, status.st_mode & 07777) << c.name;
    EXPECT_EQ(geteuid(), status.st_uid) << c.name;
    EXPECT_EQ("new\r\n", ReadBytes(c.name)) << c.name;
  }
}

TEST_F(AtomicReplaceTest, RefusesUnusableNames) {
  WriteBytes("target.txt", "old");
  MakeDirectory("target.tmp");
  ReplacementFile replacement;
  EXPECT_FALSE(replacement.BeginNamed("c:\\target.txt", "sub\\name.tmp"));
  EXPECT_FALSE(replacement.BeginNamed("c:\\target.txt", ""));
  EXPECT_FALSE(replacement.BeginNamed("c:\\target.txt", ".."));
  EXPECT_FALSE(replacement.BeginNamed("c:\\target.txt", "TARGET.TXT"));
  EXPECT_FALSE(replacement.BeginNamed("c:\\target.txt", "target.tmp"));
  EXPECT_FALSE(replacement.Begin("c:\\missing\\target.txt"));
  EXPECT_FALSE(replacement.Begin("c:\\"));
  EXPECT_FALSE(replacement.BeginNamed("c:\\", "x.tmp"));
  EXPECT_FALSE(replacement.Active());
  EXPECT_EQ("old", ReadBytes("target.txt"));
}

// What a run that ended early left beside a file goes when the file is next replaced; anything
// else under such a name stays: a temporary another run is still writing (it holds it locked),
// another user's file, an empty one, one that is not a regular file, a name of another form.
TEST_F(AtomicReplaceTest, OnlyLeftoversOfRunsThatEndedAreRemoved) {
  constexpr uid_t kNobody = 65534;
  WriteBytes("KORVELIN.CHK", "old");
  const std::string digits = "0123456789abcdef";
  struct Case {
    std::string name;
    std::function<void(const std::string&)> make;
    bool removed;
  };
  std::vector<int> held;
  const auto file = [&](const std::string& name) { WriteBytes(name, "korvelin1.5\r\n"); };
  const std::vector<Case> cases = {
      {".KORVELIN.CHK." + digits, file, true},
      {".korvelin.chk.fedcba9876543210", file, true},
      {".KORVELIN.CHK.0000000000000001",
       [&](const std::string& name) {
         file(name);
         const int fd = open(Real(name).c_str(), O_RDONLY | O_CLOEXEC);
         ASSERT_EQ(0, flock(fd, LOCK_EX));  // another run, still writing it
         held.push_back(fd);
       },
       false},
      {".KORVELIN.CHK.0000000000000002",
       [&](const std::string& name) {
         file(name);
         if (geteuid() == 0) {
           ASSERT_EQ(0, chown(Real(name).c_str(), kNobody, kNobody));
         }
       },
       geteuid() != 0},
      {".KORVELIN.CHK.0000000000000003", [&](const std::string& name) { WriteBytes(name, ""); }, false},
      {".KORVELIN.CHK.0000000000000004", [&](const std::string& name) { ASSERT_EQ(0, mkfifo(Real(name).c_str(), 0600)); },
       false},
      {".KORVELIN.CHK.0000000000000005",
       [&](const std::string& name) { ASSERT_EQ(0, symlink(Real("KORVELIN.CHK").c_str(), Real(name).c_str())); }, false},
      {".KORVELIN.CHK.000000000000000G", file, false},
      {".KORVELIN.CHK.00000000000000000", file, false},
      {"KORVELIN.CHK." + digits, file, false},
      {".KORVELIN.ALL." + digits, file, false},
  };
  for (const Case& c : cases) c.make(c.name);
  ReplacementFile replacement;
  ASSERT_TRUE(replacement.Begin("c:\\KORVELIN.CHK"));
  EXPECT_TRUE(replacement.File().Write("new\n"));
  EXPECT_TRUE(replacement.Commit());
  for (const Case& c : cases) EXPECT_EQ(Exists(c.name), !c.removed) << c.name;
  EXPECT_EQ("new\r\n", ReadBytes("KORVELIN.CHK"));
  for (int fd : held) close(fd);
}

}  // namespace
