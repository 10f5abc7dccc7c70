// Runs as root over a tree and a working directory that an unprivileged user owns and changes:
// what she plants under the program's names shows her nothing only root may read, never makes a
// run drop, share or remove what it must not, and her own files are hers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <set>
#include <string>
#include <vector>

#include "tests/reliability/UnattendedCheck.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/TestUser.h"

namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// How many lines of text end in "\t" + name + CR LF: records of a file of that name.
int RecordsOf(const std::string& text, const std::string& name) {
  int count = 0;
  const std::string line = "\t" + name + "\r\n";
  for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++count;
  return count;
}

// A check over her tree, run by root: the working directory is root's unless a test gives it
// to her.
class OtherUsersTree {
 protected:
  explicit OtherUsersTree(bool oneFile) : check(directory.Path() / "check", oneFile) {}

  // False when the test cannot run here.
  bool Prepare() {
    if (!GetTestUser(&ann)) return false;
    for (const fs::path& path : {directory.Path(), directory.Path() / "check"}) chmod(path.c_str(), 0755);
    return GiveTo(check.Tree(), ann);
  }

  // Makes the file relative below the tree, hers, with content.
  fs::path HerFile(const std::string& relative, const std::string& content) const {
    const fs::path file = check.Tree() / relative;
    std::vector<fs::path> parents;
    for (fs::path parent = file.parent_path(); parent != check.Tree(); parent = parent.parent_path()) {
      parents.push_back(parent);
    }
    fs::create_directories(file.parent_path());
    for (const fs::path& parent : parents) GiveTo(parent, ann);
    WriteBytes(file, content);
    GiveTo(file, ann);
    return file;
  }

  // The stored data of the whole tree as text: every check file, or the combined file.
  std::string StoredText() const {
    std::string text;
    for (const auto& [relative, bytes] : check.Stored().files) text += bytes;
    return text;
  }

  TemporaryDirectory directory;
  UnattendedCheck check;
  TestUser ann;
};

// Every Path mode, where her directories hold the check files.
class OtherUsersTreeTest : public ::testing::Test, public OtherUsersTree {
 protected:
  OtherUsersTreeTest() : OtherUsersTree(false) {}
  void SetUp() override {
    if (!Prepare()) GTEST_SKIP() << "needs root and a user of its own (useradd)";
  }
};

// Both modes.
class OtherUsersTreeModesTest : public ::testing::TestWithParam<bool>, public OtherUsersTree {
 protected:
  OtherUsersTreeModesTest() : OtherUsersTree(GetParam()) {}
  void SetUp() override {
    if (!Prepare()) GTEST_SKIP() << "needs root and a user of its own (useradd)";
  }
};

// She plants an empty check file that others may read beside a file only root may read: root's
// run writes its records there all the same, but the file it leaves is root's and private.
TEST_F(OtherUsersTreeTest, ACheckFileSheMadeReadableShowsHerNothingOfRootsFiles) {
  HerFile("data", "hers");
  WriteBytes(check.Tree() / "secret", "root only");
  chmod((check.Tree() / "secret").c_str(), 0600);
  const fs::path planted = HerFile("KORVELIN.CHK", "korvelin1.5\r\n\t0\r\n");
  chmod(planted.c_str(), 0644);
  check.WriteProfile({check.TreePath()}, true);
  const ProgramOutcome outcome = check.Run();
  ASSERT_TRUE(outcome.exited) << outcome.Describe();
  EXPECT_EQ(RecordsOf(ReadBytes(planted), "secret"), 1) << "root's run stored its records";
  struct stat status {};
  ASSERT_EQ(lstat(planted.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 0u);
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  const auto herRead = [](void* path) {
    const int fd = open(static_cast<const fs::path*>(path)->c_str(), O_RDONLY | O_CLOEXEC);
    return fd < 0 ? 0 : 1;
  };
  fs::path path = planted;
  EXPECT_TRUE(RunAs(ann, herRead, &path)) << "she can read root's records";
}

// Her own files under the names a check file's temporary once had, in any case, are ordinary
// files: checked, listed and stored in both modes, and never removed.
TEST_P(OtherUsersTreeModesTest, HerFilesNamedLikeATemporaryAreCheckedListedAndStored) {
  const Texts names = {"a/KORVELIN.CHK.TMP", "b/korvelin.chk.tmp", "c/Korvelin.Chk.Tmp"};
  for (const std::string& name : names) {
    HerFile(name, "her " + name);
    HerFile(name.substr(0, 2) + "other", "x");
  }
  check.WriteProfile({check.TreePath()}, true);
  ProgramOutcome outcome = check.Run();
  EXPECT_TRUE(outcome.exited && outcome.exitCode == 0) << outcome.Describe();
  EXPECT_EQ(check.Reports().at("ERR"), Texts{});
  EXPECT_EQ(check.Reports().at("NEW"),
            (Texts{check.TreePath() + "a\\*.*", check.TreePath() + "b\\*.*", check.TreePath() + "c\\*.*"}));
  EXPECT_EQ(RecordsOf(StoredText(), "korvelin.chk.tmp"), 3) << StoredText();
  // The next run over the unchanged tree finds them as they were.
  check.RemoveReports();
  outcome = check.Run();
  EXPECT_TRUE(outcome.exited && outcome.exitCode == 0) << outcome.Describe();
  for (const char* extension : {"NEW", "DEL", "CHG", "BAD", "ERR"}) {
    EXPECT_EQ(check.Reports().at(extension), Texts{}) << extension;
  }
  for (const std::string& name : names) EXPECT_EQ(ReadBytes(check.Tree() / name), "her " + name);
}

// Two runs from two working directories over one tree at the same time: neither removes or
// writes the other's temporaries, so both store every directory.
TEST_F(OtherUsersTreeTest, TwoRunsOverOneTreeAtOnceShareNoTemporary) {
  for (int d = 0; d < 150; ++d) {
    HerFile("d" + std::to_string(d) + "/f", std::to_string(d));
    HerFile("d" + std::to_string(d) + "/g", "g");
  }
  check.WriteProfile({check.TreePath()}, true);
  UnattendedCheck second(directory.Path() / "second", false);
  fs::remove_all(second.Tree());
  second.WriteProfile({check.TreePath()}, true);
  for (int round = 0; round < 4; ++round) {
    auto first = std::async(std::launch::async, [&] { return check.Run(); });
    auto other = std::async(std::launch::async, [&] { return second.Run(); });
    for (auto* run : {&first, &other}) {
      const ProgramOutcome outcome = run->get();
      EXPECT_TRUE(outcome.exited && outcome.exitCode == 0) << "round " << round << ": " << outcome.Describe();
    }
    EXPECT_EQ(check.Reports().at("ERR"), Texts{}) << round;
    EXPECT_EQ(second.Reports().at("ERR"), Texts{}) << round;
    const StoredState stored = check.Stored();
    EXPECT_EQ(stored.files.size(), 150u) << round;
    EXPECT_TRUE(stored.temporaries.empty()) << round;
    for (const auto& [relative, bytes] : stored.files) {
      EXPECT_EQ(StoredFileProblem(bytes, false), "") << relative;
    }
    if (HasFailure()) break;
  }
}

// Holds her lock file in her working directory, as her run would, until it is let go.
class HerRunsLock {
 public:
  HerRunsLock(const TestUser& user, const fs::path& lock) {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0 || pipe2(release_, O_CLOEXEC) != 0) return;
    child_ = fork();
    if (child_ == 0) {
      close(ready[0]);
      close(release_[1]);
      if (setgroups(0, nullptr) != 0 || setgid(user.gid) != 0 || setuid(user.uid) != 0) _exit(126);
      const int file = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
      if (file < 0 || flock(file, LOCK_EX) != 0) _exit(125);
      char byte = 'x';
      if (write(ready[1], &byte, 1) != 1) _exit(124);
      while (read(release_[0], &byte, 1) > 0) {
      }
      _exit(0);
    }
    close(ready[1]);
    close(release_[0]);
    char byte = 0;
    held_ = child_ > 0 && read(ready[0], &byte, 1) == 1;
    close(ready[0]);
  }
  ~HerRunsLock() { Release(); }
  bool Held() const { return held_; }
  void Release() {
    if (child_ <= 0) return;
    close(release_[1]);
    waitpid(child_, nullptr, 0);
    child_ = -1;
  }

 private:
  pid_t child_ = -1;
  int release_[2] = {-1, -1};
  bool held_ = false;
};

// Root's run in her working directory while her run holds the lock there: it waits for her run,
// never removes her lock file, and then runs under that same lock file.
TEST_P(OtherUsersTreeModesTest, HerHeldLockIsWaitedForAndNeverRemoved) {
  ASSERT_TRUE(GiveTo(check.Work(), ann));
  HerFile("data", "hers");
  check.WriteProfile({check.TreePath()}, true);
  const fs::path lock = check.Work() / "korvelin.lck";
  HerRunsLock hers(ann, lock);
  ASSERT_TRUE(hers.Held());
  struct stat before {};
  ASSERT_EQ(lstat(lock.c_str(), &before), 0);
  auto run = std::async(std::launch::async, [&] { return check.Run(); });
  EXPECT_EQ(run.wait_for(std::chrono::milliseconds(1500)), std::future_status::timeout) << "it did not wait";
  EXPECT_TRUE(check.Stored().files.empty());
  hers.Release();
  const ProgramOutcome outcome = run.get();
  EXPECT_TRUE(outcome.exited && outcome.exitCode == 0) << outcome.Describe();
  EXPECT_TRUE(Contains(outcome.standardError, "waiting for it to end")) << outcome.standardError;
  EXPECT_FALSE(check.Stored().files.empty());
  struct stat after {};
  ASSERT_EQ(lstat(lock.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_uid, ann.uid);
}

// Her run in her own working directory, where root's private lock file lies: she cannot lock it,
// so her run does not start, and root's file stays where it is.
TEST_P(OtherUsersTreeModesTest, ALockFileSheMayNotOpenStopsHerRunAndStays) {
  HerFile("data", "hers");
  check.WriteProfile({check.TreePath()}, true);
  ASSERT_TRUE(GiveTo(check.Work(), ann));
  for (const auto& entry : fs::directory_iterator(check.Work())) ASSERT_TRUE(GiveTo(entry.path(), ann));
  const fs::path lock = check.Work() / "korvelin.lck";
  WriteBytes(lock, "");
  chmod(lock.c_str(), 0600);
  struct stat before {};
  ASSERT_EQ(lstat(lock.c_str(), &before), 0);
  ProgramRun run;
  run.user = ann.uid;
  run.group = ann.gid;
  const ProgramOutcome outcome = check.Run(run);
  EXPECT_TRUE(outcome.exited && outcome.exitCode == 2) << outcome.Describe();
  EXPECT_TRUE(Contains(outcome.standardError, "Can't use the lock file korvelin.lck")) << outcome.standardError;
  EXPECT_TRUE(check.Stored().files.empty());
  struct stat after {};
  ASSERT_EQ(lstat(lock.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_uid, 0u);
}

// The working directory is the directory the program is in, never what its name leads to by the
// time it is opened: here another file system lies over that name (in a private mount namespace
// of the run), as a link she put in place of a directory of hers above it would. The program
// reads its path list from, and writes its files to, the directory it runs in.
TEST_P(OtherUsersTreeModesTest, TheWorkingDirectoryIsTheOneItRunsInNotWhatItsNameLeadsTo) {
  if (std::system("unshare -m --propagation private true 2>/dev/null") != 0) GTEST_SKIP() << "no mount namespace here";
  ASSERT_TRUE(GiveTo(check.Work(), ann));
  HerFile("data", "hers");
  check.WriteProfile({check.TreePath()}, false);
  const fs::path wrapper = directory.Path() / "covered";
  WriteBytes(wrapper,
             "#!/bin/sh\n"
             "exec unshare -m --propagation private sh -c '"
             "mount -t tmpfs none \"$PWD\" && exec \"$@\"' sh \"" KORVELIN_EXECUTABLE "\" \"$@\"\n");
  fs::permissions(wrapper, fs::perms::owner_all);
  ProgramRun run;
  run.executable = wrapper.string();
  const ProgramOutcome outcome = check.Run(run);
  ASSERT_TRUE(outcome.exited) << outcome.Describe();
  EXPECT_EQ(check.Reports().at("NEW"), Texts{check.TreePath() + "*.*"}) << outcome.Describe();
  EXPECT_FALSE(check.Stored().files.empty());
}

// Her directories whose names no stored file can hold are named in the Errors list as files
// are, on every run, once each, and count in the exit status; the rest of her tree is checked.
TEST_P(OtherUsersTreeModesTest, HerDirectoriesWhoseNamesCannotBeStoredAreNamedInErrors) {
  const Texts unstorable = {"tab\there", "cr\rhere", "lf\nhere", "bell\ahere", "del\x7fhere", "back\\slash", "ok/deep\tdir"};
  for (const std::string& name : unstorable) HerFile(name + "/inside", "x");
  HerFile("ok/inside", "x");
  HerFile(".hidden\tdir/inside", "x");  // hidden: not checked, not named
  check.WriteProfile({check.TreePath()}, true);
  std::multiset<std::string> expected;
  for (std::string name : unstorable) {
    for (char& c : name) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
      if (c == '/') c = '\\';
    }
    expected.insert("File name can't be stored - " + check.TreePath() + name);
  }
  for (int run = 0; run < 2; ++run) {
    check.RemoveReports();
    const ProgramOutcome outcome = check.Run();
    EXPECT_TRUE(outcome.exited && outcome.exitCode == 1) << run << ": " << outcome.Describe();
    const Texts errors = check.Reports().at("ERR");
    EXPECT_EQ(std::multiset<std::string>(errors.begin(), errors.end()), expected) << run;
    EXPECT_EQ(check.Reports().at("NEW"), run == 0 ? Texts{check.TreePath() + "ok\\*.*"} : Texts{}) << run;
  }
}

INSTANTIATE_TEST_SUITE_P(StorageModes, OtherUsersTreeModesTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "OneFile" : "EveryPath"; });

}  // namespace
