#include "engine/DirectoryAhead.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "engine/ComputeChecksum.h"
#include "engine/DirectoryFiles.h"
#include "engine/FileRecord.h"
#include "engine/FileTable.h"
#include "engine/ReaderPool.h"
#include "platform/files/PathWalk.h"
#include "tests/engine/EngineFixture.h"
#include "tests/support/PathChecksum.h"

namespace {

using Names = std::vector<std::string>;

// The directories listed ahead of a run are the run's own listings, whatever order the run takes
// them in and whatever changed since; and their files, read ahead, give what a read now gives.
class DirectoryAheadTest : public EngineFixture {
 protected:
  DirectoryAheadTest() {
    ReaderPolicy policy;
    policy.fixedReaders = 4;
    policy.processors = 4;
    pool = std::make_unique<ReaderPool>(policy, 1, reporter);
  }

  // A tree of three levels: t\ with files and d0..d2\, each with files and s0..s1\.
  void MakeTree() {
    for (int k = 0; k < 5; ++k) Write("t/f" + std::to_string(k), std::string(100 + k, 'a'));
    for (int d = 0; d < 3; ++d) {
      const std::string dir = "t/d" + std::to_string(d) + "/";
      for (int k = 0; k < 4; ++k) Write(dir + "g" + std::to_string(k), std::string(1000 * (k + 1), 'b'));
      for (int s = 0; s < 2; ++s) Write(dir + "s" + std::to_string(s) + "/h", "h" + std::to_string(d * 10 + s));
    }
  }

  // The drive-form paths of the tree, in the order a run takes them.
  static Names RunOrder() {
    Names order = {"c:\\t\\"};
    for (int d = 0; d < 3; ++d) {
      const std::string dir = "c:\\t\\d" + std::to_string(d) + "\\";
      order.push_back(dir);
      for (int s = 0; s < 2; ++s) order.push_back(dir + "s" + std::to_string(s) + "\\");
    }
    return order;
  }

  static Names NamesOf(const DirectoryListing& listing) {
    Names names;
    for (const DirectoryEntry& entry : listing.entries) names.push_back(entry.name);
    std::sort(names.begin(), names.end());
    return names;
  }

  // What the run is given for path by ahead, compared with a listing made now; the files read
  // ahead are checked against a read now.
  void ExpectListedAsNow(DirectoryAhead& ahead, const std::string& path) {
    SCOPED_TRACE(path);
    ReachedDirectory reached;
    reached.directory = OpenDriveDirectory(path, &reached.failure, &reached.realPath);
    ASSERT_TRUE(reached.directory);
    reached.version = reached.directory->OpenedVersion();
    std::shared_ptr<FilesReadAhead> files;
    const DirectoryListing listing = ahead.ListingOf(path, reached, reporter, &files);
    const DirectoryListing now = ListReachedDirectory(reached);
    EXPECT_FALSE(listing.incomplete);
    EXPECT_EQ(NamesOf(listing), NamesOf(now));
    for (const DirectoryEntry& entry : now.entries) {
      if (entry.kind != EntryKind::RegularFile) continue;
      FileRecord slot{};
      slot.listedName = entry.name.c_str();
      slot.size = static_cast<uint32_t>(entry.size);
      slot.listedIdentity = entry.identity;
      ASSERT_NE(files, nullptr);
      const ReaderPool::Ticket ticket = files->Take(slot);
      ASSERT_NE(ticket, nullptr) << entry.name;
      const ChecksumResult ahead = pool->Take(ticket, &reporter);
      const ChecksumResult here = ComputeChecksum((path + entry.name).c_str(), 1, process.ReadBuffer);
      EXPECT_EQ(ahead.status, ChecksumStatus::Complete) << entry.name;
      EXPECT_EQ(ahead.checksum, here.checksum) << entry.name;
      EXPECT_EQ(ahead.crc, here.crc) << entry.name;
    }
  }

  // Waits (bounded) until ahead's listers have made count listings; false when they have not.
  static bool AwaitListingsAhead(const DirectoryAhead& ahead, size_t count) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ahead.ListingsMadeAhead() < count && std::chrono::steady_clock::now() < until) {
      std::this_thread::yield();
    }
    return ahead.ListingsMadeAhead() >= count;
  }

  // A directory's listing made ahead stands only when its last change is older than the step of
  // the file times: the tree is given that age.
  static void LetChangesAge() { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }

  std::unique_ptr<ReaderPool> pool;
};

constexpr size_t kTreeDirectories = 10;

TEST_F(DirectoryAheadTest, TheRunGetsItsOwnListingsInAnyOrderItTakesThem) {
  MakeTree();
  LetChangesAge();
  const Names inOrder = RunOrder();
  Names reversed(inOrder.rbegin(), inOrder.rend());
  // Every second directory left out: the guesses the run passes by are dropped.
  Names skipping;
  for (size_t k = 0; k < inOrder.size(); k += 2) skipping.push_back(inOrder[k]);
  for (const Names* order : std::vector<const Names*>{&inOrder, &reversed, &skipping}) {
    for (const bool listersAhead : {false, true}) {
      // Listers that list the whole tree before the run asks, or none at all.
      DirectoryAhead ahead(*pool, {"c:\\t\\"}, true, listersAhead ? 2 : 0);
      if (listersAhead) {
        ASSERT_TRUE(AwaitListingsAhead(ahead, kTreeDirectories));
      }
      for (const std::string& path : *order) ExpectListedAsNow(ahead, path);
      if (!listersAhead) {
        EXPECT_EQ(ahead.ListingsMadeByRun(), order->size());
      } else if (order == &inOrder) {
        // Nothing changed since: every listing made ahead stood.
        EXPECT_EQ(ahead.ListingsMadeByRun(), 0u);
      }
    }
  }
}

TEST_F(DirectoryAheadTest, AListingMadeAheadStandsOnlyWhileItsDirectoryIsUnchanged) {
  MakeTree();
  LetChangesAge();
  DirectoryAhead ahead(*pool, {"c:\\t\\"}, true, 2);
  ASSERT_TRUE(AwaitListingsAhead(ahead, kTreeDirectories));
  // After the listings ahead: a file appears in d0, one goes from d1's s0, d2's s1 is renamed.
  Write("t/d0/appeared", "new");
  std::filesystem::remove(root.Path() / "t/d1/s0/h");
  std::filesystem::rename(root.Path() / "t/d2/s1", root.Path() / "t/d2/s1x");
  size_t listedByRun = 0;
  for (const std::string& path : RunOrder()) {
    SCOPED_TRACE(path);
    if (path == "c:\\t\\d2\\s1\\") continue;  // renamed
    ExpectListedAsNow(ahead, path);
    const bool changed = path == "c:\\t\\d0\\" || path == "c:\\t\\d1\\s0\\" || path == "c:\\t\\d2\\";
    if (changed) ++listedByRun;
    EXPECT_EQ(ahead.ListingsMadeByRun(), listedByRun);
  }
}

TEST_F(DirectoryAheadTest, AStopEndsTheWaitForAListingUnderWay) {
  MakeTree();
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> held{0};
  LookAheadOptions options;
  options.beforeListing = [&] {
    held.fetch_add(1);
    released.wait();
  };
  {
    DirectoryAhead ahead(*pool, {"c:\\t\\"}, true, 2, options);
    while (held.load() == 0) std::this_thread::yield();
    // The run waits for the listing of t, which a lister holds; Abort is pressed meanwhile.
    reporter.onPump = [this] { reporter.stopRequested = true; };
    ReachedDirectory reached;
    reached.directory = OpenDriveDirectory("c:\\t\\", &reached.failure, &reached.realPath);
    ASSERT_TRUE(reached.directory);
    std::shared_ptr<FilesReadAhead> files;
    const auto start = std::chrono::steady_clock::now();
    const DirectoryListing listing = ahead.ListingOf("c:\\t\\", reached, reporter, &files);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_TRUE(listing.calledOff);
    EXPECT_TRUE(listing.entries.empty());
    // Asked again once stopped, nothing is listed or waited for.
    EXPECT_TRUE(ahead.ListingOf("c:\\t\\", reached, reporter, &files).calledOff);
    EXPECT_EQ(ahead.ListingsMadeByRun(), 0u);
    release.set_value();
  }
  reporter.onPump = nullptr;
  reporter.stopRequested = false;
}

TEST_F(DirectoryAheadTest, ADirectoryTooBigToListAheadIsListedByTheRunWhole) {
  for (int k = 0; k < 400; ++k) Write("big/many/f" + std::to_string(k), "x");
  Write("big/small/f", "y");
  LetChangesAge();
  LookAheadOptions options;
  options.listingBytes = 16 * 1024;
  DirectoryAhead ahead(*pool, {"c:\\big\\"}, true, 2, options);
  // big and small are listed ahead; many is too big to be.
  ASSERT_TRUE(AwaitListingsAhead(ahead, 2));
  for (const char* path : {"c:\\big\\", "c:\\big\\many\\", "c:\\big\\small\\"}) {
    ReachedDirectory reached;
    reached.directory = OpenDriveDirectory(path, &reached.failure, &reached.realPath);
    reached.version = reached.directory->OpenedVersion();
    std::shared_ptr<FilesReadAhead> files;
    const DirectoryListing listing = ahead.ListingOf(path, reached, reporter, &files);
    EXPECT_FALSE(listing.incomplete) << path;
    EXPECT_EQ(listing.entries.size(), std::string(path) == "c:\\big\\many\\" ? 400u : std::string(path) == "c:\\big\\" ? 2u : 1u);
  }
  EXPECT_EQ(ahead.ListingsMadeByRun(), 1u);
}

TEST_F(DirectoryAheadTest, ListingAheadLeavesTheRunEnoughDescriptorsUnderALowLimit) {
  // Each directory listed ahead holds a descriptor; under a low limit the run must still be able
  // to open every directory it checks.
  for (int k = 0; k < 120; ++k) Write("wide/d" + std::to_string(k) + "/f", "f" + std::to_string(k));
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit low = saved;
  low.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  {
    DirectoryAhead ahead(*pool, {"c:\\wide\\"}, true, 4);
    ASSERT_TRUE(AwaitListingsAhead(ahead, 1));
    ExpectListedAsNow(ahead, "c:\\wide\\");
    for (int k = 0; k < 120; ++k) ExpectListedAsNow(ahead, "c:\\wide\\d" + std::to_string(k) + "\\");
  }
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
}

TEST_F(DirectoryAheadTest, ADirectoryReplacedAfterItWasListedAheadIsListedAgain) {
  MakeTree();
  DirectoryAhead ahead(*pool, {"c:\\t\\"}, true, 2);
  ASSERT_TRUE(AwaitListingsAhead(ahead, kTreeDirectories));
  // d1 and its tree were listed ahead; now another directory takes its name.
  std::filesystem::rename(root.Path() / "t" / "d1", root.Path() / "away");
  Write("t/d1/other", "other");
  for (const std::string& path : RunOrder()) {
    if (path.rfind("c:\\t\\d1\\s", 0) == 0) continue;  // gone with the old d1
    ExpectListedAsNow(ahead, path);
  }
}

TEST_F(DirectoryAheadTest, AFileChangedAfterItsReadAheadIsReadAgainWhenTheRunComes) {
  MakeTree();
  LetChangesAge();
  DirectoryAhead ahead(*pool, {"c:\\t\\"}, true, 2);
  ASSERT_TRUE(AwaitListingsAhead(ahead, kTreeDirectories));
  ReachedDirectory reached;
  reached.directory = OpenDriveDirectory("c:\\t\\d2\\", &reached.failure, &reached.realPath);
  ASSERT_TRUE(reached.directory);
  std::shared_ptr<FilesReadAhead> files;
  const DirectoryListing listing = ahead.ListingOf("c:\\t\\d2\\", reached, reporter, &files);
  ASSERT_NE(files, nullptr);
  // After the files were read ahead (by the lister, as the directory is small and cached), and
  // before the run is at them: one grows in place, one is cut, one is deleted.
  Write("t/d2/g0", std::string(1000, 'b') + "grown");
  std::filesystem::resize_file(root.Path() / "t" / "d2" / "g1", 10);
  std::filesystem::remove(root.Path() / "t" / "d2" / "g2");

  FileTable table{};
  std::vector<FileRecord> slots(listing.entries.size());
  std::vector<FileRecord*> pointers;
  for (size_t k = 0; k < listing.entries.size(); ++k) {
    const DirectoryEntry& entry = listing.entries[k];
    if (entry.kind != EntryKind::RegularFile) continue;
    FileRecord& slot = slots[k];
    slot.name = entry.name.c_str();
    slot.listedName = entry.name.c_str();
    slot.size = static_cast<uint32_t>(entry.size);
    slot.listedIdentity = entry.identity;
    pointers.push_back(&slot);
  }
  std::sort(pointers.begin(), pointers.end(),
            [](const FileRecord* a, const FileRecord* b) { return std::string(a->name) < std::string(b->name); });
  table.slots = pointers;
  table.allocatedCount = static_cast<unsigned>(pointers.size());
  DirectoryFiles directoryFiles("c:\\t\\d2\\", reached.directory, pool.get(), files);
  directoryFiles.Plan(table, static_cast<unsigned>(pointers.size()), nullptr);
  for (FileRecord* slot : pointers) {
    SCOPED_TRACE(slot->listedName);
    const ChecksumResult taken = directoryFiles.Checksum(*slot, 1, process.ReadBuffer, &reporter);
    const ChecksumResult now = ComputeChecksum((std::string("c:\\t\\d2\\") + slot->listedName).c_str(), 1,
                                               process.ReadBuffer);
    // A file gone since is Vanished for the run, which opens it by its listed name; by its path
    // it cannot be opened.
    EXPECT_EQ(taken.status == ChecksumStatus::Vanished ? ChecksumStatus::CannotOpen : taken.status, now.status);
    EXPECT_EQ(taken.checksum, now.checksum);
    EXPECT_EQ(taken.crc, now.crc);
  }
}

}  // namespace
