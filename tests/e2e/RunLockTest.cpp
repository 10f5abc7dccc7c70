// One run at a time per working directory, with the real program: runs of two profiles started
// together, a run that waits for the lock, and lock files that are not the program's own.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "tests/e2e/ExpectedRecords.h"
#include "tests/support/ProgramProcess.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

// Starts the real executable in a temporary work directory and judges it from outside: exit state,
// standard error, the record files and settings it leaves, and the lock file's type, owner and
// mode. The fixture builds profiles with their trees, runs the program and can hold the flock
// itself. Contention comes from two runs on their own threads, or from one run against a lock that
// the test process holds. The remaining tests prepare the lock file's name or its directory before
// the run and inspect both afterwards.
constexpr int64_t kTime = 1614870368;
constexpr int kFiles = 30;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class RunLockTest : public ::testing::Test {
 protected:
  // HoldLock uses plain open, which makes no missing directories, so work has to exist before it
  // is called.
  RunLockTest() { std::filesystem::create_directories(root.Path() / "work"); }

  // A profile that checks its own tree of kFiles files in its combined file.
  std::string MakeProfile(const std::string& profile) {
    // File names and contents carry the profile's name, as in Alpha0 to Alpha29, so records of one
    // profile can be told from the other's.
    for (int i = 0; i < kFiles; ++i) {
      SetFileTime(root.WriteFile("tree" + profile + "/" + profile + std::to_string(i), profile + std::to_string(i)), kTime);
    }
    const std::string tree = DriveFormOf(root.Path() / ("tree" + profile));
    root.WriteFile("work/" + profile + ".PTH", "Recursive One\n1\n" + tree + "\n");
    return tree;
  }
  // The ProgramRun is local to the call, so two calls on different threads share no start data.
  ProgramOutcome Run(const std::string& profile, int umask = -1) {
    ProgramRun run;
    run.arguments = {profile, "-a"};
    run.workingDirectory = root.Path() / "work";
    run.umask = umask;
    return RunProgram(run);
  }
  // Holds the lock as another run would.
  int HoldLock() {
    const int file = open((root.Path() / "work/korvelin.lck").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    EXPECT_EQ(flock(file, LOCK_EX), 0);
    return file;
  }
  TemporaryDirectory root;
};

TEST_F(RunLockTest, TwoProfilesStartedTogetherBothFinishWithTheirOwnData) {
  const std::string treeA = MakeProfile("Alpha");
  const std::string treeB = MakeProfile("Beta");
  root.WriteFile("work/korvelin.ini", "[Alpha]\ncrc32=Y\n[Beta]\ntextout=Y\n");
  // Only reported, not asserted: whether two runs overlap in a round depends on scheduling.
  int waited = 0;
  for (int round = 0; round < 50; ++round) {
    std::filesystem::remove(root.Path() / "work/Alpha.ALL");
    std::filesystem::remove(root.Path() / "work/Beta.ALL");
    // launch::async forces a thread per run; the default policy may defer the call until get(),
    // and the runs would then follow one another.
    auto alpha = std::async(std::launch::async, [&] { return Run("Alpha"); });
    auto beta = std::async(std::launch::async, [&] { return Run("Beta"); });
    for (auto* outcome : {&alpha, &beta}) {
      const ProgramOutcome ended = outcome->get();
      ASSERT_TRUE(ended.exited && ended.exitCode == 0) << "round " << round << ": " << ended.Describe();
      ASSERT_EQ(ended.OutputLines().at(0), "Done") << round;
      waited += Contains(ended.standardError, "waiting for it to end");
    }
    for (const auto& [profile, tree, other] : {std::tuple{"Alpha", treeA, treeB}, std::tuple{"Beta", treeB, treeA}}) {
      const std::string stored = root.ReadFile(std::string("work/") + profile + ".ALL");
      ASSERT_TRUE(stored.starts_with("korvelin1.5\r\n\t" + std::to_string(kFiles) + "\t" + tree + "\r\n"))
          << "round " << round << " " << profile << ":\n" << stored;
      ASSERT_FALSE(Contains(stored, other)) << round;
      // Records hold names in lower case, so for Alpha the name looked for is alpha29.
      std::string last = std::string(profile) + std::to_string(kFiles - 1);
      for (char& c : last) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      ASSERT_TRUE(Contains(stored, "\t" + last + "\r\n")) << round;
      // Two head lines and 30 records make 32; a lost, doubled or foreign record changes the
      // count.
      int lines = 0;
      for (char c : stored) lines += c == '\n';
      ASSERT_EQ(lines, 2 + kFiles) << round << " " << profile;
    }
    const std::string settings = root.ReadFile("work/korvelin.ini");
    ASSERT_TRUE(Contains(settings, "[Alpha]") && Contains(settings, "[Beta]")) << settings;
    // Cutting at [Beta] ties each setting to its section: crc32=Y must stand before that heading
    // and textout=Y after it.
    ASSERT_TRUE(Contains(settings.substr(0, settings.find("[Beta]")), "crc32=Y")) << settings;
    ASSERT_TRUE(Contains(settings.substr(settings.find("[Beta]")), "textout=Y")) << settings;
  }
  std::printf("50 rounds, a run waited for the other in %d\n", waited);
}

TEST_F(RunLockTest, AnUnattendedRunWaitsWhileAnotherHoldsTheLockAndSaysSo) {
  MakeProfile("Alpha");
  const int held = HoldLock();
  auto run = std::async(std::launch::async, [&] { return Run("Alpha"); });
  // Still running after 800 ms means the run is waiting. These checks are EXPECTs because an
  // ASSERT would return before close(held), and the future's destructor would then wait for a run
  // that is itself waiting for the lock.
  EXPECT_EQ(run.wait_for(std::chrono::milliseconds(800)), std::future_status::timeout);
  EXPECT_FALSE(root.Exists("work/Alpha.ALL"));
  EXPECT_FALSE(root.Exists("work/korvelin.ini"));
  close(held);
  const ProgramOutcome ended = run.get();
  EXPECT_EQ(ended.exitCode, 0) << ended.Describe();
  // Comparing the whole text also shows that the notice is given once and not repeated during the
  // wait.
  EXPECT_EQ(ended.standardError, "korvelin: another run is in progress in this working directory; waiting for it to end\n");
  EXPECT_TRUE(root.Exists("work/Alpha.ALL"));
}

TEST_F(RunLockTest, TheLockFileIsPrivateWhateverTheUmask) {
  MakeProfile("Alpha");
  // A umask of 0777 strips the permission bits from a file as it is created, so 0600 can't come
  // from the creation mode alone.
  EXPECT_EQ(Run("Alpha", 0777).exitCode, 0);
  struct stat status {};
  ASSERT_EQ(lstat((root.Path() / "work/korvelin.lck").c_str(), &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  EXPECT_EQ(Run("Alpha").exitCode, 0);  // the next run opens it again
}

// Whatever has the lock file's name without being a regular file is never opened through,
// written, or waited on: it is removed and the user's own lock file made in its place. (A regular
// file of another user's is a lock file its owner may hold: it is locked where it is.)
TEST_F(RunLockTest, ALockFileNameThatIsNoRegularFileIsReplacedByTheUsersOwn) {
  MakeProfile("Alpha");
  const std::filesystem::path lock = root.Path() / "work/korvelin.lck";
  const std::filesystem::path target = root.Path() / "secret";
  root.WriteFile("secret", "root only\n");
  chmod(target.c_str(), 0600);
  struct Case {
    const char* name;
    std::function<void()> make;
  };
  const std::vector<Case> cases = {
      {"a link to another file", [&] { std::filesystem::create_symlink(target, lock); }},
      {"a dangling link", [&] { std::filesystem::create_symlink(root.Path() / "nowhere", lock); }},
      {"a FIFO", [&] { mkfifo(lock.c_str(), 0600); }},
      {"a directory", [&] { std::filesystem::create_directory(lock); }},
  };
  for (const Case& c : cases) {
    // Removes a link itself, not its target, and does nothing when the name is absent.
    std::filesystem::remove(lock);
    c.make();
    // With the old record file gone, finding it after the run proves that this run got past the
    // lock and wrote it.
    std::filesystem::remove(root.Path() / "work/Alpha.ALL");
    const ProgramOutcome ran = Run("Alpha");
    EXPECT_TRUE(ran.exited && ran.exitCode == 0) << c.name << ": " << ran.Describe();
    EXPECT_EQ(ran.standardError, "") << c.name;
    EXPECT_TRUE(root.Exists("work/Alpha.ALL")) << c.name;
    EXPECT_EQ(root.ReadFile("secret"), "root only\n") << c.name;
    struct stat status {};
    ASSERT_EQ(lstat(lock.c_str(), &status), 0) << c.name;
    EXPECT_TRUE(S_ISREG(status.st_mode) && status.st_uid == geteuid() && (status.st_mode & 07777) == 0600) << c.name;
    std::filesystem::remove(lock);
  }
  // Creating the lock file through the dangling link would have made this file.
  EXPECT_FALSE(std::filesystem::exists(root.Path() / "nowhere"));
}

// A working directory where no lock file can be made still runs what it ran before: an every-path
// check by a user who may not write there.
TEST_F(RunLockTest, AReadOnlyWorkingDirectoryStillChecksEveryPath) {
  uid_t nobody = 0;
  gid_t nogroup = 0;
  if (geteuid() != 0 || !NobodyIds(&nobody, &nogroup)) GTEST_SKIP() << "needs root and the user nobody";
  SetFileTime(root.WriteFile("tree/file.txt", "content"), kTime);
  root.WriteFile("work/KORVELIN.PTH", "Recursive\n1\n" + DriveFormOf(root.Path() / "tree") + "\n");
  // The empty name stands for the temporary root itself. work is left out, so it keeps its owner,
  // and mode 0755 lets nobody read it but create nothing there.
  for (const char* owned : {"", "tree", "tree/file.txt"}) {
    ASSERT_EQ(chown((root.Path() / owned).c_str(), nobody, nogroup), 0);
  }
  chmod((root.Path() / "work").c_str(), 0755);
  ProgramRun run;
  run.arguments = {"KORVELIN", "-a"};
  run.workingDirectory = root.Path() / "work";
  run.user = nobody;
  run.group = nogroup;
  const ProgramOutcome checked = RunProgram(run);
  EXPECT_TRUE(checked.exited) << checked.Describe();
  EXPECT_EQ(checked.OutputLines().at(0), "Done") << checked.Describe();
  // Shows that the directory really refused the lock file; the check file below proves that the
  // tree was checked all the same.
  EXPECT_FALSE(root.Exists("work/korvelin.lck"));
  EXPECT_TRUE(Contains(root.ReadFile("tree/KORVELIN.CHK"), "file.txt"));
}

}  // namespace
