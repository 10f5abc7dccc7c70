#include "engine/CheckFileWriters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/RunCounters.h"
#include "engine/FileTable.h"
#include "engine/PackedRecords.h"
#include "engine/PathQueue.h"
#include "engine/RunDriver.h"
#include "platform/files/PathWalk.h"
#include "tests/engine/EngineFixture.h"
#include "tests/support/FileSizeLimit.h"

namespace {

using Lines = std::vector<std::string>;

class CheckFileWritersTest : public EngineFixture {
 protected:
  static Directory Open(const std::string& relative) { return OpenDriveDirectory(DrivePath(relative)); }
  // The bytes of a small check file of its own for the directory relative.
  static std::string BytesOf(const std::string& relative, size_t padding = 0) {
    return OnDisk("korvelin1.5\n\t1\n" + std::to_string(relative.size()) + "\t1/1/00\t12:00:00 AM\t0\t\t" + relative +
                  std::string(padding, 'x') + "\n");
  }
  // Every hidden name left in the directories below the root.
  Lines HiddenNamesBelow() const {
    Lines hidden;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root.Path())) {
      if (entry.path().filename().string()[0] == '.') hidden.push_back(entry.path().string());
    }
    return hidden;
  }
};

TEST_F(CheckFileWritersTest, EveryCheckFileHandedOverIsInPlaceOnceTheyFinish) {
  struct Case {
    std::string directory;
    const char* existing;  // the old check file's name, or null
    const char* name;      // the name handed over ("" to be looked up)
    const char* expected;  // the name it is found under afterwards
  };
  std::vector<Case> cases = {
      {"own spelling", "korvelin.chk", "", "korvelin.chk"},
      {"as listed", "Korvelin.Chk", "Korvelin.Chk", "Korvelin.Chk"},
      {"new, named", nullptr, "KORVELIN.CHK", "KORVELIN.CHK"},
      {"new, looked up", nullptr, "", "KORVELIN.CHK"},
  };
  // More than a writer is woken for, some put in place by time, the rest at the end.
  for (int k = 0; k < 300; ++k) cases.push_back({"many/" + std::to_string(k), nullptr, "KORVELIN.CHK", "KORVELIN.CHK"});
  for (const Case& c : cases) {
    MakeDirectory(c.directory);
    if (c.existing != nullptr) Write(c.directory + "/" + c.existing, "old");
  }
  {
    CheckFileWriters writers(2);
    ASSERT_TRUE(writers.Running());
    for (const Case& c : cases) writers.Write(Open(c.directory), c.name, DrivePath(c.directory), BytesOf(c.directory), {});
    writers.Finish();
    EXPECT_FALSE(writers.Running());
    EXPECT_TRUE(writers.TakeFailures().empty());
  }
  for (const Case& c : cases) {
    EXPECT_EQ(Read(c.directory + "/" + c.expected), BytesOf(c.directory)) << c.directory;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root.Path() / c.directory),
                            std::filesystem::directory_iterator()),
              1)
        << c.directory << ": a second check file";
  }
  EXPECT_EQ(HiddenNamesBelow(), Lines{});
}

// Records handed over packed are written as the run itself would write their check file.
TEST_F(CheckFileWritersTest, PackedRecordsAreWrittenAsTheRunWouldWriteThem) {
  FileTable* table = AllocateFileTable();
  ASSERT_NE(table, nullptr);
  const std::vector<std::string> names = {"b.txt", "", "a name longer than a short string holds.txt", "c"};
  uint32_t count = 0;
  for (size_t k = 0; k < names.size(); ++k) {
    ASSERT_TRUE(AllocateNextRecord(*table));
    FileRecord& record = *table->slots[k];
    record.name = names[k];
    record.size = static_cast<uint32_t>(1000 * k + 7);
    record.date = 0x2821 + static_cast<uint32_t>(k);
    record.time = 0x6c00 + static_cast<uint32_t>(k);
    record.checksum = static_cast<uint32_t>(k * 977);
    record.crc = 0xcbf43926u + static_cast<uint32_t>(k);
    record.crcValid = k % 2 == 0 ? 1 : 0;
    if (!names[k].empty()) ++count;
  }
  const unsigned entryCount = static_cast<unsigned>(names.size());
  for (int k = 0; k < 20; ++k) MakeDirectory("d" + std::to_string(k));
  {
    CheckFileWriters writers(2);
    ASSERT_TRUE(writers.Running());
    for (int k = 0; k < 20; ++k) {
      std::string packed = writers.SpareBytes();
      PackCheckFileRecords(*table, entryCount, count, packed);
      const std::string directory = "d" + std::to_string(k);
      writers.WriteRecords(Open(directory), "", DrivePath(directory), std::move(packed), {});
    }
    writers.Finish();
    EXPECT_TRUE(writers.TakeFailures().empty());
  }
  for (int k = 0; k < 20; ++k) {
    EXPECT_EQ(Read("d" + std::to_string(k) + "/KORVELIN.CHK"), CheckFileBytes(*table, entryCount, count)) << k;
  }
  FreeFileTable(table);
}

// What cannot be written or put in place comes back with its path and its counts, while the
// check files of the other directories go in place; the old versions stay as they were.
TEST_F(CheckFileWritersTest, FailuresComeBackWithTheirPathAndCounts) {
  struct Case {
    const char* directory;
    bool blocked;  // a directory in the check file's place: it cannot be put there
    size_t padding;  // bytes past the file size limit: the write fails
    bool fails;
  };
  const Case cases[] = {
      {"fine", false, 0, false},
      {"blocked", true, 0, true},
      {"too big", false, 5000, true},
      {"fine too", false, 0, false},
  };
  RunCounters counters;
  counters.added = counters.current = 100;
  counters.bytesChecked = 1000;
  for (const Case& c : cases) {
    MakeDirectory(c.directory);
    if (c.blocked) {
      Write(std::string(c.directory) + "/KORVELIN.CHK/inside", "kept");
    } else {
      Write(std::string(c.directory) + "/KORVELIN.CHK", "old");
    }
  }
  std::vector<CheckFileFailure> failures;
  {
    const FileSizeLimit limit(1000);
    ASSERT_TRUE(limit.Active());
    CheckFileWriters writers(2);
    ASSERT_TRUE(writers.Running());
    uint32_t files = 1;
    for (const Case& c : cases) {
      const NewPathCounts counts{&counters, files, static_cast<long double>(10 * files)};
      ++files;
      writers.Write(Open(c.directory), "", DrivePath(c.directory), BytesOf(c.directory, c.padding), counts);
    }
    writers.Finish();
    failures = writers.TakeFailures();
  }
  std::map<std::string, uint32_t> failed;
  for (const CheckFileFailure& failure : failures) {
    failed[failure.path] = failure.counts.files;
    EXPECT_EQ(failure.counts.counters, &counters) << failure.path;
    EXPECT_EQ(failure.counts.bytes, 10.0L * failure.counts.files) << failure.path;
    ReportCheckFileFailure(reporter, failure);
  }
  EXPECT_EQ(failed, (std::map<std::string, uint32_t>{{"c:\\blocked\\", 2}, {"c:\\too big\\", 3}}));
  EXPECT_EQ(counters.added, 95u);
  EXPECT_EQ(counters.current, 95u);
  EXPECT_EQ(counters.bytesChecked, 950.0L);
  for (const Case& c : cases) {
    const std::string directory = c.directory;
    if (c.blocked) {
      EXPECT_EQ(Read(directory + "/KORVELIN.CHK/inside"), "kept");
    } else {
      EXPECT_EQ(Read(directory + "/KORVELIN.CHK"), c.fails ? "old" : BytesOf(directory)) << directory;
    }
  }
  EXPECT_EQ(HiddenNamesBelow(), Lines{});
  Lines errors = Entries(ResultErrors);
  std::sort(errors.begin(), errors.end());
  EXPECT_EQ(errors, (Lines{"Can't write to KORVELIN.CHK - c:\\blocked\\", "Can't write to KORVELIN.CHK - c:\\too big\\"}));
}

// Check files are handed over to the writers a few at a time; one made by a slow run does not
// wait for the next ones (nor for the end) to be put in place.
TEST_F(CheckFileWritersTest, ACheckFileOfASlowRunIsPutInPlaceWithoutWaitingForTheNext) {
  MakeDirectory("slow");
  CheckFileWriters writers(2);
  ASSERT_TRUE(writers.Running());
  writers.Write(Open("slow"), "KORVELIN.CHK", "c:\\slow\\", BytesOf("slow"), {});
  std::this_thread::sleep_for(std::chrono::milliseconds(80));
  // The run comes to its next path.
  EXPECT_FALSE(writers.WaitFor("c:\\next\\"));
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!std::filesystem::exists(root.Path() / "slow" / "KORVELIN.CHK") && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(Read("slow/KORVELIN.CHK"), BytesOf("slow"));
  writers.Finish();
  EXPECT_TRUE(writers.TakeFailures().empty());
}

TEST_F(CheckFileWritersTest, AWaitForAPathReturnsWithItsCheckFileInPlace) {
  MakeDirectory("d");
  MakeDirectory("e");
  CheckFileWriters writers(2);
  ASSERT_TRUE(writers.Running());
  EXPECT_FALSE(writers.WaitFor("c:\\d\\"));  // nothing handed over yet
  for (int round = 0; round < 3; ++round) {
    const std::string bytes = BytesOf("d", static_cast<size_t>(round));
    writers.Write(Open("d"), "KORVELIN.CHK", "c:\\d\\", bytes, {});
    writers.Write(Open("e"), "KORVELIN.CHK", "c:\\e\\", BytesOf("e", static_cast<size_t>(round)), {});
    EXPECT_TRUE(writers.WaitFor("c:\\d\\")) << round;
    EXPECT_EQ(Read("d/KORVELIN.CHK"), bytes) << round;
    EXPECT_FALSE(writers.WaitFor("c:\\d\\")) << round;
  }
  writers.Finish();
  EXPECT_EQ(Read("e/KORVELIN.CHK"), BytesOf("e", 2));
  EXPECT_TRUE(writers.TakeFailures().empty());
}

// ---- Whole runs with the check files written by the writers ----

// The paths of a run as given, one after the other, without expansion.
class ListQueue : public PathQueue {
 public:
  explicit ListQueue(Lines paths) : paths_(std::move(paths)) {}
  size_t Count() const override { return paths_.size() - next_; }
  std::string PathAt(size_t index) const override { return paths_.at(next_ + index); }
  bool TakeNext(std::string* path) override {
    *path = paths_.at(next_++);
    return true;
  }
  void Expand(const char*, const Directory&, const DirectoryListing&) override {}

 private:
  Lines paths_;
  size_t next_ = 0;
};

class CheckFileWritersRunTest : public CheckFileWritersTest {
 protected:
  RunOutcome Run(const Lines& paths) {
    reporter.entries.clear();
    counters = RunCounters{};
    ListQueue queue(paths);
    RunOutcome outcome;
    RunCheck(Context(), queue, false, outcome);
    return outcome;
  }
  // The check file of every directory given, or "" where there is none.
  std::map<std::string, std::string> CheckFiles(const Lines& directories) const {
    std::map<std::string, std::string> files;
    for (const std::string& directory : directories) {
      files[directory] = Exists(directory + "/KORVELIN.CHK") ? Read(directory + "/KORVELIN.CHK") : "";
    }
    return files;
  }
};

// The second time a run reaches a directory, it compares with the check file it has just
// written there: nothing is new or changed again.
TEST_F(CheckFileWritersRunTest, ADirectoryCheckedTwiceInOneRunReadsItsNewestCheckFile) {
  struct Case {
    const char* what;
    bool stored;  // recorded before, with a file changed since
  };
  const Case cases[] = {{"new", false}, {"changed", true}};
  for (const Case& c : cases) {
    std::filesystem::remove_all(root.Path() / "d");
    Write("d/a", "alpha");
    Write("d/b", "beta");
    SetTime("d/a", 1262304000);
    SetTime("d/b", 1262304000);
    if (c.stored) {
      Run({"c:\\d\\"});
      Write("d/b", "beta, longer");
    }
    // Other directories in between, so that the check file of d is still pending at its turn.
    Lines paths = {"c:\\d\\"};
    for (int k = 0; k < 40; ++k) {
      const std::string other = "o/" + std::to_string(k);
      Write(other + "/f", "f");
      paths.push_back(DrivePath(other));
    }
    paths.push_back("c:\\d\\");
    const RunOutcome outcome = Run(paths);
    EXPECT_FALSE(outcome.stoppedEarly) << c.what;
    const Lines news = Entries(ResultNew);
    EXPECT_EQ(std::count(news.begin(), news.end(), "c:\\d\\*.*"), c.stored ? 0 : 1) << c.what;
    EXPECT_EQ(Entries(ResultChanged).size(), c.stored ? 1u : 0u) << c.what;
    // Both files of d once found correct: the second pass read the new check file.
    EXPECT_EQ(counters.correct, c.stored ? 3u : 2u) << c.what;
    EXPECT_EQ(Entries(ResultErrors), Lines{}) << c.what;
    std::filesystem::remove_all(root.Path() / "o");
  }
}

// A directory of up to 16,384 entries has its check file made in memory and written by the
// writers; a larger one has it written by the run's thread and put in place by the writers.
// Either way the file holds every record, and a later run finds every file correct.
TEST_F(CheckFileWritersRunTest, ALargeDirectoryGetsItsCheckFileThroughTheRunsThread) {
  for (const unsigned files : {16384u, 16385u}) {
    SCOPED_TRACE(std::to_string(files) + " files");
    std::filesystem::remove_all(root.Path() / "d");
    MakeDirectory("d");
    for (unsigned k = 0; k < files; ++k) Write("d/" + std::to_string(100000 + k), "");
    ASSERT_FALSE(Run({"c:\\d\\"}).stoppedEarly);
    const std::string stored = Read("d/KORVELIN.CHK");
    EXPECT_EQ(stored.rfind(OnDisk("korvelin1.5\n\t" + std::to_string(files) + "\n"), 0), 0u);
    EXPECT_EQ(static_cast<size_t>(std::count(stored.begin(), stored.end(), '\n')), files + 2);
    EXPECT_EQ(HiddenNames("d"), Lines{});
    ASSERT_FALSE(Run({"c:\\d\\"}).stoppedEarly);
    EXPECT_EQ(counters.correct, files);
    EXPECT_EQ(Read("d/KORVELIN.CHK"), stored);
    EXPECT_EQ(Entries(ResultErrors), Lines{});
  }
}

// A run stopped while check files wait to be written and put in place leaves every directory
// with its old or its new check file, whole, and no temporary; what was complete at the stop is
// in place.
TEST_F(CheckFileWritersRunTest, AStopWithCheckFilesPendingLeavesTheOldOrTheNewVersionInEveryDirectory) {
  Lines directories;
  Lines paths;
  for (int k = 0; k < 200; ++k) {
    const std::string directory = "t/" + std::to_string(1000 + k);
    Write(directory + "/a", "alpha");
    Write(directory + "/b", "beta");
    directories.push_back(directory);
    paths.push_back(DrivePath(directory));
  }
  ASSERT_FALSE(Run(paths).stoppedEarly);
  for (const std::string& directory : directories) Write(directory + "/b", "beta, changed");
  const std::map<std::string, std::string> before = CheckFiles(directories);

  long pumps = 0;
  reporter.onPump = [&] {
    if (++pumps == 150) reporter.stopRequested = true;
  };
  ASSERT_TRUE(Run(paths).stoppedEarly);
  const std::map<std::string, std::string> stopped = CheckFiles(directories);
  const size_t changedBeforeTheStop = Entries(ResultChanged).size();
  EXPECT_EQ(HiddenNamesBelow(), Lines{});

  reporter.onPump = nullptr;
  reporter.stopRequested = false;
  ASSERT_FALSE(Run(paths).stoppedEarly);
  const std::map<std::string, std::string> after = CheckFiles(directories);
  size_t newVersions = 0;
  for (const std::string& directory : directories) {
    ASSERT_NE(before.at(directory), after.at(directory)) << directory;
    const bool isNew = stopped.at(directory) == after.at(directory);
    EXPECT_TRUE(isNew || stopped.at(directory) == before.at(directory)) << directory << " holds neither version";
    if (isNew) ++newVersions;
  }
  // Every directory compared before the stop got its new version (but the one the stop came
  // in, which may have told its change already); none after it did.
  EXPECT_GT(changedBeforeTheStop, 1u);
  EXPECT_LT(changedBeforeTheStop, directories.size());
  EXPECT_LE(newVersions, changedBeforeTheStop);
  EXPECT_GE(newVersions + 1, changedBeforeTheStop);
}

}  // namespace
