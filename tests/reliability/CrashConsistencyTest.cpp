// The real program killed with SIGKILL at many moments of an unattended run: after every kill
// each stored file is exactly its old or its new version, and the next run succeeds, reports
// what a run from those versions reports and leaves the new versions with no temporary behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/reliability/GeneratedTree.h"
#include "tests/reliability/UnattendedCheck.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

// Kills that find the program running, per storage mode: together well over 200 over the suite.
// The moments are drawn over the length of a run and a little beyond, so some kills come after
// the run has ended; they are drawn until enough have hit a running program, within a bound.
constexpr int kKillsWhileRunning = 120;
constexpr int kKillPointLimit = 600;
constexpr uint32_t kTreeSeed = 20240607;
constexpr uint32_t kKillSeed = 7;

// The directory an entry of a result list is about: its path without the file name, or the
// path of a whole-path entry ("path*.*").
std::string DirectoryOf(std::string entry) {
  if (entry.rfind("L!:", 0) == 0 || entry.rfind("C!:", 0) == 0) entry.erase(0, 3);
  if (entry.ends_with("*.*")) return entry.substr(0, entry.size() - 3);
  const size_t slash = entry.rfind('\\');
  return slash == std::string::npos ? entry : entry.substr(0, slash + 1);
}

// The drive-form directory of a stored file's relative path ("tree/d1/KORVELIN.CHK").
std::string DirectoryOfStored(const UnattendedCheck& check, const std::string& relative) {
  std::string below = relative.substr(std::string("tree").size());
  below = below.substr(0, below.rfind('/') + 1);
  std::string path = check.TreePath();
  for (char c : below.substr(below.empty() ? 0 : 1)) path += c == '/' ? '\\' : c;
  return path;
}

enum class Version { Old, New, Same };

struct Counts {
  int killed = 0;       // the kill found the program running
  int finished = 0;     // the program had ended before its kill moment
  int allOld = 0;       // after the kill every stored file was its old version
  int allNew = 0;
  int mixed = 0;
  int temporaries = 0;  // kills that left a temporary behind
};

class CrashConsistencyTest : public ::testing::TestWithParam<bool> {
 protected:
  CrashConsistencyTest() : check(directory.Path() / "check", GetParam()) {}

  TemporaryDirectory directory;
  UnattendedCheck check;
};

TEST_P(CrashConsistencyTest, EveryKillLeavesTheOldOrTheNewVersionAndTheNextRunRecovers) {
  GeneratedTree tree(check.Tree(), kTreeSeed, 24, true);
  tree.MakeOriginal();
  check.WriteProfile({check.TreePath()}, true);
  const ProgramOutcome first = check.Run();
  ASSERT_TRUE(first.exited && EndsWithStatistics(first.OutputLines())) << first.Describe();
  ASSERT_FALSE(check.Stored().files.empty());

  // The two versions and the reports that a run from each gives over the changed tree.
  tree.MakeChanges();
  const StoredState before = check.Stored();
  check.RemoveReports();
  const ProgramOutcome changed = check.Run();
  ASSERT_TRUE(changed.exited && EndsWithStatistics(changed.OutputLines())) << changed.Describe();
  const StoredState after = check.Stored();
  const ReportLines fromOld = check.Reports();
  check.RemoveReports();
  const ProgramOutcome again = check.Run();
  ASSERT_TRUE(again.exited) << again.Describe();
  const ReportLines fromNew = check.Reports();
  ASSERT_EQ(check.Stored(), after) << "a run over unchanged data changed the stored data";
  ASSERT_NE(before, after);
  for (const auto& [relative, bytes] : after.files) {
    ASSERT_EQ(StoredFileProblem(bytes, check.OneFile()), "") << relative;
  }
  ASSERT_TRUE(after.temporaries.empty());
  ASSERT_FALSE(fromOld.at("CHG").empty());
  ASSERT_FALSE(fromOld.at("BAD").empty());

  // How long a run from the old version takes: the kill points spread over that time and a
  // little beyond.
  std::vector<double> durations;
  for (int k = 0; k < 3; ++k) {
    check.Restore(before);
    durations.push_back(check.Run().seconds);
  }
  std::sort(durations.begin(), durations.end());
  const double runSeconds = durations[1];

  std::set<std::string> storedNames;
  for (const auto& [relative, bytes] : before.files) storedNames.insert(relative);
  for (const auto& [relative, bytes] : after.files) storedNames.insert(relative);

  std::mt19937 random(kKillSeed + (check.OneFile() ? 1 : 0));
  // The kill points spread over a run's time and a little beyond. On a busy machine the three
  // measured runs may have been slower or faster than the runs that follow, so the span follows
  // the runs that ended before their kill point as well.
  int64_t span = static_cast<int64_t>(runSeconds * 1.1e6) + 1000;
  std::vector<double> finishedSeconds;
  Counts counts;
  int point = 0;
  for (; counts.killed < kKillsWhileRunning; ++point) {
    ASSERT_LT(point, kKillPointLimit) << "too few kill points fell inside a run: " << counts.killed;
    check.Restore(before);
    check.RemoveReports();
    ProgramRun run;
    run.killAfterMicroseconds = static_cast<int64_t>(random() % static_cast<uint64_t>(span));
    const ProgramOutcome killed = check.Run(run);
    const std::string where = "kill point " + std::to_string(point) + " at " +
                              std::to_string(run.killAfterMicroseconds) + " us";
    ASSERT_TRUE(killed.killed || killed.exited) << where << ": " << killed.Describe();
    counts.killed += killed.killed ? 1 : 0;
    counts.finished += killed.exited ? 1 : 0;
    if (killed.exited) {
      finishedSeconds.push_back(killed.seconds);
      std::vector<double> sorted = finishedSeconds;
      std::sort(sorted.begin(), sorted.end());
      if (sorted.size() >= 3) span = static_cast<int64_t>(sorted[sorted.size() / 2] * 1.1e6) + 1000;
    }

    // Every stored file is exactly one of its two versions; the profile's own files are whole.
    const StoredState left = check.Stored();
    std::map<std::string, Version> versions;
    int olds = 0;
    int news = 0;
    for (const std::string& relative : storedNames) {
      const auto now = left.files.find(relative);
      const auto old = before.files.find(relative);
      const auto next = after.files.find(relative);
      const bool isOld = now == left.files.end() ? old == before.files.end()
                                                 : old != before.files.end() && old->second == now->second;
      const bool isNew = now == left.files.end() ? next == after.files.end()
                                                 : next != after.files.end() && next->second == now->second;
      ASSERT_TRUE(isOld || isNew) << where << ": " << relative << " is neither version:\n"
                                  << (now == left.files.end() ? "(missing)" : now->second);
      const Version version = isOld && isNew ? Version::Same : isOld ? Version::Old : Version::New;
      versions[check.OneFile() ? "" : DirectoryOfStored(check, relative)] = version;
      olds += version == Version::Old;
      news += version == Version::New;
    }
    counts.allOld += news == 0;
    counts.allNew += olds == 0;
    counts.mixed += olds > 0 && news > 0;
    counts.temporaries += left.temporaries.empty() ? 0 : 1;
    ASSERT_EQ(ReadBytes(check.Work() / "korvelin.ini"), check.SettingsText()) << where;
    ASSERT_EQ(ReadBytes(check.Work() / (check.Profile() + ".PTH")), check.PathListText()) << where;

    // The next run reports, directory by directory, what a run from that version reports.
    check.RemoveReports();
    const ProgramOutcome next = check.Run();
    const std::vector<std::string> lines = next.OutputLines();
    ASSERT_TRUE(next.exited && next.exitCode == 0 && EndsWithStatistics(lines)) << where << ": " << next.Describe();
    EXPECT_EQ(lines[lines.size() - 6], "Done") << where;
    EXPECT_EQ(StatisticsValue(lines, "Total number of current files:"), static_cast<long>(tree.FileCount())) << where;
    const ReportLines reports = check.Reports();
    for (const char* extension : kReportExtensions) {
      std::multiset<std::string> expected;
      for (const std::string& entry : fromOld.at(extension)) {
        const auto version = versions.find(check.OneFile() ? "" : DirectoryOf(entry));
        if (version == versions.end() || version->second != Version::New) expected.insert(entry);
      }
      for (const std::string& entry : fromNew.at(extension)) {
        const auto version = versions.find(check.OneFile() ? "" : DirectoryOf(entry));
        if (version != versions.end() && version->second == Version::New) expected.insert(entry);
      }
      const std::multiset<std::string> reported(reports.at(extension).begin(), reports.at(extension).end());
      EXPECT_EQ(reported, expected) << where << ": " << extension;
    }
    const StoredState recovered = check.Stored();
    EXPECT_EQ(recovered, after) << where << ": the next run did not leave the new versions";
    EXPECT_TRUE(recovered.temporaries.empty()) << where << ": " << recovered.temporaries.front();
    if (HasFailure()) break;
  }
  std::printf("%s: a run takes %.3f s; %d kill points, %d killed while running, %d after the run had ended; stored data all old %d, "
              "all new %d, mixed %d; temporaries left by %d\n",
              check.OneFile() ? "OneFile" : "EveryPath", runSeconds, point, counts.killed, counts.finished, counts.allOld,
              counts.allNew, counts.mixed, counts.temporaries);
  RecordProperty("killPoints", point);
  RecordProperty("killedWhileRunning", counts.killed);
}

INSTANTIATE_TEST_SUITE_P(StorageModes, CrashConsistencyTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "OneFile" : "EveryPath"; });

}  // namespace
