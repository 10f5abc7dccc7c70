#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/PrivateMountTable.h"
#include "tests/support/ProgramProcess.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

namespace fs = std::filesystem;

class DriveLettersTest : public ::testing::Test {
 protected:
  ProgramOutcome Run() {
    ProgramOutcome result = RunProgram({{"Nightly", "-a"}, root.Path() / "work", {}});
    EXPECT_TRUE(result.exited) << result.Describe();
    return result;
  }
  std::string Work(const std::string& name) const { return root.ReadFile("work/" + name); }
  // The letter the settings file remembers for the real directory point, or 0.
  char LetterOf(const fs::path& point) const {
    const std::string settings = Work("korvelin.ini");
    const std::string value = "=" + fs::canonical(point).string();
    for (size_t at = settings.find(value); at != std::string::npos; at = settings.find(value, at + 1)) {
      const size_t end = at + value.size();
      const bool wholeLine = at >= 2 && settings[at - 2] == '\n' &&
                             (end == settings.size() || settings[end] == '\r' || settings[end] == '\n');
      if (wholeLine) return settings[at - 1];
    }
    return 0;
  }

  TemporaryDirectory root;
};

TEST_F(DriveLettersTest, AMountAppearingBetweenTwoStartsKeepsTheLettersAndAnUnmountedDriveKeepsItsData) {
  const std::string impossible = PrivateMountTable();
  if (!impossible.empty()) GTEST_SKIP() << impossible;
  const fs::path later = root.Path() / "aa-later";
  const fs::path first = root.Path() / "zz-first";
  fs::create_directories(root.Path() / "work");
  fs::create_directories(later);
  fs::create_directories(first);
  ASSERT_TRUE(MountTmpfs(first)) << std::strerror(errno);
  root.WriteFile("zz-first/tree/file.txt", "data");
  const std::string tree = DriveFormOf(first / "tree");
  ASSERT_EQ(tree.substr(1), ":\\tree\\");
  const char letter = tree[0];
  root.WriteFile("work/Nightly.PTH", "Recursive One\n1\n" + tree.substr(0, tree.size() - 1) + "\n");
  root.WriteFile("work/korvelin.ini", "[Nightly]\ntextout=Y\n");

  EXPECT_EQ(Run().exitCode, 0);
  EXPECT_EQ(LetterOf(first), letter) << Work("korvelin.ini");
  const std::string stored = Work("Nightly.ALL");
  ASSERT_NE(stored.find("\t1\t" + tree + "\r\n"), std::string::npos) << stored;
  EXPECT_EQ(Work("Nightly.NEW"), tree + "*.*\r\n");

  // A mount whose mount point sorts first would take the letter if letters were handed out afresh.
  ASSERT_TRUE(MountTmpfs(later)) << std::strerror(errno);
  ASSERT_NE(DriveFormOf(first / "tree"), tree) << "the new mount does not move the fresh letters";
  const std::string settingsBefore = Work("korvelin.ini");
  EXPECT_EQ(Run().exitCode, 0);
  EXPECT_EQ(Work("Nightly.ALL"), stored);
  for (const char* report : {"NEW", "DEL", "CHG", "BAD", "ERR"}) {
    EXPECT_EQ(Work(std::string("Nightly.") + report), "") << report;
  }
  EXPECT_EQ(LetterOf(first), letter) << Work("korvelin.ini");
  // The new mount is remembered under a letter of its own, after what was there before.
  const std::string settings = Work("korvelin.ini");
  const char laterLetter = LetterOf(later);
  EXPECT_TRUE(laterLetter >= 'd' && laterLetter <= 'z' && laterLetter != letter) << settings;
  EXPECT_EQ(settings.compare(0, settingsBefore.size(), settingsBefore), 0) << settings;

  // Unmounted, the drive is unreadable, not empty: its directory underneath is not taken for it,
  // and its stored section is kept as it was.
  ASSERT_EQ(umount(first.c_str()), 0) << std::strerror(errno);
  Run();
  EXPECT_EQ(Work("Nightly.ALL"), stored);
  EXPECT_EQ(Work("Nightly.ERR"), "Can't read directory - " + tree + "\r\n");
  EXPECT_EQ(Work("Nightly.DEL"), "");
  EXPECT_EQ(Work("Nightly.NEW"), "");
  EXPECT_EQ(Work("korvelin.ini"), settings);
  umount(later.c_str());
}

}  // namespace
