// An unattended run never turns a path list it cannot use into an empty combined file: it stops
// before checking, writes nothing and exits with 2.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/ExpectedRecords.h"
#include "tests/support/ProgramProcess.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

// Pins down what an unattended run does with an unusable path list. SetUp makes five files and one
// good run, then keeps copies of the stored data, settings and log. Each parameterized case swaps
// Daily.PTH for a bad one, runs again and compares exit code, messages and files with those
// copies. Two plain tests cover the lists that must still run: one with a byte order mark, and
// none at all where no data is stored yet.
constexpr int64_t kTime = 1614870368;
// Compared whole with standard error, so the run of blanks inside the message counts too.
constexpr char kImproper[] =
    "Daily.PTH Error: Daily.PTH file improper format - it will be          overwritten if Save Paths is set\n";

// Keeps NUL bytes inside a literal, where building from a plain pointer would stop at the first
// one. N counts the closing NUL, hence N - 1: the NulInAPath list has N = 29 and gives 28 bytes,
// not the 23 before its NUL.
template <size_t N>
std::string Bytes(const char (&text)[N]) {
  return std::string(text, N - 1);
}

struct ListCase {
  const char* name;
  std::string list;  // "<none>": no path list; "<directory>": a directory in its place
  int exitCode;
  std::string standardError;
};

class UnattendedPathListTest : public ::testing::TestWithParam<ListCase> {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(root.Path() / "work");
    for (int i = 0; i < 5; ++i) SetFileTime(root.WriteFile("tree/file" + std::to_string(i), "content"), kTime);
    tree = DriveFormOf(root.Path() / "tree");
    root.WriteFile("work/Daily.PTH", "Recursive One\r\n1\r\n" + tree + "\r\n");
    root.WriteFile("work/korvelin.ini", "[Daily]\r\nlogfile=Y\r\n");
    ASSERT_EQ(Run().exitCode, 0);
    stored = root.ReadFile("work/Daily.ALL");
    // Read back after the run, not taken from the text written above, because a run adds the
    // options missing from the section.
    settings = root.ReadFile("work/korvelin.ini");
    log = root.ReadFile("work/Daily.log");
    // Guards the later comparisons: two empty texts would be equal as well.
    ASSERT_NE(stored.find("file4"), std::string::npos);
  }
  ProgramOutcome Run() {
    ProgramRun run;
    run.arguments = {"Daily", "-a"};
    run.workingDirectory = root.Path() / "work";
    return RunProgram(run);
  }
  TemporaryDirectory root;
  std::string tree;
  std::string stored;
  std::string settings;
  std::string log;
};

TEST_P(UnattendedPathListTest, AListThatCannotBeUsedStopsTheRunBeforeItWritesAnything) {
  const ListCase& c = GetParam();
  // The good list from SetUp has to go first, since a directory can't be created over a file.
  std::filesystem::remove(root.Path() / "work/Daily.PTH");
  if (c.list == "<directory>") {
    std::filesystem::create_directory(root.Path() / "work/Daily.PTH");
  } else if (c.list != "<none>") {
    root.WriteFile("work/Daily.PTH", c.list);
  }
  const ProgramOutcome outcome = Run();
  EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.Describe();
  EXPECT_EQ(outcome.standardError, c.standardError);
  EXPECT_EQ(root.ReadFile("work/Daily.ALL"), stored) << "the stored data changed";
  if (c.exitCode == 2) {
    // This one line is the whole output: a run stopped here prints no statistics.
    EXPECT_EQ(outcome.standardOutput, "Done - Stopped early due to error.\n");
    EXPECT_EQ(root.ReadFile("work/korvelin.ini"), settings);
    EXPECT_EQ(root.ReadFile("work/Daily.log"), log);
    if (c.list != "<none>" && c.list != "<directory>") {
      EXPECT_EQ(root.ReadFile("work/Daily.PTH"), c.list);
    }
    // Checks both ways at once: a missing list isn't created, and a list or directory in its place
    // isn't removed.
    EXPECT_EQ(c.list == "<none>", !root.Exists("work/Daily.PTH"));
  } else {
    EXPECT_EQ(outcome.OutputLines().at(0), "Done");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, UnattendedPathListTest,
    ::testing::Values(
        ListCase{"Missing", "<none>", 2,
                 "Korvelin Error: Can't find Daily.PTH - no profile of that name here, nothing is checked\n"},
        ListCase{"Empty", "", 2, "Korvelin Error: Daily.PTH has no paths to check - Daily.ALL is kept\n"},
        ListCase{"NoPaths", "Recursive One\r\n0\r\n", 2,
                 "Korvelin Error: Daily.PTH has no paths to check - Daily.ALL is kept\n"},
        ListCase{"CarriageReturnsOnly", "Recursive One\r1\rc:\\data\r", 2, kImproper},
        ListCase{"UnknownMode", "Recursive Once\r\n1\r\nc:\\data\r\n", 2, kImproper},
        ListCase{"NulInAPath", Bytes("Recursive One\r\n1\r\nc:\\da\0ta\r\n"), 2, kImproper},
        ListCase{"Unreadable", "<directory>", 2, "Korvelin Error: Can't read Daily.PTH\n"}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

// A byte order mark that an editor put before the mode line is passed over.
TEST_F(UnattendedPathListTest, AByteOrderMarkBeforeTheModeLineIsIgnored) {
  // TEST_F works on this parameterized fixture only as long as SetUp and Run don't call GetParam.
  // The escape \xBF ends before the R because R is no hex digit.
  root.WriteFile("work/Daily.PTH", "\xEF\xBB\xBFRecursive One\r\n1\r\n" + tree + "\r\n");
  const ProgramOutcome outcome = Run();
  EXPECT_EQ(outcome.exitCode, 0) << outcome.Describe();
  EXPECT_EQ(outcome.standardError, "");
  EXPECT_EQ(outcome.OutputLines().at(1), "Number of files compared correctly:5   Total number of current files:5");
  EXPECT_EQ(root.ReadFile("work/Daily.ALL"), stored);
}

// A misspelt profile (no path list at all) or a path list without paths never passes for a
// checked profile, whatever the storage mode and with or without stored data: exit status 2,
// a line that says why, and no file made (no settings section, no path list, no stored data, no
// log), also with the options that write files switched on for every profile.
TEST(UnattendedMisconfiguredProfileTest, IsRefusedWithTwoAndWritesNothing) {
  struct Case {
    const char* list;  // nullptr: none
    const char* standardError;
  };
  const Case cases[] = {
      {nullptr, "Korvelin Error: Can't find Nigthly.PTH - no profile of that name here, nothing is checked\n"},
      {"Recursive\r\n0\r\n", "Korvelin Error: Nigthly.PTH has no paths to check - nothing is checked\n"},
      {"Recursive One\r\n0\r\n", "Korvelin Error: Nigthly.PTH has no paths to check - nothing is checked\n"},
  };
  for (const Case& c : cases) {
    TemporaryDirectory root;
    std::filesystem::create_directories(root.Path() / "work");
    const std::string settings = "[Nightly]\r\ntextout=Y\r\nlogfile=Y\r\n";
    root.WriteFile("work/korvelin.ini", settings);
    if (c.list != nullptr) root.WriteFile("work/Nigthly.PTH", c.list);
    ProgramRun run;
    run.arguments = {"Nigthly", "-a"};
    run.workingDirectory = root.Path() / "work";
    run.environment = {{"KORVELIN_METRICS_DIR", (root.Path() / "work").string()}};
    const ProgramOutcome outcome = RunProgram(run);
    EXPECT_EQ(outcome.exitCode, 2) << outcome.Describe();
    EXPECT_EQ(outcome.standardError, c.standardError);
    EXPECT_EQ(outcome.standardOutput, "Done - Stopped early due to error.\n");
    EXPECT_EQ(root.ReadFile("work/korvelin.ini"), settings);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root.Path() / "work")) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = {"korvelin.ini", "korvelin.lck", "korvelin_Nigthly.prom"};
    if (c.list != nullptr) expected.insert(expected.begin() + 1, "Nigthly.PTH");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    // The metrics say that this start failed.
    EXPECT_NE(root.ReadFile("work/korvelin_Nigthly.prom").find("korvelin_run_exit_status{profile=\"Nigthly\""),
              std::string::npos);
    EXPECT_NE(root.ReadFile("work/korvelin_Nigthly.prom").find("} 2\n"), std::string::npos);
  }
}

}  // namespace
