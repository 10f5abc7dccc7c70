// The real program with its working directory and its tree on a disk that fills up, and with
// every create, write, sync, close and rename of a run failing in turn: for every failure point
// the old stored data stays intact (each stored file is its old or its new version), the
// failure is shown, the run ends with its statistics, and a run with room again recovers.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "platform/system/TestHooks.h"
#include "tests/reliability/GeneratedTree.h"
#include "tests/reliability/ScratchFileSystem.h"
#include "tests/reliability/UnattendedCheck.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

constexpr uint32_t kTreeSeed = 99;
constexpr uint64_t kPage = 4096;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Compares whole lines, where Contains would accept a part: an entry ending in "\d1\" must not be
// satisfied by one ending in "\d1\d5\".
bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines) {
    if (l == line) return true;
  }
  return false;
}

// A line of the findings an unattended run names on standard error (its Bad and Errors entries
// and the counts of the other lists), which are not messages.
bool FindingLine(const std::string& line) {
  for (const char* start : {"Bad: ", "Bad (CRC-32 only): ", "Error: ", "Error at ", "... ", "New entries: ",
                            "Deleted entries: ", "Changed entries: "}) {
    if (line.starts_with(start)) return true;
  }
  return false;
}

// Standard error without the lines of the failure seam itself and without the findings.
std::string ShownMessages(const std::string& standardError) {
  std::string shown;
  size_t start = 0;
  while (start < standardError.size()) {
    size_t end = standardError.find('\n', start);
    if (end == std::string::npos) end = standardError.size();
    const std::string line = standardError.substr(start, end - start);
    if (line.rfind("korvelin: injected ", 0) != 0 && !line.empty() && !FindingLine(line)) shown += line + "\n";
    start = end + 1;
  }
  return shown;
}

// The directory of a check file, as the program names it in its messages.
std::string DirectoryOfCheckFile(const UnattendedCheck& check, const std::string& relative) {
  // For "tree/d1/KORVELIN.CHK" this leaves "/d1/KORVELIN.CHK", then "/d1/", and the result is
  // TreePath() followed by "d1\". A check file directly in the tree gives TreePath() itself.
  std::string below = relative.substr(std::string("tree").size());
  below = below.substr(0, below.rfind('/') + 1);
  std::string path = check.TreePath();
  // TreePath() already ends in a separator, so the leading "/" is skipped; the test for empty
  // keeps substr from throwing when there is no "/" to skip.
  for (char c : below.substr(below.empty() ? 0 : 1)) path += c == '/' ? '\\' : c;
  return path;
}

// A check whose two versions of stored data are known: `before` over the changed tree, and
// `after`, what a complete run from it stores.
class FailingDiskTest : public ::testing::TestWithParam<bool> {
 protected:
  void Prepare(const std::filesystem::path& base) {
    check = std::make_unique<UnattendedCheck>(base, GetParam());
    tree = std::make_unique<GeneratedTree>(check->Tree(), kTreeSeed, 10, false);
    tree->MakeOriginal();
    check->WriteProfile({check->TreePath()}, true, true);
    ASSERT_TRUE(check->Run().exited);
    tree->MakeChanges();
    before = check->Stored();
    const ProgramOutcome complete = check->Run();
    ASSERT_TRUE(complete.exited && ShownMessages(complete.standardError).empty()) << complete.Describe();
    after = check->Stored();
    ASSERT_NE(before, after);
  }

  // Everything a run under one failure must have done; where names the failure point.
  void ExpectHandled(const ProgramOutcome& outcome, const std::string& where, bool injected) {
    const std::vector<std::string> lines = outcome.OutputLines();
    ASSERT_TRUE(outcome.exited && ExitStatusFits(outcome, check->Reports(), check->Profile()))
        << where << ": " << outcome.Describe();
    EXPECT_TRUE(EndsWithStatistics(lines)) << where << ": the run did not end with its statistics\n"
                                          << outcome.standardOutput;
    const std::string shown = ShownMessages(outcome.standardError);
    const std::vector<std::string> errors = check->Reports().at("ERR");
    const std::string errorReport = check->Profile() + ".ERR";
    // If the error report itself could not be written, an entry missing from it proves nothing;
    // the message about the report then counts as showing the failure.
    const bool errorReportFailed = Contains(shown, "Korvelin Report Output: Can't write to " + errorReport) ||
                                   Contains(shown, "Korvelin Report Output: Error writing to " + errorReport);

    const StoredState now = check->Stored();
    // Names from both versions, so that a check file only one of them has, such as that of a new
    // or a removed directory, is looked at too.
    std::set<std::string> names;
    for (const auto& [relative, bytes] : before.files) names.insert(relative);
    for (const auto& [relative, bytes] : after.files) names.insert(relative);
    for (const std::string& relative : names) {
      const auto found = now.files.find(relative);
      const auto old = before.files.find(relative);
      const auto next = after.files.find(relative);
      // A missing file counts as a version in which it does not exist either.
      const bool isOld = found == now.files.end() ? old == before.files.end()
                                                  : old != before.files.end() && old->second == found->second;
      const bool isNew = found == now.files.end() ? next == after.files.end()
                                                  : next != after.files.end() && next->second == found->second;
      ASSERT_TRUE(isOld || isNew) << where << ": " << relative << " is neither version";
      // This also passes files that are the same in both versions, since nothing was lost there.
      if (isNew) continue;
      // Old data where a run without the failure stores new data: the failure must be shown.
      if (check->OneFile()) {
        EXPECT_TRUE(Contains(shown, "Korvelin Error: Error writing KORVELIN.TMP - old data kept") ||
                    Contains(shown, "Korvelin Error: Can't write to KORVELIN.TMP - Aborting") ||
                    Contains(shown, "Korvelin Error: Error renaming KORVELIN.TMP to " + check->CombinedName()))
            << where << ": the old combined file was kept silently\n" << outcome.standardError;
      } else {
        const std::string entry = "Can't write to KORVELIN.CHK - " + DirectoryOfCheckFile(*check, relative);
        EXPECT_TRUE(HasLine(errors, entry) || errorReportFailed)
            << where << ": " << relative << " kept its old version silently\n" << outcome.standardError;
      }
    }
    // A temporary may stay only when the rename of the combined file failed, and only that one in
    // the working directory; a check file's temporary left in the tree is an error.
    const bool renameFailed = Contains(shown, "Error renaming KORVELIN.TMP");
    for (const std::string& temporary : now.temporaries) {
      EXPECT_TRUE(renameFailed && temporary == "work/KORVELIN.TMP") << where << ": left " << temporary;
    }
    EXPECT_EQ(ReadBytes(check->Work() / (check->Profile() + ".PTH")), check->PathListText()) << where;
    EXPECT_EQ(ReadBytes(check->Work() / "korvelin.ini"), check->SettingsText()) << where;
    // Here a call is known to have failed, so something must be shown even if every stored file is
    // new, as when only a report could not be written. On a filled disk the room may have been
    // enough, so that test passes false.
    if (injected) {
      bool errorsEntry = false;
      for (const std::string& entry : errors) errorsEntry = errorsEntry || entry.rfind("Can't write to ", 0) == 0;
      EXPECT_TRUE(!shown.empty() || errorsEntry) << where << ": the failure was not shown\n" << outcome.Describe();
    }
  }

  // With room again, the next run stores the new versions and leaves no temporary.
  void ExpectRecovery(const std::string& where) {
    // Nothing is restored first: the run starts from whatever the failed one left behind, and
    // without an injected failure.
    const ProgramOutcome outcome = check->Run();
    ASSERT_TRUE(outcome.exited && EndsWithStatistics(outcome.OutputLines())) << where << ": " << outcome.Describe();
    const StoredState now = check->Stored();
    EXPECT_EQ(now, after) << where << ": the run after the failure did not store the new versions";
    EXPECT_TRUE(now.temporaries.empty()) << where;
  }

  // Made in Prepare, because the base directory is known only inside each test.
  std::unique_ptr<UnattendedCheck> check;
  std::unique_ptr<GeneratedTree> tree;
  StoredState before;
  StoredState after;
};

using FullDiskTest = FailingDiskTest;

TEST_P(FullDiskTest, EveryAmountOfFreeSpaceAndInodesKeepsTheOldDataAndShowsTheFailure) {
  TemporaryDirectory directory;
  const std::filesystem::path disk = directory.Path() / "disk";
  std::filesystem::create_directories(disk);
  ScratchFileSystem fileSystem;
  std::string why;
  if (!fileSystem.Mount(disk, 4 << 20, 4096, &why)) GTEST_SKIP() << "no small file system to fill: " << why;
  Prepare(disk);
  if (HasFatalFailure()) return;

  int points[2] = {0, 0};
  for (int resource = 0; resource < 2; ++resource) {
    const char* what = resource == 0 ? "free pages" : "free inodes";
    for (uint64_t free = 0;; ++free) {
      ASSERT_LT(free, 1000u) << "the run never got through";
      fileSystem.RemoveFillers();
      check->Restore(before);
      check->RemoveReports();
      const bool filled = resource == 0 ? fileSystem.LeaveFreeBytes(free * kPage) : fileSystem.LeaveFreeInodes(free);
      ASSERT_TRUE(filled) << what << " " << free;
      const ProgramOutcome outcome = check->Run();
      const std::string where = std::string(what) + " " + std::to_string(free);
      ExpectHandled(outcome, where, false);
      const bool clean = ShownMessages(outcome.standardError).empty() && check->Stored() == after;
      fileSystem.RemoveFillers();
      ExpectRecovery(where);
      if (HasFailure()) return;
      ++points[resource];
      if (clean) break;
    }
  }
  std::printf("%s: runs with 0 to %d free pages and 0 to %d free inodes\n", GetParam() ? "OneFile" : "EveryPath",
              points[0] - 1, points[1] - 1);
}

using InjectedFailureTest = FailingDiskTest;

TEST_P(InjectedFailureTest, EveryFailingCallOfARunKeepsTheOldDataAndShowsTheFailure) {
  if (!kTestHooksBuilt) GTEST_SKIP() << "this build has no test hooks";
  TemporaryDirectory directory;
  Prepare(directory.Path());
  if (HasFatalFailure()) return;
  int points = 0;
  for (const char* operation : {"create", "write", "sync", "close", "rename"}) {
    // The number of the failing call rises until a run ends without reporting an injected failure;
    // that run made fewer calls of this kind, and the next operation follows.
    for (int call = 1;; ++call) {
      ASSERT_LT(call, 1000) << operation;
      check->Restore(before);
      check->RemoveReports();
      // Odd numbers give EIO and even ones ENOSPC, as in "write:3:EIO" and "write:4:ENOSPC", so
      // both errors are met along a run.
      const std::string setting = std::string(operation) + ":" + std::to_string(call) + (call % 2 ? ":EIO" : ":ENOSPC");
      ProgramRun run;
      run.environment = {{"KORVELIN_FAIL_IO", setting}};
      const ProgramOutcome outcome = check->Run(run);
      if (!Contains(outcome.standardError, "korvelin: injected ")) break;
      ExpectHandled(outcome, setting, true);
      ExpectRecovery(setting);
      // Stops at the first bad point, so that its messages are not buried under those of later
      // ones.
      if (HasFailure()) return;
      ++points;
    }
  }
  std::printf("%s: %d failure points injected\n", GetParam() ? "OneFile" : "EveryPath", points);
}

const auto kModeName = [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "OneFile" : "EveryPath"; };
INSTANTIATE_TEST_SUITE_P(StorageModes, FullDiskTest, ::testing::Values(false, true), kModeName);
INSTANTIATE_TEST_SUITE_P(StorageModes, InjectedFailureTest, ::testing::Values(false, true), kModeName);

}  // namespace
