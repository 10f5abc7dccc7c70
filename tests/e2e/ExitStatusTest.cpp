// The exit status of unattended runs of the real program, as cron, systemd and scripts see it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/ExpectedRecords.h"
#include "tests/support/ProgramProcess.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

constexpr int64_t kTime = 1614870368;

class ExitStatusTest : public ::testing::Test {
 protected:
  ExitStatusTest() {
    std::filesystem::create_directories(root.Path() / "work");
    SetFileTime(root.WriteFile("tree/file.txt", "content"), kTime);
    root.WriteFile("work/Daily.PTH", "Recursive One\n1\n" + DriveFormOf(root.Path() / "tree") + "\n");
  }
  ProgramOutcome Run(std::vector<std::string> arguments = {"Daily", "-a"}) {
    ProgramRun run;
    run.arguments = std::move(arguments);
    run.workingDirectory = root.Path() / "work";
    return RunProgram(run);
  }
  // The program started by a shell whose redirection stands after the arguments.
  ProgramOutcome RunRedirected(const std::string& redirection) {
    ProgramRun run;
    run.arguments = {"-c", "exec \"$0\" Daily -a " + redirection, KORVELIN_EXECUTABLE};
    run.workingDirectory = root.Path() / "work";
    run.executable = "/bin/sh";
    return RunProgram(run);
  }
  void AddUnstorableName() { SetFileTime(root.WriteFile("tree/cr\rname", "x"), kTime); }
  TemporaryDirectory root;
};

TEST_F(ExitStatusTest, FindingsDoNotChangeTheStatusOfAFinishedRun) {
  EXPECT_EQ(Run().exitCode, 0);  // every file New
  SetFileTime(root.WriteFile("tree/file.txt", "CONTENT"), kTime);
  SetFileTime(root.WriteFile("tree/added.txt", "added"), kTime);
  const ProgramOutcome bad = Run();
  EXPECT_EQ(bad.OutputLines()[3], "Number of Changed files updated:0    Number of bad files:1");
  EXPECT_EQ(bad.exitCode, 0);
}

TEST_F(ExitStatusTest, EntriesInTheErrorsListGiveOne) {
  AddUnstorableName();
  const ProgramOutcome result = Run();
  EXPECT_EQ(result.OutputLines()[0], "Done");
  EXPECT_EQ(result.exitCode, 1);
}

// A listed path that is not there (a typo, a drive not mounted) is never a quiet success: in
// both storage modes it is an Errors entry, said on standard error, and the status is 1.
TEST_F(ExitStatusTest, AListedPathThatDoesNotExistGivesOne) {
  std::filesystem::create_directories(root.Path() / "gone");
  const std::string gone = DriveFormOf(root.Path() / "gone");
  std::filesystem::remove(root.Path() / "gone");
  const std::string tree = DriveFormOf(root.Path() / "tree");
  for (const char* mode : {"Recursive One", "Recursive"}) {
    root.WriteFile("work/Daily.PTH", std::string(mode) + "\n2\n" + gone + "\n" + tree + "\n");
    const ProgramOutcome result = Run();
    EXPECT_EQ(result.OutputLines().at(0), "Done") << mode;
    EXPECT_EQ(result.exitCode, 1) << mode << " " << result.Describe();
    EXPECT_NE(result.standardError.find("Error: Can't read directory - " + gone + "\n"), std::string::npos)
        << mode << " " << result.standardError;
  }
}

// Stored data that cannot be read stops the run before it checks: could not start.
TEST_F(ExitStatusTest, ACombinedFileThatCannotBeReadGivesTwo) {
  std::filesystem::create_directory(root.Path() / "work/Daily.ALL");
  const ProgramOutcome result = Run();
  EXPECT_EQ(result.OutputLines().at(0), "Done - Stopped early due to error.");
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_TRUE(std::filesystem::is_directory(root.Path() / "work/Daily.ALL"));
}

TEST_F(ExitStatusTest, AStartWithoutAutoRunEndsWithZero) {
  AddUnstorableName();
  std::filesystem::create_directory(root.Path() / "work/KORVELIN.TMP");
  // Without a display a start without -a only says that it needs one.
  EXPECT_EQ(Run({"Daily"}).exitCode, 0);
  EXPECT_EQ(Run({"bad/name"}).exitCode, 0);
  EXPECT_EQ(Run({"bad/name", "-a"}).exitCode, 2);
}

TEST_F(ExitStatusTest, LostStatisticsAreToldAndGiveAtLeastOne) {
  struct Case {
    const char* redirection;
    bool errors;
    int exitCode;
    const char* cause;
  };
  const Case cases[] = {
      {">/dev/full", false, 1, "No space left on device"},
      {">&-", false, 1, "Bad file descriptor"},
      {">/dev/full", true, 1, "No space left on device"},
  };
  for (const Case& c : cases) {
    if (c.errors) AddUnstorableName();
    const ProgramOutcome result = RunRedirected(c.redirection);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.redirection;
    // The Errors entry is said first, among the findings.
    const std::string finding =
        c.errors ? "Error: File name can't be stored - " + DriveFormOf(root.Path() / "tree") + "cr?name\n" : "";
    EXPECT_EQ(result.standardError,
              finding + "korvelin: could not write the final status and statistics to standard output: " +
                  c.cause + "\n")
        << c.redirection;
  }
  // A run that stopped early keeps its 2.
  std::filesystem::create_directory(root.Path() / "work/KORVELIN.TMP");
  EXPECT_EQ(RunRedirected(">/dev/full").exitCode, 2);
}

}  // namespace
