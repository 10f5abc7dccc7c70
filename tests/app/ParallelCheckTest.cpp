// Runs read with any number of readers give what the single stream gives: the same lists in the
// same order, the same counters and the same stored bytes, over a tree with errors of every kind
// and files that change between their listing and their reading.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/DialogRun.h"
#include "core/RunCounters.h"
#include "engine/DirectoryAhead.h"
#include "engine/FileTable.h"
#include "platform/files/DriveTable.h"
#include "platform/files/InstalledDrives.h"
#include "platform/files/PathMapping.h"
#include "platform/system/TestHooks.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FrameWindow.h"
#include "report/ResultLists.h"
#include "resources/ControlIds.h"
#include "tests/support/MainDialogFixture.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/Unprivileged.h"

namespace fs = std::filesystem;

namespace {

using Texts = std::vector<std::string>;

constexpr int64_t kFirstTime = 1614870368;  // 2021-03-04 15:06:08 UTC
constexpr int64_t kLaterTime = 1614956768;  // a day later
constexpr uid_t kNobody = 65534;

// Everything of a run that a user or a stored file can see, apart from its elapsed time.
struct Outcome {
  std::vector<Texts> lists;
  Texts statusTexts;
  std::vector<double> counters;
  std::map<std::string, std::string> stored;  // every check file and the combined file
};

class ParallelCheckTest : public ::testing::TestWithParam<StorageModeValue> {
 protected:
  ParallelCheckTest() {
    setenv("TZ", "UTC", 1);
    tzset();
    InstallDriveTable(DriveTable::FromMounts({MountEntry{root.Path().string(), "ext4", "", false}},
                                             root.Path().string()));
    ClearPathMappingCache();
    ProcessValues& process = dialog.processValues;
    process.fileTable = AllocateFileTable();
    process.ReadBuffer = new unsigned char[kReadBufferSize];
    process.settings.crc32 = 1;
    std::snprintf(process.WorkDirectory, sizeof process.WorkDirectory, "c:\\work\\");
    dialog.Recursive = 1;
    dialog.StorageMode = GetParam();
  }
  ~ParallelCheckTest() override {
    unsetenv("KORVELIN_READER_DELAY_US");
    FreeFileTable(dialog.processValues.fileTable);
    delete[] dialog.processValues.ReadBuffer;
    ClearPathMappingCache();
  }

  fs::path At(const std::string& relative) const { return root.Path() / relative; }

  void Write(const std::string& relative, const std::string& content, int64_t time = kFirstTime) {
    fs::create_directories(At(relative).parent_path());
    root.WriteFile(relative, content);
    SetTime(relative, time);
  }
  void SetTime(const std::string& relative, int64_t time) {
    const timespec times[2] = {{time, 0}, {time, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, At(relative).c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
  }

  // A tree of 26 directories in three levels with files of the sizes that matter (empty, one
  // block, one byte either side of a block, large files read in parts) and random bytes.
  void MakeTree() {
    std::mt19937 random(7);
    const size_t sizes[] = {0, 1, 9, 100, 4095, 32767, 32768, 32769, 131072, 131073, 300000};
    const auto bytes = [&random](size_t size) {
      std::string content(size, '\0');
      for (char& c : content) c = static_cast<char>(random());
      return content;
    };
    for (int top = 0; top < 5; ++top) {
      const std::string dir = "data/d" + std::to_string(top) + "/";
      for (int k = 0; k < 12 + top * 7; ++k) Write(dir + "f" + std::to_string(k) + ".bin", bytes(sizes[(k + top) % 11]));
      for (int sub = 0; sub < 4; ++sub) {
        const std::string subdir = dir + "s" + std::to_string(sub) + "/";
        for (int k = 0; k < 3 + sub * 5; ++k) Write(subdir + "F" + std::to_string(k) + ".Txt", bytes(sizes[(k * 3) % 11]));
      }
    }
    Write("data/top.txt", "top");
    // Read in parts by readers on the worker threads (cached, so split wherever it lies).
    Write("data/d2/large.bin", bytes((17u << 20) + 12345));
    Write("data/d3/larger.bin", bytes(33u << 20));
    fs::create_directories(At("work"));
    fs::create_directories(At("data/empty"));
  }

  // Between the runs: changed, touched, grown, cut, damaged in place, new and deleted files, a
  // directory that cannot be read, a file that cannot be read, a name that cannot be stored, a
  // bad stored line.
  void ChangeBetweenRuns() {
    Write("data/d0/f1.bin", "changed content", kLaterTime);
    SetTime("data/d0/f2.bin", kLaterTime);
    {
      std::string content = root.ReadFile("data/d1/f4.bin");
      content[100] = static_cast<char>(content[100] + 1);  // same size and time: Bad
      Write("data/d1/f4.bin", content);
      std::string swapped = root.ReadFile("data/d1/f5.bin");
      std::swap(swapped[10], swapped[20000]);  // same sum, other CRC: C!:
      if (swapped[10] == swapped[20000]) swapped[11] = static_cast<char>(swapped[11] + 1);
      Write("data/d1/f5.bin", swapped);
    }
    Write("data/d1/f6.bin", root.ReadFile("data/d1/f6.bin") + "more");  // same time, size differs
    Write("data/d2/new.bin", "new");
    fs::remove(At("data/d2/f0.bin"));
    Write("data/d4/locked.bin", "nobody may read this");
    chmod(At("data/d4/locked.bin").c_str(), 0);
    Write("data/d4/bad\nname.bin", "a name a record cannot hold");
    fs::create_directories(At("data/d3/s1/closed"));
    Write("data/d3/s1/closed/inside.bin", "inside");
    Write("data/new/only.bin", "only");
  }

  void MakeUnreadableDirectory() { chmod(At("data/d3/s1/closed").c_str(), 0); }

  void DamageStoredLine() {
    const std::string stored = GetParam() == OneFile ? "work/KORVELIN.ALL" : "data/d0/s2/KORVELIN.CHK";
    std::string text = root.ReadFile(stored);
    const size_t at = text.find("f1.txt");
    ASSERT_NE(at, std::string::npos);
    const size_t start = text.rfind('\n', at) + 1;
    text.replace(start, text.find('\r', at) - start, "not a record");
    root.WriteFile(stored, text);
  }

  // While the second run goes: once a directory has been listed and before its files are read,
  // files of it vanish, become a pipe, grow and shrink (their times set, so that every run sees
  // the same change), and others get new bytes with their size and time kept, one rewritten in
  // place, one replaced by a file renamed over it (where readers ahead have read them already).
  void ChangeWhileListed() {
    dialog.onStatusText = [this](const std::string& text) {
      if (text == "Updating old path c:\\data\\d2\\s1\\") {
        const auto flipped = [this](const std::string& relative) {
          std::string content = root.ReadFile(relative);
          content[content.size() / 2] = static_cast<char>(content[content.size() / 2] ^ 0x5a);
          return content;
        };
        Write("data/d2/s1/F1.Txt", flipped("data/d2/s1/F1.Txt"));
        Write("data/d2/s1/F2.new", flipped("data/d2/s1/F2.Txt"));
        fs::rename(At("data/d2/s1/F2.new"), At("data/d2/s1/F2.Txt"));
        // A pipe put in place of a file its lister has read already: never opened, never waited on.
        fs::remove(At("data/d2/s1/F3.Txt"));
        mkfifo(At("data/d2/s1/F3.Txt").c_str(), 0644);
      }
      if (text == "Updating old path c:\\data\\d2\\s3\\") {
        fs::remove(At("data/d2/s3/F2.Txt"));
        fs::remove(At("data/d2/s3/F3.Txt"));
        mkfifo(At("data/d2/s3/F3.Txt").c_str(), 0644);
        truncate(At("data/d2/s3/F4.Txt").c_str(), 5);
        SetTime("data/d2/s3/F4.Txt", kLaterTime);
        Write("data/d2/s3/F5.Txt", root.ReadFile("data/d2/s3/F5.Txt") + std::string(70000, 'g'));
      }
      if (text == "Updating old path c:\\data\\d3\\") {
        truncate(At("data/d3/larger.bin").c_str(), 20u << 20);
        SetTime("data/d3/larger.bin", kLaterTime);
      }
    };
  }

  void GiveTreeToNobody() {
    for (const auto& entry : fs::recursive_directory_iterator(root.Path())) {
      lchown(entry.path().c_str(), kNobody, kNobody);
    }
    lchown(root.Path().c_str(), kNobody, kNobody);
  }

  Outcome Run(unsigned readers, unsigned delayMicroseconds) {
    dialog.processValues.settings.readers = readers;
    if (delayMicroseconds != 0) {
      setenv("KORVELIN_READER_DELAY_US", std::to_string(delayMicroseconds).c_str(), 1);
    } else {
      unsetenv("KORVELIN_READER_DELAY_US");
    }
    for (int& enabled : dialog.listEnabled) enabled = 1;
    dialog.StopRequested = 0;
    for (int id : ResultListIds) dialog.Dialog().ResetContent(id);
    dialog.Dialog().ResetContent(kIdPathList);
    dialog.Dialog().AddString(kIdPathList, "c:\\data\\");
    dialog.statusTexts.clear();
    RunDialogCheck(dialog, counters);
    dialog.onStatusText = nullptr;

    Outcome outcome;
    for (int id : ResultListIds) outcome.lists.push_back(dialog.Entries(id));
    outcome.statusTexts = dialog.statusTexts;
    outcome.counters = {double(counters.correct), double(counters.current), double(counters.added),
                        double(counters.deleted), double(counters.changed), double(counters.bad),
                        double(counters.pathsChecked), double(counters.bytesChecked)};
    for (const auto& entry : fs::recursive_directory_iterator(root.Path(), fs::directory_options::skip_permission_denied)) {
      const std::string name = entry.path().filename().string();
      if (name == "KORVELIN.CHK" || name == "KORVELIN.ALL") {
        outcome.stored[fs::relative(entry.path(), root.Path()).string()] = root.ReadFile(fs::relative(entry.path(), root.Path()).string());
      }
    }
    return outcome;
  }

  // Two runs over a fresh tree: the first records it, the second compares it after the changes
  // and with the changes made while it runs.
  std::pair<Outcome, Outcome> TwoRuns(unsigned readers, unsigned delayMicroseconds) {
    fs::remove_all(At("data"));
    fs::remove_all(At("work"));
    MakeTree();
    GiveTreeToNobody();
    Outcome first;
    {
      Unprivileged nobody;
      first = Run(readers, delayMicroseconds);
    }
    ChangeBetweenRuns();
    DamageStoredLine();
    GiveTreeToNobody();
    MakeUnreadableDirectory();
    ChangeWhileListed();
    Outcome second;
    {
      Unprivileged nobody;
      if (!nobody.Holds()) ADD_FAILURE() << "cannot act as another user";
      second = Run(readers, delayMicroseconds);
    }
    chmod(At("data/d3/s1/closed").c_str(), 0755);
    return {first, second};
  }

  TemporaryDirectory root;
  MainDialogFixture dialog;
  RunCounters counters;
};

// The descriptors the process has open.
size_t OpenDescriptorCount() {
  size_t count = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

void ExpectSameOutcome(const Outcome& expected, const Outcome& actual, const std::string& what) {
  for (int category = 0; category < kResultCategoryCount; ++category) {
    EXPECT_EQ(actual.lists[category], expected.lists[category]) << what << ", list " << category;
  }
  EXPECT_EQ(actual.statusTexts, expected.statusTexts) << what;
  EXPECT_EQ(actual.counters, expected.counters) << what;
  EXPECT_EQ(actual.stored.size(), expected.stored.size()) << what;
  for (const auto& [name, bytes] : expected.stored) {
    const auto found = actual.stored.find(name);
    ASSERT_NE(found, actual.stored.end()) << what << ": " << name;
    EXPECT_TRUE(found->second == bytes) << what << ": " << name << " differs";
  }
}

TEST_P(ParallelCheckTest, AnyNumberOfReadersGivesTheSameListsCountersAndStoredBytes) {
  const auto [singleFirst, single] = TwoRuns(1, 0);
  // Whatever a run opens (kept files, check files read from memory, directories) is closed by
  // its end, by whichever thread lets it go.
  const size_t descriptors = OpenDescriptorCount();

  // The single stream's run holds every kind of finding and error, so the comparison below
  // compares something.
  const Texts& errors = single.lists[ResultErrors];
  const auto holds = [&errors](const std::string& text) {
    for (const std::string& entry : errors) {
      if (entry.rfind(text, 0) == 0) return true;
    }
    return false;
  };
  EXPECT_TRUE(holds("Can't read file - c:\\data\\d4\\locked.bin"));
  EXPECT_TRUE(holds("Can't read file - c:\\data\\d2\\s3\\f3.txt"));
  EXPECT_TRUE(holds("Can't read directory - c:\\data\\d3\\s1\\closed\\"));
  EXPECT_TRUE(holds("File name can't be stored - c:\\data\\d4\\bad?name.bin"));
  EXPECT_TRUE(holds("KORVELIN bad line"));
  EXPECT_FALSE(single.lists[ResultNew].empty());
  EXPECT_FALSE(single.lists[ResultDeleted].empty());
  const auto listed = [](const Texts& list, const std::string& path) {
    for (const std::string& entry : list) {
      if (entry == path || entry == "C!:" + path) return true;
    }
    return false;
  };
  // Changed in place between the runs, or while the run was at their directory, with their sizes
  // and times kept: Bad.
  for (const char* path : {"c:\\data\\d1\\f4.bin", "c:\\data\\d1\\f5.bin", "c:\\data\\d2\\s1\\f1.txt"}) {
    EXPECT_TRUE(listed(single.lists[ResultBad], path)) << path;
  }
  // Another file renamed over a listed one before it was read is not the file listed: not read.
  EXPECT_TRUE(holds("Can't read file - c:\\data\\d2\\s1\\f2.txt"));
  EXPECT_TRUE(holds("Can't read file - c:\\data\\d2\\s1\\f3.txt"));
  // Changed after their listing, before their reading: what is compared is the file as it was
  // read, with its new size and time, never the listed size and time with the new bytes.
  EXPECT_EQ(single.lists[ResultBad].size(), 3u);
  const Texts& changed = single.lists[ResultChanged];
  for (const char* entry : {"c:\\data\\d0\\f1.bin", "c:\\data\\d0\\f2.bin", "L!:c:\\data\\d1\\f6.bin",
                            "c:\\data\\d2\\s3\\f4.txt", "L!:c:\\data\\d2\\s3\\f5.txt", "c:\\data\\d3\\larger.bin"}) {
    EXPECT_NE(std::find(changed.begin(), changed.end(), entry), changed.end()) << entry;
  }
  // Gone between its listing and its reading: Deleted, not a file that cannot be read.
  const Texts& deleted = single.lists[ResultDeleted];
  EXPECT_NE(std::find(deleted.begin(), deleted.end(), "c:\\data\\d2\\s3\\f2.txt"), deleted.end());
  EXPECT_FALSE(holds("Can't read file - c:\\data\\d2\\s3\\f2.txt"));

  struct Mode {
    unsigned readers;
    unsigned delay;
  };
  // 0: the run chooses (one per processor here, more when files come from the device).
  const Mode modes[] = {{0, 0}, {2, 0}, {64, 0}, {2, 300}, {64, 300}, {64, 1000}};
  for (const Mode& mode : modes) {
    if (mode.delay != 0 && !kTestHooksBuilt) continue;
    const auto [first, second] = TwoRuns(mode.readers, mode.delay);
    const std::string what = std::to_string(mode.readers) + " readers, delays up to " + std::to_string(mode.delay) + " us";
    ExpectSameOutcome(singleFirst, first, what + ", first run");
    ExpectSameOutcome(single, second, what + ", second run");
    EXPECT_EQ(OpenDescriptorCount(), descriptors) << what;
  }
}

// Abort pressed while the run is at a multi-gigabyte file: the file is finished (its bytes are
// counted), the reads ahead of it are dropped, and nothing of the path is stored.
TEST_P(ParallelCheckTest, AbortAtAMultiGigabyteFileFinishesItAndStoresNothingOfThePath) {
  struct PumpApplication : TApplication {
    void InitMainWindow() override { SetMainWindow(new TFrameWindow(nullptr, "parallel", nullptr, false)); }
  };
  constexpr uint64_t kHugeSize = (uint64_t{2} << 30) + 12345;
  for (unsigned readers : {1u, 64u}) {
    fs::remove_all(At("data"));
    fs::remove_all(At("work"));
    fs::create_directories(At("work"));
    Write("data/a.txt", "aaa");
    Write("data/z.txt", "z");
    Run(readers, 0);
    const std::map<std::string, std::string> before = Run(readers, 0).stored;

    // A sparse file: gigabytes to read, almost nothing on the disk.
    Write("data/huge.bin", "");
    ASSERT_EQ(truncate(At("data/huge.bin").c_str(), static_cast<off_t>(kHugeSize)), 0);
    SetTime("data/huge.bin", kFirstTime);

    bool aborted = false;
    bool working = false;
    dialog.renderer.onPump = [&](TApplication&) {
      // a.txt is counted once its checksum is in: the run is then at the huge file.
      if (working && !aborted && counters.bytesChecked == 3) {
        aborted = true;
        dialog.StopRequested = 1;
      }
    };
    Outcome outcome;
    dialog.renderer.onWait = [&](TApplication& application) {
      working = true;
      outcome = Run(readers, 0);
      working = false;
      application.GetMainWindow()->Destroy();
    };
    {
      PumpApplication application;
      application.Run();
    }
    dialog.renderer.onPump = nullptr;
    dialog.renderer.onWait = nullptr;

    const std::string what = std::to_string(readers) + " readers";
    EXPECT_TRUE(aborted) << what;
    EXPECT_EQ(outcome.statusTexts.back(), "Done - Stopped early at user request.") << what;
    EXPECT_EQ(counters.bytesChecked, 3.0L + static_cast<long double>(static_cast<uint32_t>(kHugeSize))) << what;
    EXPECT_EQ(outcome.lists[ResultNew], Texts{"c:\\data\\huge.bin"}) << what;
    EXPECT_EQ(counters.correct, 1u) << what;
    EXPECT_EQ(outcome.stored, before) << what;
    EXPECT_FALSE(fs::exists(At("work/KORVELIN.TMP"))) << what;
  }
}

// While readers hold the run up, the run's thread waits in the window's message loop, and the
// reader that has the file the run waits for wakes the loop: the waits end at the wakes, long
// before a waiting turn's time is up.
TEST_P(ParallelCheckTest, TheRunWaitsForItsReadersInTheMessageLoopAndTheirWakeEndsEachWait) {
  if (!kTestHooksBuilt) GTEST_SKIP() << "this build has no test hooks";
  using Clock = std::chrono::steady_clock;
  struct TimingApplication : TApplication {
    void InitMainWindow() override { SetMainWindow(new TFrameWindow(nullptr, "parallel", nullptr, false)); }
    void WaitForTurn(int timeoutMs) override {
      const auto start = Clock::now();
      TApplication::WaitForTurn(timeoutMs);
      waits.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    void Wake() override {
      wakes.fetch_add(1, std::memory_order_relaxed);
      TApplication::Wake();
    }
    std::vector<double> waits;
    std::atomic<int> wakes{0};
  };
  fs::remove_all(At("data"));
  fs::remove_all(At("work"));
  fs::create_directories(At("work"));
  // Big enough to be read in parts, each part held up by its reader for up to 3 ms.
  constexpr int kFiles = 8;
  for (int k = 0; k < kFiles; ++k) {
    Write("data/big" + std::to_string(k) + ".bin", std::string((17u << 20) + static_cast<unsigned>(k), char('a' + k)));
  }
  // The first run stores the files, the later ones compare them.
  constexpr int kRuns = 4;
  std::vector<Outcome> outcomes;
  dialog.renderer.onWait = [&](TApplication& application) {
    for (int run = 0; run < kRuns; ++run) outcomes.push_back(Run(4, 3000));
    application.GetMainWindow()->Destroy();
  };
  std::vector<double> waits;
  int wakes = 0;
  {
    TimingApplication application;
    application.Run();
    waits = application.waits;
    wakes = application.wakes.load();
  }
  dialog.renderer.onWait = nullptr;

  ASSERT_EQ(outcomes.size(), static_cast<size_t>(kRuns));
  for (const Outcome& outcome : outcomes) EXPECT_TRUE(outcome.lists[ResultErrors].empty());
  EXPECT_EQ(counters.correct, static_cast<unsigned>(kFiles));  // the last run
  ASSERT_GE(waits.size(), 5u) << "the runs hardly waited for their readers";
  EXPECT_GE(wakes, 1);
  std::sort(waits.begin(), waits.end());
  // A wait nobody woke would last the whole turn (20 ms).
  EXPECT_LT(waits[waits.size() / 2], 0.015) << waits.size() << " waits, " << wakes << " wakes";
}

// The tree changes long before the run comes to the directories that change: while the run is
// held in the first directory, the directories after it have been listed (and their files read)
// ahead. Whatever the readers, the run reports and stores what each directory held when it came
// to it, exactly as the single stream does: an ordinary edit is Changed, never Bad.
TEST_P(ParallelCheckTest, ChangesMadeAheadOfTheRunAreSeenAsTheSingleStreamSeesThem) {
  const auto makeTree = [this] {
    fs::remove_all(At("data"));
    fs::remove_all(At("work"));
    fs::create_directories(At("work"));
    Write("data/a/first.txt", "the run is held here");
    for (const char* dir : {"b", "c", "d", "e", "f", "g", "h", "i", "j", "k/sub", "u1", "u2", "u3", "ab"}) {
      for (int k = 0; k < 3; ++k) Write(std::string("data/") + dir + "/keep" + std::to_string(k) + ".txt", std::string(100 + k, 'k'));
    }
    Write("data/b/edit.txt", "before the edit");
    Write("data/c/replaced.txt", "the installed version");
    Write("data/d/gone.txt", "deleted ahead of the run");
    Write("data/f/grown.txt", "grown");
    Write("data/g/touched.txt", "touched");
    Write("data/h/moved.txt", "in a directory renamed");
    Write("data/i/removed.txt", "in a directory removed");
    Write("data/j/same.txt", "same size and time");
    Write("data/k/sub/deep.txt", "deep down");
    // A directory of many files, read ahead by the readers rather than by its lister.
    for (int k = 0; k < 40; ++k) Write("data/m/many" + std::to_string(k) + ".txt", std::string(50 + k, 'm'));
    GiveTreeToNobody();
  };
  const auto changeAhead = [this] {
    Write("data/b/edit.txt", "after the edit, longer", kLaterTime);
    // As a package manager replaces a file: a new file renamed over the old one.
    Write("data/c/replaced.new", "the upgraded version, longer", kLaterTime);
    fs::rename(At("data/c/replaced.new"), At("data/c/replaced.txt"));
    fs::remove(At("data/d/gone.txt"));
    Write("data/e/created.txt", "created ahead of the run");
    Write("data/f/grown.txt", "grown, with its time kept");
    SetTime("data/g/touched.txt", kLaterTime);
    fs::rename(At("data/h"), At("data/h2"));
    Write("data/h2/later.txt", "written after the rename");
    fs::remove_all(At("data/i"));
    Write("data/j/same.txt", "SAME size and time");
    Write("data/k/sub/deep.txt", "deep down, changed", kLaterTime);
    Write("data/m/many7.txt", std::string(57, 'M'), kLaterTime);
    fs::remove(At("data/m/many9.txt"));
    // A check file its lister has read, rewritten in place with its size and time kept: the run
    // reads it as it is now.
    if (fs::exists(At("data/ab/KORVELIN.CHK"))) {
      const auto time = fs::last_write_time(At("data/ab/KORVELIN.CHK"));
      std::string stored = root.ReadFile("data/ab/KORVELIN.CHK");
      ASSERT_EQ(stored.compare(0, 9, "korvelin1"), 0);
      stored[8] = '9';
      std::ofstream(At("data/ab/KORVELIN.CHK"), std::ios::binary | std::ios::in) << stored;
      fs::last_write_time(At("data/ab/KORVELIN.CHK"), time);
    }
    GiveTreeToNobody();
    // Hostile changes by the tree's owner: a file becomes a pipe, another a link to a file only
    // root may read, and a directory a link to another directory of the tree.
    fs::remove(At("data/u1/keep0.txt"));
    ASSERT_EQ(mkfifo(At("data/u1/keep0.txt").c_str(), 0644), 0);
    Write("secret.txt", "only root may read this");
    ASSERT_EQ(lchown(At("secret.txt").c_str(), 0, 0), 0);
    ASSERT_EQ(chmod(At("secret.txt").c_str(), 0600), 0);
    fs::remove(At("data/u2/keep1.txt"));
    fs::create_symlink(At("secret.txt"), At("data/u2/keep1.txt"));
    fs::rename(At("data/u3"), At("data/u3-away"));
    fs::create_directory_symlink(At("data/b"), At("data/u3"));
    for (const char* name : {"data/u1/keep0.txt", "data/u2/keep1.txt", "data/u3", "data/u3-away"}) {
      ASSERT_EQ(lchown(At(name).c_str(), kNobody, kNobody), 0);
    }
  };
  const auto runs = [&](unsigned readers) {
    makeTree();
    const Outcome first = Run(readers, 0);
    // Long enough after the check files were written for a read of them to prove their state.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    bool changed = false;
    const size_t before = DirectoryAhead::ListingsMadeAheadInProcess();
    dialog.onStatusText = [&](const std::string& text) {
      if (changed || text != "Updating old path c:\\data\\a\\") return;
      changed = true;
      // Held here until the look-ahead has listed the directories after this one (when the run
      // lists ahead at all: 15 of them), so that every change below comes after their listing.
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(readers == 1 ? 0 : 5);
      while (DirectoryAhead::ListingsMadeAheadInProcess() < before + 16 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      changeAhead();
    };
    Outcome second = Run(readers, 0);
    EXPECT_TRUE(changed);
    return std::make_pair(first, second);
  };

  const auto [singleFirst, single] = runs(1);
  const auto has = [](const Texts& list, const std::string& entry) {
    return std::find(list.begin(), list.end(), entry) != list.end();
  };
  // What the single stream sees: every change for what it is.
  EXPECT_EQ(single.lists[ResultBad], Texts{"c:\\data\\j\\same.txt"});
  for (const char* entry : {"c:\\data\\b\\edit.txt", "c:\\data\\c\\replaced.txt", "L!:c:\\data\\f\\grown.txt",
                            "c:\\data\\g\\touched.txt", "c:\\data\\k\\sub\\deep.txt", "c:\\data\\m\\many7.txt"}) {
    EXPECT_TRUE(has(single.lists[ResultChanged], entry)) << entry;
  }
  EXPECT_TRUE(has(single.lists[ResultDeleted], "c:\\data\\d\\gone.txt"));
  EXPECT_TRUE(has(single.lists[ResultDeleted], "c:\\data\\m\\many9.txt"));
  EXPECT_TRUE(has(single.lists[ResultNew], "c:\\data\\e\\created.txt"));
  EXPECT_TRUE(has(single.lists[ResultDeleted], "c:\\data\\u1\\keep0.txt"));
  Texts errors{"Link to another owner's file not checked - c:\\data\\u2\\keep1.txt"};
  // The check file rewritten ahead of the run is read as it is then.
  if (GetParam() != OneFile) errors.insert(errors.begin(), "KORVELIN.CHK incorrect - c:\\data\\ab\\");
  EXPECT_EQ(single.lists[ResultErrors], errors);
  for (const auto& [name, bytes] : single.stored) {
    EXPECT_EQ(name.rfind("data/u3/", 0), std::string::npos) << "stored through a link: " << name;
  }
  for (const auto& [name, bytes] : single.stored) {
    EXPECT_EQ(bytes.find("later.txt"), std::string::npos) << name;
  }

  // Whatever the runs opened, the check files read from memory and those opened by name after a
  // change among them, is closed by their end.
  const size_t descriptors = OpenDescriptorCount();
  for (const unsigned readers : {2u, 64u, 0u}) {
    const auto [first, second] = runs(readers);
    const std::string what = std::to_string(readers) + " readers";
    ExpectSameOutcome(singleFirst, first, what + ", first run");
    ExpectSameOutcome(single, second, what + ", second run");
    EXPECT_EQ(OpenDescriptorCount(), descriptors) << what;
  }
}

INSTANTIATE_TEST_SUITE_P(StorageModes, ParallelCheckTest, ::testing::Values(EveryPath, OneFile),
                         [](const ::testing::TestParamInfo<StorageModeValue>& info) {
                           return std::string(info.param == OneFile ? "OneFile" : "EveryPath");
                         });

}  // namespace
