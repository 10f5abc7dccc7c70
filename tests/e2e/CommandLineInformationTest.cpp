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

// The answer comes before any window, profile or file: even with a display that cannot be
// reached the program prints, writes nothing and ends with 0.
TEST_P(CommandLineInformationTest, PrintsWithoutWindowOrFilesAndEndsWithZero) {
  for (const char* display : {"", ":97"}) {
    TemporaryDirectory work;
    ProgramRun run;
    run.arguments = GetParam().arguments;
    run.workingDirectory = work.Path();
    if (display[0] != '\0') run.environment = {{"DISPLAY", display}};
    ProgramOutcome result = RunProgram(run);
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
                         "  1  the run finished with entries in its Errors list\n",
                         "  2  the run stopped early or could not start\n", "korvelin.ini", "PROFILE.PTH",
                         "KORVELIN.CHK", "~/.local/share/korvelin", "KORVELIN_METRICS_DIR"}},
        InformationCase{{"--version"}, {"korvelin " KORVELIN_VERSION "\n", "MIT License"}},
        // Only the first argument counts, as for a profile; later arguments are not looked at.
        InformationCase{{"--version", "-a"}, {"korvelin " KORVELIN_VERSION "\n"}}));

// The usage lines fit a terminal of 80 columns.
TEST(CommandLineInformation, UsageLinesFitEightyColumns) {
  TemporaryDirectory work;
  ProgramOutcome result = RunProgram({.arguments = {"--help"}, .workingDirectory = work.Path(), .environment = {}});
  for (const std::string& line : result.OutputLines()) EXPECT_LE(line.size(), 80u) << line;
}

// Only the two exact words are requests: "--Help" stays a profile name like any other first
// argument, so without a display and without -a the program gives its usual notice.
TEST(CommandLineInformation, OtherSpellingsStayProfileNames) {
  TemporaryDirectory work;
  ProgramOutcome result = RunProgram({.arguments = {"--Help"}, .workingDirectory = work.Path(), .environment = {}});
  ASSERT_TRUE(result.exited) << result.Describe();
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardOutput, "");
  EXPECT_NE(result.standardError.find("the window needs a display"), std::string::npos);
}

}  // namespace
