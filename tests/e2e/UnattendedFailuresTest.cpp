#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/ExpectedRecords.h"
#include "tests/support/LocaleEnvironment.h"
#include "tests/support/ProgramProcess.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

using Texts = std::vector<std::string>;

constexpr int64_t kTime = 1614870368;

// Failures of an unattended run: told on standard error as "title: text", the run goes on
// to its end; the exit code is 2 where the run stopped early or its data was not stored.
class UnattendedFailuresTest : public ::testing::Test {
 protected:
  UnattendedFailuresTest() { std::filesystem::create_directories(root.Path() / "work"); }

  // A tree of count files, checked in one combined file by the profile Daily.
  std::string MakeTree(int count) {
    for (int i = 0; i < count; ++i) {
      SetFileTime(root.WriteFile("tree/file" + std::to_string(i) + ".txt", "content"), kTime);
    }
    const std::string tree = DriveFormOf(root.Path() / "tree");
    root.WriteFile("work/Daily.PTH", "Recursive One\n1\n" + tree + "\n");
    return tree;
  }
  ProgramOutcome Run(uint64_t fileSizeLimit = 0,
                     std::vector<std::pair<std::string, std::string>> environment = {}, int exitCode = 0) {
    ProgramOutcome result =
        RunProgram({{"Daily", "-a"}, root.Path() / "work", std::move(environment), fileSizeLimit});
    EXPECT_EQ(result.exitCode, exitCode);
    return result;
  }
  // Standard output has plain LF line ends.
  Texts Output(const ProgramOutcome& result) {
    EXPECT_EQ(result.standardOutput.find('\r'), std::string::npos);
    return result.OutputLines();
  }

  TemporaryDirectory root;
};

TEST_F(UnattendedFailuresTest, AFullDiskKeepsTheOldCombinedFile) {
  MakeTree(100);
  ASSERT_EQ(Run().standardError, "");
  const std::string old = root.ReadFile("work/Daily.ALL");
  ASSERT_GT(old.size(), 2048u);
  SetFileTime(root.WriteFile("tree/added.txt", "added"), kTime);
  ProgramOutcome full = Run(2048, {}, 2);
  EXPECT_EQ(full.standardError, "Korvelin Error: Error writing KORVELIN.TMP - old data kept\n");
  EXPECT_EQ(root.ReadFile("work/Daily.ALL"), old);
  EXPECT_FALSE(root.Exists("work/KORVELIN.TMP"));
  ASSERT_FALSE(Output(full).empty());
  EXPECT_EQ(Output(full)[0], "Done");
  // With room again the next run finds the new file.
  ProgramOutcome next = Run();
  EXPECT_EQ(next.standardError, "");
  EXPECT_EQ(Output(next)[2], "Number of New files added:1    Number of Old files deleted:0");
}

TEST_F(UnattendedFailuresTest, WithoutATemporaryTheRunEndsEarlyButShowsItsStatistics) {
  MakeTree(1);
  std::filesystem::create_directory(root.Path() / "work/KORVELIN.TMP");
  ProgramOutcome result = Run(0, {}, 2);
  EXPECT_EQ(result.standardError, "Korvelin Error: Can't write to KORVELIN.TMP - Aborting\n");
  const Texts output = Output(result);
  ASSERT_EQ(output.size(), 6u);
  EXPECT_EQ(output[0], "Done - Stopped early due to error.");
  EXPECT_EQ(output[1], "Number of files compared correctly:0   Total number of current files:0");
  EXPECT_EQ(output[5].substr(0, output[5].find("   ")), "Paths checked:0");
  EXPECT_FALSE(root.Exists("work/Daily.ALL"));
}

TEST_F(UnattendedFailuresTest, AReportFileThatCannotBeWrittenLeavesTheOthers) {
  const std::string tree = MakeTree(1);
  root.WriteFile("work/korvelin.ini", "[Daily]\ntextout=Y\nlogfile=Y\n");
  std::filesystem::create_directory(root.Path() / "work/Daily.NEW");
  std::filesystem::create_directory(root.Path() / "work/Daily.log");
  // The files it could not write make the exit status 1.
  ProgramOutcome result = Run(0, {}, 1);
  EXPECT_EQ(result.standardError,
            "Korvelin Report Output: Can't write to Daily.log\n"
            "Korvelin Report Output: Can't write to Daily.NEW\n");
  for (const char* extension : {"DEL", "CHG", "BAD", "ERR"}) {
    EXPECT_TRUE(root.Exists(std::string("work/Daily.") + extension)) << extension;
  }
  EXPECT_EQ(Output(result)[0], "Done");
  // The setting file keeps logfile on: only this run could not log.
  EXPECT_NE(root.ReadFile("work/korvelin.ini").find("logfile=Y"), std::string::npos);
}

// A user locale with a comma as decimal separator and a point between groups, compiled into a
// private locale directory; the program's own files keep the C locale's numbers.
TEST_F(UnattendedFailuresTest, TheUserLocaleShapesOnlyTheStatistics) {
  const std::filesystem::path locales = root.Path() / "locales";
  std::filesystem::create_directory(locales);
  if (!CompileNumericLocale(locales, "xx_COMMA", "<U002C>", "<U002E>", "3;3", "ANSI_X3.4-1968")) {
    GTEST_SKIP() << "localedef cannot build a test locale here";
  }
  SetFileTime(root.WriteFile("tree/big.txt", std::string(1234, 'b')), kTime);
  const std::string tree = DriveFormOf(root.Path() / "tree");
  root.WriteFile("work/Daily.PTH", "Recursive One\n1\n" + tree + "\n");
  // With LOCPATH set the C library keeps its copy of the path list for good; a leak checker in
  // a sanitizer build of the program is told to let it be.
  const std::filesystem::path suppressions = locales / "leaks.supp";
  std::ofstream(suppressions) << "leak:__argz_add_sep\n";
  const char* leakOptions = std::getenv("LSAN_OPTIONS");
  const std::string leaks = (leakOptions != nullptr && leakOptions[0] != '\0'
                                 ? std::string(leakOptions) + ":"
                                 : std::string()) +
                            "print_suppressions=0:suppressions=" + suppressions.string();
  ProgramOutcome result = Run(0, {{"LOCPATH", locales.string()},
                                 {"LC_ALL", "xx_COMMA"},
                                 {"LSAN_OPTIONS", leaks}});
  EXPECT_EQ(result.standardError, "");
  const Texts output = Output(result);
  ASSERT_EQ(output.size(), 6u);
  EXPECT_NE(output[4].find(" secs.  Number of bytes checked:1.234"), std::string::npos) << output[4];
  EXPECT_NE(output[4].find(","), std::string::npos) << "the seconds carry a decimal comma";
  EXPECT_EQ(root.ReadFile("work/Daily.ALL").find("1234\t3/4/21\t3:06:08 PM\t"),
            std::string("korvelin1.5\r\n\t1\t" + tree + "\r\n").size());
}

}  // namespace
