// Stop signals and the file-size limit, sent to the real program at set steps of a run: a test
// build raises the signal itself at a chosen pump of the run (KORVELIN_SIGNAL_AT_PUMP), which
// the kernel delivers like any other.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/system/TestHooks.h"
#include "tests/e2e/ExpectedRecords.h"
#include "tests/support/ProgramProcess.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

constexpr int64_t kTime = 1614870368;
constexpr int kFiles = 40;

struct SignalCase {
  int signal;
  bool oneFile;
};
void PrintTo(const SignalCase& c, std::ostream* out) { *out << "signal " << c.signal << (c.oneFile ? ", one file" : ", every path"); }

class StopSignalTest : public ::testing::TestWithParam<SignalCase> {
 protected:
  void SetUp() override {
    if (!kTestHooksBuilt) GTEST_SKIP() << "this build has no test hooks";
    std::filesystem::create_directories(root.Path() / "work");
    for (int i = 0; i < kFiles; ++i) {
      SetFileTime(root.WriteFile("tree/file" + std::to_string(i), std::string(100000, static_cast<char>('a' + i % 26))), kTime);
    }
    const std::string tree = DriveFormOf(root.Path() / "tree");
    root.WriteFile("work/" + Profile() + ".PTH", std::string(OneFile() ? "Recursive One" : "Recursive") + "\n1\n" + tree + "\n");
    root.WriteFile("work/korvelin.ini", "[" + Profile() + "]\nlogfile=Y\n");
    ASSERT_EQ(Run().exitCode, 0);
    // Every file changes its time, so a whole run would store new data for every one.
    for (int i = 0; i < kFiles; ++i) SetFileTime(root.Path() / ("tree/file" + std::to_string(i)), kTime + 60);
    old = Stored();
  }
  bool OneFile() const { return GetParam().oneFile; }
  std::string Profile() const { return OneFile() ? "Daily" : "KORVELIN"; }
  std::string Stored() const { return root.ReadFile(OneFile() ? "work/Daily.ALL" : "tree/KORVELIN.CHK"); }
  ProgramOutcome Run(const std::string& signals = "") {
    ProgramRun run;
    run.arguments = {Profile(), "-a"};
    run.workingDirectory = root.Path() / "work";
    if (!signals.empty()) run.environment = {{"KORVELIN_SIGNAL_AT_PUMP", signals}};
    return RunProgram(run);
  }
  TemporaryDirectory root;
  std::string old;
};

TEST_P(StopSignalTest, AStopSignalEndsTheRunAsAbortDoesAndKeepsTheOldData) {
  const std::string log = root.ReadFile("work/" + Profile() + ".log");
  const ProgramOutcome stopped = Run(std::to_string(GetParam().signal) + ":20");
  EXPECT_EQ(stopped.exitCode, 2) << stopped.Describe();
  const std::vector<std::string> lines = stopped.OutputLines();
  ASSERT_EQ(lines.size(), 6u) << stopped.standardOutput;
  EXPECT_EQ(lines[0], "Done - Stopped early at user request.");
  EXPECT_TRUE(lines[1].starts_with("Number of files compared correctly:"));
  EXPECT_TRUE(lines[5].starts_with("Paths checked:1"));
  EXPECT_EQ(Stored(), old);
  EXPECT_FALSE(root.Exists("work/KORVELIN.TMP"));
  // The log block of the stopped run follows the first run's.
  const std::string logNow = root.ReadFile("work/" + Profile() + ".log");
  ASSERT_GT(logNow.size(), log.size());
  EXPECT_EQ(logNow.substr(0, log.size()), log);
  EXPECT_NE(logNow.find("Korvelin Run Finished: ", log.size()), std::string::npos);

  // Nothing was lost: the next run finds every file changed.
  const ProgramOutcome next = Run();
  EXPECT_EQ(next.exitCode, 0);
  EXPECT_EQ(next.OutputLines().at(3), "Number of Changed files updated:" + std::to_string(kFiles) + "    Number of bad files:0");
}

TEST_P(StopSignalTest, ASecondSignalEndsTheProgramAtOnce) {
  const int first = GetParam().signal;
  const int second = first == SIGINT ? SIGTERM : SIGINT;
  const ProgramOutcome ended = Run(std::to_string(first) + ":20," + std::to_string(second) + ":20");
  ASSERT_TRUE(ended.exited) << ended.Describe();
  EXPECT_TRUE(ended.exitCode == 128 + first || ended.exitCode == 128 + second) << ended.Describe();
  EXPECT_EQ(ended.standardOutput, "");
  EXPECT_EQ(Stored(), old);
  // A temporary it left is the next run's to replace.
  const ProgramOutcome next = Run();
  EXPECT_EQ(next.exitCode, 0) << next.Describe();
  EXPECT_FALSE(root.Exists("work/KORVELIN.TMP"));
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignalTest,
                         ::testing::Values(SignalCase{SIGTERM, true}, SignalCase{SIGINT, true}, SignalCase{SIGHUP, true},
                                           SignalCase{SIGTERM, false}, SignalCase{SIGHUP, false}),
                         [](const ::testing::TestParamInfo<SignalCase>& info) {
                           const char* name = info.param.signal == SIGTERM ? "Term" : info.param.signal == SIGINT ? "Int" : "Hup";
                           return std::string(name) + (info.param.oneFile ? "OneFile" : "EveryPath");
                         });

// A file-size limit (ulimit -f) makes writes beyond it fail instead of ending the program.
TEST(FileSizeLimitTest, AWriteBeyondTheLimitIsAnErrorWritingAndTheOldDataStays) {
  TemporaryDirectory root;
  std::filesystem::create_directories(root.Path() / "work");
  for (int i = 0; i < 100; ++i) SetFileTime(root.WriteFile("tree/file" + std::to_string(i), "content"), kTime);
  root.WriteFile("work/Daily.PTH", "Recursive One\n1\n" + DriveFormOf(root.Path() / "tree") + "\n");
  ProgramRun run;
  run.arguments = {"Daily", "-a"};
  run.workingDirectory = root.Path() / "work";
  ASSERT_EQ(RunProgram(run).exitCode, 0);
  const std::string old = root.ReadFile("work/Daily.ALL");
  ASSERT_GT(old.size(), 2048u);
  SetFileTime(root.WriteFile("tree/added", "added"), kTime);
  // prlimit leaves SIGXFSZ as it finds it: the program itself must ignore it.
  run.arguments = {"--fsize=2048", KORVELIN_EXECUTABLE, "Daily", "-a"};
  run.executable = "/usr/bin/prlimit";
  const ProgramOutcome limited = RunProgram(run);
  ASSERT_TRUE(limited.exited) << limited.Describe();
  EXPECT_EQ(limited.exitCode, 2);
  EXPECT_EQ(limited.standardError, "Korvelin Error: Error writing KORVELIN.TMP - old data kept\n");
  EXPECT_EQ(limited.OutputLines().at(0), "Done");
  EXPECT_EQ(root.ReadFile("work/Daily.ALL"), old);
  EXPECT_FALSE(root.Exists("work/KORVELIN.TMP"));
}

#if KORVELIN_HAVE_QT
// In the window the same signals stop a run and close the program.
TEST(WindowStopSignalTest, ASignalStopsTheWindowsRunOrClosesTheIdleWindow) {
  if (!kTestHooksBuilt) GTEST_SKIP() << "this build has no test hooks";
  TemporaryDirectory root;
  std::filesystem::create_directories(root.Path() / "work");
  for (int i = 0; i < kFiles; ++i) SetFileTime(root.WriteFile("tree/file" + std::to_string(i), std::string(100000, 'x')), kTime);
  root.WriteFile("work/Daily.PTH", "Recursive One\n1\n" + DriveFormOf(root.Path() / "tree") + "\n");
  ProgramRun run;
  run.arguments = {"Daily", "-a"};
  run.workingDirectory = root.Path() / "work";
  run.environment = {{"QT_QPA_PLATFORM", "offscreen"}};
  ASSERT_EQ(RunProgram(run).exitCode, 0);
  const std::string old = root.ReadFile("work/Daily.ALL");
  for (int i = 0; i < kFiles; ++i) SetFileTime(root.Path() / ("tree/file" + std::to_string(i)), kTime + 60);

  run.environment.push_back({"KORVELIN_SIGNAL_AT_PUMP", "15:20"});
  const ProgramOutcome stopped = RunProgram(run);
  EXPECT_EQ(stopped.exitCode, 2) << stopped.Describe();
  EXPECT_EQ(root.ReadFile("work/Daily.ALL"), old);

  // A window waiting for its user closes on SIGTERM; a start without -a exits with 0.
  run.environment = {{"QT_QPA_PLATFORM", "offscreen"}};
  run.arguments = {"-c", "\"$0\" Daily & sleep 1; kill -TERM $!; wait $!", KORVELIN_EXECUTABLE};
  run.executable = "/bin/sh";
  run.timeLimitMilliseconds = 20000;
  const ProgramOutcome closed = RunProgram(run);
  EXPECT_TRUE(closed.exited && closed.exitCode == 0) << closed.Describe();
  EXPECT_EQ(root.ReadFile("work/Daily.ALL"), old);
}
#endif

}  // namespace
