#include "engine/DirectoryAhead.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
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
    std::shared_ptr<FilesReadAhead> files;
    const DirectoryListing listing = ahead.ListingOf(path, reached, reporter, &files);
    const DirectoryListing now = ListReachedDirectory(reached);
    EXPECT_FALSE(listing.incomplete);
    EXPECT_EQ(NamesOf(listing), NamesOf(now));
    for (const DirectoryEntry& entry : now.entries) {
      if (entry.kind != EntryKind::RegularFile) continue;
      FileRecord slot{};
      std::snprintf(slot.listedName, sizeof slot.listedName, "%s", entry.name.c_str());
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

  std::unique_ptr<ReaderPool> pool;
};

TEST_F(DirectoryAheadTest, TheRunGetsItsOwnListingsInAnyOrderItTakesThem) {
  MakeTree();
  const Names inOrder = RunOrder();
  Names reversed(inOrder.rbegin(), inOrder.rend());
  // Every second directory left out: the guesses the run passes by are dropped.
  Names skipping;
  for (size_t k = 0; k < inOrder.size(); k += 2) skipping.push_back(inOrder[k]);
  for (const Names* order : std::vector<const Names*>{&inOrder, &reversed, &skipping}) {
    for (const bool waited : {false, true}) {
      DirectoryAhead ahead(*pool, {"c:\\t\\"}, true, 2);
      // Listers given the time to go ahead of the run, or not.
      if (waited) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      for (const std::string& path : *order) ExpectListedAsNow(ahead, path);
    }
  }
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
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ExpectListedAsNow(ahead, "c:\\wide\\");
    for (int k = 0; k < 120; ++k) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ExpectListedAsNow(ahead, "c:\\wide\\d" + std::to_string(k) + "\\");
    }
  }
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
}

TEST_F(DirectoryAheadTest, ADirectoryReplacedAfterItWasListedAheadIsListedAgain) {
  MakeTree();
  DirectoryAhead ahead(*pool, {"c:\\t\\"}, true, 2);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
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
  DirectoryAhead ahead(*pool, {"c:\\t\\"}, true, 2);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ReachedDirectory reached;
  reached.directory = OpenDriveDirectory("c:\\t\\d2\\", &reached.failure, &reached.realPath);
  ASSERT_TRUE(reached.directory);
  std::shared_ptr<FilesReadAhead> files;
  const DirectoryListing listing = ahead.ListingOf("c:\\t\\d2\\", reached, reporter, &files);
  ASSERT_NE(files, nullptr);
  // After the files were read ahead, and before the run is at them: one grows in place, one
  // is cut, one is deleted.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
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
    std::snprintf(slot.name, sizeof slot.name, "%s", entry.name.c_str());
    std::snprintf(slot.listedName, sizeof slot.listedName, "%s", entry.name.c_str());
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
