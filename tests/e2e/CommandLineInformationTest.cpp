#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ProgramProcess.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

struct InformationCase {
  std::vector<std::string> arguments;
  std::vector<std::string> expectedTexts;  ///< each must appear in standard output
};

class CommandLineInformationTest : public ::testing::TestWithParam<InformationCase> {};

// The program started in the empty directory work, with DISPLAY set to display unless empty.
ProgramOutcome RunIn(const TemporaryDirectory& work, const std::vector<std::string>& arguments,
                     const std::string& display) {
  ProgramRun run;
  run.arguments = arguments;
  run.workingDirectory = work.Path();
  if (!display.empty()) run.environment = {{"DISPLAY", display}};
  return RunProgram(run);
}

// The answer comes before any window, profile or file: even with a display that cannot be
// reached the program prints, writes nothing and ends with 0.
TEST_P(CommandLineInformationTest, PrintsWithoutWindowOrFilesAndEndsWithZero) {
  for (const char* display : {"", ":97"}) {
    TemporaryDirectory work;
    const ProgramOutcome result = RunIn(work, GetParam().arguments, display);
    ASSERT_TRUE(result.exited) << result.Describe();
    EXPECT_EQ(result.exitCode, 0) << display;
    EXPECT_EQ(result.standardError, "") << display;
    for (const std::string& text : GetParam().expectedTexts) {
      EXPECT_NE(result.standardOutput.find(text), std::string::npos) << text;
    }
    EXPECT_TRUE(std::filesystem::is_empty(work.Path())) << display;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Requests, CommandLineInformationTest,
    ::testing::Values(
        InformationCase{{"--help"},
                        {"Usage: korvelin [PROFILE [-a]]\n", "  0  the run finished and its Errors list is empty\n",
                         "  1  the run finished with entries in its Errors list, or a report file,\n",
                         "  2  the run stopped early or could not start (also: a missing or empty\n", "korvelin.ini", "PROFILE.PTH",
                         "KORVELIN.CHK", "~/.local/share/korvelin", "KORVELIN_METRICS_DIR"}},
        InformationCase{{"-h"}, {"Usage: korvelin [PROFILE [-a]]\n", "KORVELIN_REPORT"}},
        InformationCase{{"--version"}, {"korvelin " KORVELIN_VERSION "\n", "MIT License"}}));

// The usage lines fit a terminal of 80 columns.
TEST(CommandLineInformation, UsageLinesFitEightyColumns) {
  TemporaryDirectory work;
  ProgramOutcome result = RunProgram({.arguments = {"--help"}, .workingDirectory = work.Path(), .environment = {}});
  for (const std::string& line : result.OutputLines()) EXPECT_LE(line.size(), 80u) << line;
}

struct RefusedCase {
  std::vector<std::string> arguments;
  std::string problem;  ///< the first line on standard error
};

class RefusedCommandLineTest : public ::testing::TestWithParam<RefusedCase> {};

// An unknown option is never taken for a profile and an extra argument is never ignored: the
// program says what it refuses, shows the usage on standard error, makes no file and ends with 2,
// with or without a display (which it never opens for it).
TEST_P(RefusedCommandLineTest, SaysWhatIsWrongShowsTheUsageAndEndsWithTwo) {
  for (const char* display : {"", ":97"}) {
    TemporaryDirectory work;
    const ProgramOutcome result = RunIn(work, GetParam().arguments, display);
    ASSERT_TRUE(result.exited) << result.Describe();
    EXPECT_EQ(result.exitCode, 2) << display;
    EXPECT_EQ(result.standardOutput, "") << display;
    EXPECT_TRUE(result.standardError.starts_with("korvelin: " + GetParam().problem + "\n\nUsage: korvelin [PROFILE [-a]]\n"))
        << result.standardError;
    EXPECT_TRUE(std::filesystem::is_empty(work.Path())) << display;
  }
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, RefusedCommandLineTest,
    ::testing::Values(RefusedCase{{"--bogus", "-a"}, "unknown option '--bogus'"},
                      RefusedCase{{"--Help"}, "unknown option '--Help'"},
                      RefusedCase{{"-a"}, "unknown option '-a'"},
                      RefusedCase{{"-\x1b[2J"}, "unknown option '-?[2J'"},
                      RefusedCase{{"Daily", "-A"}, "unknown option '-A'"},
                      RefusedCase{{"Daily", "extra"}, "extra argument 'extra'"},
                      RefusedCase{{"Daily", "-a", "extra"}, "extra argument 'extra'"},
                      RefusedCase{{"--version", "-a"}, "extra argument '-a' after --version"},
                      RefusedCase{{"-h", "Daily"}, "extra argument 'Daily' after -h"}));

}  // namespace
