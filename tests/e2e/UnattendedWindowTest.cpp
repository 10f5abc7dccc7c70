// An unattended run with a display at hand never waits on a message box: nobody is there to
// answer it. Its messages go to standard error and the run ends by itself.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/ExpectedRecords.h"
#include "tests/support/ProgramProcess.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/XvfbServer.h"

namespace {

#if KORVELIN_HAVE_QT
TEST(UnattendedWindowTest, MessagesOfAnUnattendedRunGoToStandardErrorEvenWithADisplay) {
  TemporaryDirectory root;
  XvfbServer server(root.Path().string());
  if (!server.Running()) GTEST_SKIP() << "Xvfb and xauth are needed (tools/setup.sh installs them)";
  struct Case {
    const char* list;  // the path list; nullptr: none
    int exitCode;
    const char* message;
  };
  const Case cases[] = {
      {nullptr, 2, "Korvelin Error: Can't find Daily.PTH - no profile of that name here, nothing is checked\n"},
      {"Recursive Once\r\n", 2, "Daily.PTH Error: Daily.PTH file improper format"},
      {"<log>", 1, "Korvelin Report Output: Can't write to Daily.log\n"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(root.Path() / "work");
    std::filesystem::create_directories(root.Path() / "work");
    root.WriteFile("tree/a.txt", "a");
    if (c.list != nullptr && c.list == std::string("<log>")) {
      root.WriteFile("work/Daily.PTH", "Recursive One\r\n1\r\n" + DriveFormOf(root.Path() / "tree") + "\r\n");
      root.WriteFile("work/korvelin.ini", "[Daily]\r\nlogfile=Y\r\n");
      std::filesystem::create_directory(root.Path() / "work/Daily.log");
    } else if (c.list != nullptr) {
      root.WriteFile("work/Daily.PTH", c.list);
    }
    ProgramRun run;
    run.arguments = {"Daily", "-a"};
    run.workingDirectory = root.Path() / "work";
    // Under the leak checker: libdbus and fontconfig, which Qt uses on X, keep allocations of
    // their own to the end; they are not the program's.
    root.WriteFile("leaks.supp", "leak:libdbus-1.so\nleak:libfontconfig.so\n");
    run.environment = {{"DISPLAY", server.Display()},
                       {"XAUTHORITY", server.GoodAuthority()},
                       {"LSAN_OPTIONS", "suppressions=" + (root.Path() / "leaks.supp").string()}};
    run.timeLimitMilliseconds = 20000;
    const ProgramOutcome outcome = RunProgram(run);
    ASSERT_TRUE(outcome.exited) << outcome.Describe();
    EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.Describe();
    EXPECT_NE(outcome.standardError.find(c.message), std::string::npos) << outcome.Describe();
  }
}
#endif

}  // namespace
