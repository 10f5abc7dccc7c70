// A whole check through the engine's seams alone: real files on disk, the stored records in
// memory, every report recorded.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/FileTable.h"
#include "engine/PathQueue.h"
#include "engine/RecordStore.h"
#include "engine/RunDriver.h"
#include "tests/engine/EngineFixture.h"

namespace {

using Lines = std::vector<std::string>;

// Stored records kept in memory, a list of records per path; a run's new records replace them
// only when it finishes.
class MemoryStore : public RecordStore {
 public:
  StoreStart BeginRun() override {
    written_.clear();
    reached.clear();
    return StoreStart::Ready;
  }
  StoreNames NamesIn(const char*, const DirectoryHandle*) const override { return StoreNames{}; }
  void ReachPath(const char* path) override { reached.emplace_back(path); }
  PathStoredData FindStoredData(const char* path, const DirectoryScan&) override {
    PathStoredData state;
    state.old = records.count(path) != 0;
    return state;
  }
  void KeepStoredData(const char* path) override { kept.emplace_back(path); }
  bool OpenRecords(const char* path, uint32_t* count) override {
    open_ = &records[path];
    next_ = 0;
    *count = static_cast<uint32_t>(open_->size());
    return true;
  }
  StoredLine ReadRecord(StoredRecord* record) override {
    if (open_ == nullptr || next_ >= open_->size()) return StoredLine::Missing;
    *record = (*open_)[next_++];
    return StoredLine::Good;
  }
  void CloseRecords() override { open_ = nullptr; }
  bool IsOwnFile(const char*, const DirectoryScan&, const char*) const override { return false; }
  bool Rewrites(const char*, const DirectoryScan&, const PathStoredData&, bool rewriteNeeded) override {
    return rewriteNeeded;
  }
  bool BeginRecords(const char*) override { return true; }
  void EndRecords(const char* path, const FileTable& table, unsigned entryCount, uint32_t count,
                  const NewPathCounts*) override {
    std::vector<StoredRecord>& out = written_[path];
    out.clear();
    for (unsigned k = 0; k < entryCount; ++k) {
      const FileRecord& slot = *table.slots[k];
      if (slot.name[0] == '\0') continue;
      StoredRecord record;
      record.size = slot.size;
      record.date = slot.date;
      record.time = slot.time;
      record.checksum = slot.checksum;
      record.crc = slot.crc;
      record.crcValid = slot.crcValid;
      std::snprintf(record.name, sizeof record.name, "%s", slot.name.c_str());
      out.push_back(record);
    }
    EXPECT_EQ(out.size(), count) << path;
  }
  void AbandonRecords() override {}
  bool FinishRun(bool stopped) override {
    if (!stopped) {
      for (auto& [path, list] : written_) records[path] = list;
    }
    return true;
  }

  std::map<std::string, std::vector<StoredRecord>> records;
  Lines reached;
  Lines kept;

 private:
  std::map<std::string, std::vector<StoredRecord>> written_;
  std::vector<StoredRecord>* open_ = nullptr;
  size_t next_ = 0;
};

// Paths in a sorted vector; an expansion lists the real subdirectories.
class VectorQueue : public PathQueue {
 public:
  VectorQueue(const TemporaryDirectory& root, Lines paths) : root_(root), paths_(std::move(paths)) {}
  size_t Count() const override { return paths_.size(); }
  std::string PathAt(size_t index) const override { return paths_.at(index); }
  bool TakeNext(std::string* path) override {
    *path = paths_.front();
    paths_.erase(paths_.begin());
    return true;
  }
  void Expand(const char* path, const Directory&, const DirectoryListing&) override {
    // Drive-form paths are lower-cased: each component stands for the entry equal to it in any case.
    std::filesystem::path directory = root_.Path();
    std::string relative(path + 3);
    for (size_t start = 0, end; start < relative.size(); start = end + 1) {
      end = relative.find('\\', start);
      const std::string component = relative.substr(start, end - start);
      for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        if (Lower(entry.path().filename().string()) == component) {
          directory = entry.path();
          break;
        }
      }
    }
    Lines subdirectories;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
      if (entry.is_directory()) subdirectories.push_back(std::string(path) + Lower(entry.path().filename().string()) + "\\");
    }
    std::sort(subdirectories.begin(), subdirectories.end());
    Insert(path, subdirectories);
  }
  void Insert(const char*, const Lines& subdirectories) {
    for (const std::string& subdirectory : subdirectories) {
      paths_.insert(std::upper_bound(paths_.begin(), paths_.end(), subdirectory), subdirectory);
    }
  }

 private:
  static std::string Lower(std::string text) {
    for (char& c : text) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
  }

  const TemporaryDirectory& root_;
  Lines paths_;
};

class WholeRunTest : public EngineFixture {
 protected:
  // memory is kept from one call to the next, so a second run compares with what the first stored.
  // The reporter's totals are not cleared here either.
  RunOutcome Run(const Lines& paths) {
    reporter.entries.clear();
    reporter.statuses.clear();
    VectorQueue queue(root, paths);
    RunContext context{reporter, memory, *process.fileTable, process.ReadBuffer, process.settings, counters};
    RunOutcome outcome;
    RunCheck(context, queue, true, outcome);
    return outcome;
  }

  void MakeTree() {
    Write("t/a", "alpha");
    Write("t/b", "beta");
    Write("t/sub/c", "gamma");
    SetTime("t/a", 1262304000);
    SetTime("t/b", 1262304000);
    SetTime("t/sub/c", 1262304000);
  }

  MemoryStore memory;
};

TEST_F(WholeRunTest, AFirstRunRecordsEveryPathAndALaterOneReportsWhatChanged) {
  MakeTree();
  process.settings.crc32 = 1;
  RunOutcome outcome = Run({"c:\\t\\"});
  // The number before the colon is the kind of finding: 0 for new, and further down 1 for deleted
  // and 3 for bad. A new path is reported once as *.*, not file by file.
  EXPECT_EQ(AllEntries(), (Lines{"0:c:\\t\\*.*", "0:c:\\t\\sub\\*.*"}));
  EXPECT_EQ(reporter.statuses, (Lines{"Preparing paths...", "Processing New path c:\\t\\",
                                      "Processing New path c:\\t\\sub\\", "Done"}));
  EXPECT_EQ(reporter.runStarts, 1);
  EXPECT_EQ(memory.reached, (Lines{"c:\\t\\", "c:\\t\\sub\\"}));
  EXPECT_EQ(counters.added, 3u);
  EXPECT_EQ(counters.pathsChecked, 2u);
  EXPECT_EQ(counters.bytesChecked, 14.0L);
  ASSERT_EQ(memory.records["c:\\t\\"].size(), 2u);
  EXPECT_STREQ(memory.records["c:\\t\\sub\\"].at(0).name, "c");
  EXPECT_FALSE(outcome.stoppedEarly || outcome.storeFailed || outcome.couldNotStart);

  // Same time and size, other bytes: bad. One file gone, one new.
  Write("t/a", "ALPHA");
  // Writing moves the file time, so it is put back; the content alone then tells ALPHA from alpha.
  SetTime("t/a", 1262304000);
  std::filesystem::remove(root.Path() / "t/b");
  Write("t/d", "delta");
  outcome = Run({"c:\\t\\"});
  EXPECT_EQ(AllEntries(), (Lines{"0:c:\\t\\d", "1:c:\\t\\b", "3:c:\\t\\a"}));
  EXPECT_EQ(reporter.statuses.at(1), "Updating old path c:\\t\\");
  EXPECT_EQ(reporter.statuses.back(), "Done");
  // The correct one is t/sub/c, and the three current ones are a, c and d, the files now on disk.
  // added is 1 and not 4, so the counters have started again with this run.
  EXPECT_EQ(counters.correct, 1u);
  EXPECT_EQ(counters.bad, 1u);
  EXPECT_EQ(counters.deleted, 1u);
  EXPECT_EQ(counters.added, 1u);
  EXPECT_EQ(counters.current, 3u);
  // Findings about files carry their real names.
  for (const RecordingReporter::Entry& entry : reporter.entries) {
    if (entry.category == ResultNew) {
      EXPECT_EQ(entry.realPath, (root.Path() / "t/d").string());
    } else if (entry.category == ResultBad) {
      EXPECT_EQ(entry.realPath, (root.Path() / "t/a").string());
    }
  }
  // The bad file keeps its stored checksum; the new one is stored.
  ASSERT_EQ(memory.records["c:\\t\\"].size(), 2u);
  EXPECT_STREQ(memory.records["c:\\t\\"].at(1).name, "d");
}

// The real path of a finding is the way the run reached its directory, by the names on disk:
// a case twin made after the run entered the directory does not change it.
TEST_F(WholeRunTest, FindingsCarryTheRealPathTheirDirectoryWasReachedBy) {
  const std::string album = (root.Path() / "Photo Album").string() + "/";
  const std::string raw = album + "Raw Files/";
  Write("Photo Album/Cover.JPG", "cover");
  Write("Photo Album/Raw Files/DSC_3 Final.NEF", "raw one");
  struct Case {
    Lines paths;
    Lines newPaths;
    Lines newRealPaths;
  };
  const Case cases[] = {
      {{"c:\\photo album\\"},
       {"0:c:\\photo album\\*.*", "0:c:\\photo album\\raw files\\*.*"},
       {album, raw}},
      {{"c:\\photo album\\raw files\\"}, {"0:c:\\photo album\\raw files\\*.*"}, {raw}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paths.front());
    // memory outlasts the case before; with its records left, these paths would be old and not
    // reported as new.
    memory.records.clear();
    const Lines& paths = c.paths;
    Run(paths);
    EXPECT_EQ(AllEntries(), c.newPaths);
    std::vector<std::string> reached;
    for (const RecordingReporter::Entry& entry : reporter.entries) reached.push_back(entry.realPath);
    EXPECT_EQ(reached, c.newRealPaths);

    Write("Photo Album/Raw Files/DSC_3 Final.NEF", "changed for " + c.paths.front());
    // In the second case the file already had this time when it was stored, so the size alone
    // marks it: the text is longer by the 10 characters of raw files\. With equal size it would
    // count as bad, not changed.
    SetTime("Photo Album/Raw Files/DSC_3 Final.NEF", 1262304000);
    Write("Photo Album/Raw Files/New Shot.NEF", "new");
    // Once the run is under way, twins of both directories appear, so that their lower-cased
    // paths no longer name one directory each.
    bool twinsMade = false;
    reporter.onPump = [&] {
      // Waits for the status that names the inner directory, and acts once. If that text changes,
      // no twins are made and the ASSERT on twinsMade fails, so the test cannot pass without them.
      if (twinsMade || reporter.statuses.empty() || reporter.statuses.back() != "Updating old path c:\\photo album\\raw files\\") return;
      twinsMade = true;
      MakeDirectory("PHOTO ALBUM/RAW FILES");
      MakeDirectory("Photo Album/raw files");
    };
    Run(paths);
    // The callback refers to twinsMade, which ends with this round of the loop, so it must be gone
    // before then.
    reporter.onPump = nullptr;
    std::filesystem::remove_all(root.Path() / "PHOTO ALBUM");
    std::filesystem::remove_all(root.Path() / "Photo Album/raw files");
    ASSERT_TRUE(twinsMade);
    std::vector<std::string> changed;
    std::vector<std::string> added;
    for (const RecordingReporter::Entry& entry : reporter.entries) {
      if (entry.category == ResultChanged) changed.push_back(entry.realPath);
      if (entry.category == ResultNew) added.push_back(entry.realPath);
      if (entry.category == ResultDeleted) {
        EXPECT_EQ(entry.realPath, "");
      }
    }
    EXPECT_EQ(changed, (Lines{raw + "DSC_3 Final.NEF"}));
    EXPECT_EQ(added, (Lines{raw + "New Shot.NEF"}));
    // Left in place, the file would be stored by the next case's first run and would not be new in
    // its second.
    std::filesystem::remove(root.Path() / "Photo Album/Raw Files/New Shot.NEF");
  }
}

// The run tells its progress through the reporter, whether it reads on its own thread or the
// readers read ahead (a big file then in parts): every byte once, every checksummed file once,
// counted from zero at each run.
TEST_F(WholeRunTest, ProgressIsToldThroughTheReporterByTheRunAndItsReaders) {
  MakeTree();
  Write("t/big", std::string(3 * 1024 * 1024 + 17, 'x'));
  const uint64_t bytes = 5 + 4 + 5 + 3 * 1024 * 1024 + 17;
  // A file read ahead within a few milliseconds of its last change is read again when the run
  // comes to it (a change in the same step of the file times would not show): these are older.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  for (const unsigned readers : {1u, 4u}) {
    SCOPED_TRACE(readers);
    process.settings.readers = readers;
    for (int round = 0; round < 2; ++round) {
      Run({"c:\\t\\"});
      EXPECT_EQ(reporter.filesChecked.load(), 4u);
      EXPECT_EQ(reporter.bytesRead.load(), bytes);
    }
  }
}

TEST_F(WholeRunTest, AStopKeepsTheStoredRecordsAndSaysWhoAskedForIt) {
  MakeTree();
  Run({"c:\\t\\"});
  const auto stored = memory.records;
  Write("t/e", "epsilon");
  reporter.onPump = [&] { reporter.stopRequested = true; };
  const RunOutcome outcome = Run({"c:\\t\\"});
  EXPECT_TRUE(outcome.stoppedEarly);
  EXPECT_EQ(reporter.statuses.back(), "Done - Stopped early at user request.");
  EXPECT_EQ(memory.records.size(), stored.size());
  EXPECT_EQ(memory.records["c:\\t\\"].size(), 2u);

  reporter.stopRequested = false;
  reporter.onPump = nullptr;
  reporter.errorsCapacity = 0;
  std::filesystem::permissions(root.Path() / "t/e", std::filesystem::perms::none);
  // A name no record can hold: an Errors entry, which the full list refuses.
  Write("t/bad\nname", "x");
  Run({"c:\\t\\"});
  EXPECT_EQ(reporter.statuses.back(), "Done - Stopped early due to too many errors.");
}

}  // namespace
