// A build configured the ordinary way, as installed and packaged programs are, reads none of the
// variables that steer test builds. Each case also runs this build's own program with the same
// setting, so that a variable that steers nothing at all cannot pass for one that is ignored.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/ExpectedRecords.h"
#include "tests/support/ProgramProcess.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

constexpr int64_t kTime = 1614870368;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class DefaultBuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(KORVELIN_DEFAULT_EXECUTABLE)) << KORVELIN_DEFAULT_EXECUTABLE;
    std::filesystem::create_directories(root.Path() / "work");
    SetFileTime(root.WriteFile("tree/file.txt", "content"), kTime);
    root.WriteFile("work/Daily.PTH", "Recursive One\n1\n" + DriveFormOf(root.Path() / "tree") + "\n");
  }
  ProgramOutcome Run(const std::string& executable, const std::vector<std::pair<std::string, std::string>>& environment) {
    std::filesystem::remove(root.Path() / "work/Daily.ALL");
    return RunProgram({.arguments = {"Daily", "-a"},
                       .workingDirectory = root.Path() / "work",
                       .environment = environment,
                       .executable = executable});
  }
  TemporaryDirectory root;
};

TEST_F(DefaultBuildTest, FailureInjectionIsIgnored) {
  const std::vector<std::pair<std::string, std::string>> failing = {{"KORVELIN_FAIL_IO", "create:1:EIO"}};
  const ProgramOutcome plain = Run(KORVELIN_DEFAULT_EXECUTABLE, failing);
  EXPECT_EQ(plain.exitCode, 0) << plain.standardError;
  EXPECT_FALSE(Contains(plain.standardError, "injected")) << plain.standardError;
  EXPECT_TRUE(Contains(root.ReadFile("work/Daily.ALL"), "file.txt"));

  const ProgramOutcome test = Run(KORVELIN_EXECUTABLE, failing);
  EXPECT_TRUE(Contains(test.standardError, "korvelin: injected EIO failure of create call 1")) << test.standardError;
}

#if KORVELIN_DEFAULT_HAS_QT
// The script draws the window as soon as it waits for input and then closes it; a program that
// ignores the script waits for a user and is ended by timeout(1) after a few seconds.
TEST_F(DefaultBuildTest, ScreenshotScriptIsIgnored) {
  const std::string picture = (root.Path() / "window.png").string();
  const std::vector<std::pair<std::string, std::string>> screenshot = {
      {"QT_QPA_PLATFORM", "offscreen"}, {"KORVELIN_SCREENSHOT", picture}, {"KORVELIN_SCREENSHOT_INPUT", ""}};
  for (const char* program : {KORVELIN_DEFAULT_EXECUTABLE, KORVELIN_EXECUTABLE}) {
    RunProgram({.arguments = {"-s", "KILL", "5", program, "Daily"},
                .workingDirectory = root.Path() / "work",
                .environment = screenshot,
                .executable = "/usr/bin/timeout"});
    EXPECT_EQ(std::filesystem::exists(picture), program == std::string(KORVELIN_EXECUTABLE)) << program;
  }
}
#endif

}  // namespace
