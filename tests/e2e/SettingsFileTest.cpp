// The settings file as a user's editor and a user's permissions leave it: a byte order mark in
// front is ignored and kept, and a file the user running the check may not write is left as it
// is, without a word, while root writes it as a plain open would let it.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/e2e/ExpectedRecords.h"
#include "tests/support/ProgramProcess.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

constexpr int64_t kTime = 1614870368;
constexpr char kMark[] = "\xEF\xBB\xBF";

class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetFileTime(root.WriteFile("tree/file.txt", "content"), kTime);
    root.WriteFile("work/Daily.PTH", "Recursive One\n1\n" + DriveFormOf(root.Path() / "tree") + "\n");
  }
  // Runs "korvelin Daily -a" in work/, as the given user; it must end well and quietly.
  void Run(uid_t user = static_cast<uid_t>(-1), gid_t group = static_cast<gid_t>(-1)) {
    ProgramRun run{.arguments = {"Daily", "-a"}, .workingDirectory = root.Path() / "work", .environment = {}};
    run.user = user;
    run.group = group;
    const ProgramOutcome outcome = RunProgram(run);
    EXPECT_TRUE(outcome.exited && outcome.exitCode == 0) << outcome.Describe();
    EXPECT_EQ(outcome.standardError, "");
  }
  // Whether the run computed CRCs, as the option crc32 asks: the record carries one.
  bool RecordHasCrc() {
    return root.ReadFile("work/Daily.ALL").find(RecordLineOf("file.txt", "content", kTime, true)) != std::string::npos;
  }
  TemporaryDirectory root;
};

TEST_F(SettingsFileTest, AByteOrderMarkIsIgnoredAndKept) {
  root.WriteFile("work/korvelin.ini", std::string(kMark) + "[Daily]\r\ncrc32=Y\r\n");
  Run();
  EXPECT_TRUE(RecordHasCrc());
  // The profile's section in front; the drive letters' section may follow.
  EXPECT_TRUE(root.ReadFile("work/korvelin.ini")
                  .starts_with(std::string(kMark) + "[Daily]\r\ncrc32=Y\r\ntextout=N\r\ntimeignore=N\r\nbadignore=N\r\nlogfile=N\r\n"))
      << root.ReadFile("work/korvelin.ini");
}

TEST_F(SettingsFileTest, AReadOnlySettingsFileIsLeftToAUserAndWrittenByRoot) {
  uid_t nobody = 0;
  gid_t nogroup = 0;
  if (geteuid() != 0 || !NobodyIds(&nobody, &nogroup)) GTEST_SKIP() << "needs root and the user nobody";
  const std::string original = "[Daily]\r\ncrc32=Y\r\n";
  const std::filesystem::path ini = root.WriteFile("work/korvelin.ini", original);
  ASSERT_EQ(0, chmod(root.Path().c_str(), 0755));
  for (const char* owned : {"work", "work/korvelin.ini", "work/Daily.PTH", "tree", "tree/file.txt"}) {
    ASSERT_EQ(0, chown((root.Path() / owned).c_str(), nobody, nogroup)) << owned;
  }
  ASSERT_EQ(0, chmod(ini.c_str(), 0444));

  Run(nobody, nogroup);
  EXPECT_TRUE(RecordHasCrc()) << "the options in the file still hold for the run";
  EXPECT_EQ(root.ReadFile("work/korvelin.ini"), original);
  EXPECT_FALSE(root.Exists("work/korvelin.ini.tmp"));

  Run();
  EXPECT_TRUE(root.ReadFile("work/korvelin.ini")
                  .starts_with("[Daily]\r\ncrc32=Y\r\ntextout=N\r\ntimeignore=N\r\nbadignore=N\r\nlogfile=N\r\n"))
      << root.ReadFile("work/korvelin.ini");
  struct stat status {};
  ASSERT_EQ(0, stat(ini.c_str(), &status));
  EXPECT_EQ(status.st_mode & 07777, 0444u);
}

}  // namespace
