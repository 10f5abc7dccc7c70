// A display that goes away during a run in the window ends the run as a hang-up signal does:
// the run stops as Abort stops it, the end of the run takes place, and the exit status is that
// of a stopped run; Qt's own end of the process (exit 1 or a core dump) never comes.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/system/TestHooks.h"
#include "tests/e2e/ExpectedRecords.h"
#include "tests/support/ProgramProcess.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/XvfbServer.h"

namespace {

#if KORVELIN_HAVE_QT
TEST(DisplayLostTest, AnXDisplayThatEndsDuringARunStopsItAsAHangUpDoes) {
  if (!kTestHooksBuilt) GTEST_SKIP() << "this build has no test hooks";
  TemporaryDirectory root;
  XvfbServer server(root.Path().string());
  if (!server.Running()) GTEST_SKIP() << "Xvfb and xauth are needed (tools/setup.sh installs them)";
  std::filesystem::create_directories(root.Path() / "work");
  constexpr int kFiles = 300;
  constexpr int64_t kTime = 1614870368;
  for (int i = 0; i < kFiles; ++i) {
    SetFileTime(root.WriteFile("tree/file" + std::to_string(i), std::string(2000, 'x')), kTime);
  }
  root.WriteFile("work/Daily.PTH", "Recursive One\n1\n" + DriveFormOf(root.Path() / "tree") + "\n");
  ProgramRun run;
  run.arguments = {"Daily", "-a"};
  run.workingDirectory = root.Path() / "work";
  ASSERT_EQ(RunProgram(run).exitCode, 0);  // without a display: the data is stored
  const std::string stored = root.ReadFile("work/Daily.ALL");
  for (int i = 0; i < kFiles; ++i) SetFileTime(root.Path() / ("tree/file" + std::to_string(i)), kTime + 60);

  // In the window: the program holds itself (SIGSTOP) at its 20th pump, in the middle of the
  // run; then the X server is killed and the program let go on.
  run.executable = "/bin/sh";
  run.arguments = {"-c",
                   "\"$0\" Daily -a & program=$!; "
                   "until grep -q '^State:.*T' /proc/$program/status 2>/dev/null; do sleep 0.01; done; "
                   "kill -KILL " + std::to_string(server.Pid()) +
                       "; sleep 0.3; kill -CONT $program; wait $program",
                   KORVELIN_EXECUTABLE};
  // Under the leak checker: libdbus and fontconfig, which Qt uses on X, keep allocations of
  // their own to the end; they are not the program's.
  root.WriteFile("leaks.supp", "leak:libdbus-1.so\nleak:libfontconfig.so\n");
  run.environment = {{"DISPLAY", server.Display()},
                     {"XAUTHORITY", server.GoodAuthority()},
                     {"KORVELIN_SIGNAL_AT_PUMP", "19:20"},
                     {"LSAN_OPTIONS", "suppressions=" + (root.Path() / "leaks.supp").string()}};
  run.timeLimitMilliseconds = 60000;
  const ProgramOutcome lost = RunProgram(run);
  EXPECT_TRUE(lost.exited) << lost.Describe();
  EXPECT_EQ(lost.exitCode, 2) << lost.Describe();  // stopped early, as by a signal
  EXPECT_NE(lost.standardError.find("connection to the display was lost"), std::string::npos)
      << lost.Describe();
  // One File mode keeps the old combined file when a run stops.
  EXPECT_EQ(root.ReadFile("work/Daily.ALL"), stored);
  EXPECT_FALSE(root.Exists("work/KORVELIN.TMP"));
}
#endif

}  // namespace
