// A display that cannot be reached is no display: with -a the run is unattended, without it the
// program says it needs a display and ends; it never dies of Qt's failure to open the display.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/ProgramProcess.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/XvfbServer.h"

namespace {

using Environment = std::vector<std::pair<std::string, std::string>>;

enum class Display { Nothing, RefusedAuthorisation, StaleWayland };

struct DisplayCase {
  const char* name;
  Display display;
};

class UnreachableDisplayTest : public ::testing::TestWithParam<DisplayCase> {
 protected:
  UnreachableDisplayTest() {
    std::filesystem::create_directories(root.Path() / "work");
    std::filesystem::create_directories(root.Path() / "runtime");
    root.WriteFile("tree/a.txt", "alpha");
    root.WriteFile("work/KORVELIN.PTH", "Recursive\n1\n" + DriveFormOf(root.Path() / "tree") + "\n");
  }

  // The display variables of the case; empty when the case cannot be made here.
  Environment DisplayEnvironment(Display display) {
    switch (display) {
      case Display::Nothing:
        return {{"DISPLAY", UnusedXDisplay()}};
      case Display::RefusedAuthorisation:
        if (!server.Running()) return {};
        return {{"DISPLAY", server.Display()}, {"XAUTHORITY", server.WrongAuthority()}};
      case Display::StaleWayland:
        root.WriteFile("runtime/wayland-0", "");
        return {{"WAYLAND_DISPLAY", "wayland-0"},
                {"XDG_RUNTIME_DIR", (root.Path() / "runtime").string()},
                {"XDG_SESSION_TYPE", "wayland"}};
    }
    return {};
  }

  ProgramOutcome Run(std::vector<std::string> arguments, Environment environment) {
    ProgramRun run;
    run.arguments = std::move(arguments);
    run.workingDirectory = root.Path() / "work";
    run.environment = std::move(environment);
    return RunProgram(run);
  }

  TemporaryDirectory root;
  XvfbServer server{root.Path().string()};
};

TEST_P(UnreachableDisplayTest, WithoutAutoRunTheProgramSaysItNeedsADisplayAndEnds) {
  Environment environment = DisplayEnvironment(GetParam().display);
  if (environment.empty()) GTEST_SKIP() << "Xvfb and xauth are needed (tools/setup.sh installs them)";
  ProgramOutcome result = Run({}, environment);
  EXPECT_TRUE(result.exited) << result.Describe();  // not a death by a signal (a core dump)
  EXPECT_EQ(result.exitCode, 0) << result.Describe();
  EXPECT_NE(result.standardError.find("the window needs a display"), std::string::npos)
      << result.standardError;
  EXPECT_EQ(result.standardOutput, "");
  EXPECT_FALSE(std::filesystem::exists(root.Path() / "tree/KORVELIN.CHK"));
}

TEST_P(UnreachableDisplayTest, WithAutoRunTheRunIsUnattendedAsWithoutADisplay) {
  Environment environment = DisplayEnvironment(GetParam().display);
  if (environment.empty()) GTEST_SKIP() << "Xvfb and xauth are needed (tools/setup.sh installs them)";
  ProgramOutcome unattended = Run({"KORVELIN", "-a"}, environment);
  EXPECT_TRUE(unattended.exited) << unattended.Describe();
  EXPECT_NE(unattended.standardOutput.find("Number of New files added:1"), std::string::npos)
      << unattended.standardOutput << unattended.standardError;
  EXPECT_TRUE(std::filesystem::exists(root.Path() / "tree/KORVELIN.CHK"));
  // The same as a run without any display: the second run finds nothing new.
  ProgramOutcome again = Run({"KORVELIN", "-a"}, environment);
  ProgramOutcome without = Run({"KORVELIN", "-a"}, {});
  EXPECT_EQ(again.exitCode, without.exitCode);
  EXPECT_EQ(unattended.exitCode, 0);
  EXPECT_EQ(again.OutputLines().size(), without.OutputLines().size());
}

INSTANTIATE_TEST_SUITE_P(
    Displays, UnreachableDisplayTest,
    ::testing::Values(DisplayCase{"NothingListens", Display::Nothing},
                      DisplayCase{"AuthorisationRefused", Display::RefusedAuthorisation},
                      DisplayCase{"StaleWaylandDisplay", Display::StaleWayland}),
    [](const ::testing::TestParamInfo<DisplayCase>& info) { return std::string(info.param.name); });

}  // namespace
