#include "platform/files/FailureInjection.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/files/AtomicReplace.h"
#include "platform/files/FileOperations.h"
#include "platform/files/TextFile.h"
#include "tests/platform/files/TemporaryDrive.h"

namespace {

// The setting is read once per process, so every case runs in a child process of its own,
// which answers through its exit code.
class FailureInjectionTest : public TemporaryDriveTest {
 protected:
  template <typename Work>
  int InChild(const char* setting, Work work) {
    pid_t child = fork();
    if (child == 0) {
      if (setting != nullptr) setenv("KORVELIN_FAIL_IO", setting, 1);
      _exit(work());
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }

  // Writes three files one after another; answers 1 + the index of the first that failed, or 0.
  static int WriteThree() {
    for (int k = 0; k < 3; ++k) {
      TextFile file;
      const std::string path = "c:\\file" + std::to_string(k) + ".txt";
      if (!file.Open(path.c_str(), TextMode::Write)) return 10 + k;
      file.Write("text\n");
      if (!file.Sync()) return 20 + k + (errno == ENOSPC ? 5 : 0);
      if (!file.Close()) return 30 + k;
    }
    return 0;
  }
};

TEST_F(FailureInjectionTest, OnlyTheNamedCallOfTheNamedOperationFails) {
  struct Case {
    const char* setting;
    int answer;
  };
  const Case cases[] = {
      {nullptr, 0},          {"create:2:EIO", 11}, {"write:1:EIO", 20},  {"write:3:ENOSPC", 27},
      {"sync:2:EIO", 21},    {"close:3:EIO", 32},  {"write:4:EIO", 0},   {"rename:1:EIO", 0},
      {"unknown:1:EIO", 0},  {"write:0:EIO", 0},   {"write", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InChild(c.setting, WriteThree), c.answer) << (c.setting ? c.setting : "(none)");
  }
}

TEST_F(FailureInjectionTest, AFailedRenameOfAReplacementKeepsTheOldFile) {
  WriteBytes("target.txt", "old");
  const int answer = InChild("rename:1:EIO", [] {
    ReplacementFile replacement;
    if (!replacement.Begin("c:\\target.txt", "target.tmp")) return 1;
    replacement.File().Write("new\n");
    if (replacement.Commit()) return 2;
    // The next rename is a call of its own and succeeds.
    return RenameFile("c:\\target.txt", "c:\\renamed.txt") ? 0 : 3;
  });
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(ReadBytes("renamed.txt"), "old");
  EXPECT_FALSE(std::filesystem::exists(Real("target.tmp")));
}

}  // namespace
