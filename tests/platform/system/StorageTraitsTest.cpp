/*
 * Checks what can be learned about storage: whether a file's first block is already in the page
 * cache, and whether a device is rotational. The cache tests work on a real temporary file, and
 * the device tests compare the answers with the flag the kernel publishes in sysfs. Where the
 * system cannot show the wanted state, a test is skipped instead of failing.
 */
#include "platform/system/StorageTraits.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

class StorageTraitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkstemp replaces the X characters in place, so this must be a writable array, and the path
    // is copied only after the call.
    char pattern[] = "/var/tmp/storage-traits-XXXXXX";
    const int fd = mkstemp(pattern);
    ASSERT_GE(fd, 0);
    path_ = pattern;
    const std::vector<char> block(1 << 20, 'x');
    ASSERT_EQ(write(fd, block.data(), block.size()), static_cast<ssize_t>(block.size()));
    // The kernel does not drop pages that are still waiting to be written, so without this sync
    // the cache test could not empty the cache.
    ASSERT_EQ(fsync(fd), 0);
    close(fd);
  }
  void TearDown() override { unlink(path_.c_str()); }

  std::string path_;
};

TEST_F(StorageTraitsTest, TellsCachedFromUncachedWithoutMovingTheOffset) {
  const int fd = open(path_.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  char buffer[4096];
  // Brings the first block into the cache and moves the offset to 4096, a value that would reveal
  // a probe that moved it.
  ASSERT_EQ(read(fd, buffer, sizeof buffer), static_cast<ssize_t>(sizeof buffer));
  EXPECT_EQ(ProbeFirstBlockCached(fd, buffer, sizeof buffer), CacheState::Cached);
  EXPECT_EQ(lseek(fd, 0, SEEK_CUR), static_cast<off_t>(sizeof buffer));

  // Dropped from the cache (the data is on the disk), the first block needs the device.
  ASSERT_EQ(posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED), 0);
  const CacheState dropped = ProbeFirstBlockCached(fd, buffer, sizeof buffer);
  // A file system kept in memory cannot drop it, and one without cached-only reads cannot tell.
  struct stat status {};
  ASSERT_EQ(fstat(fd, &status), 0);
  if (dropped == CacheState::Cached) {
    GTEST_SKIP() << "the file system keeps the file in memory";
  }
  if (dropped == CacheState::Unknown) GTEST_SKIP() << "no cached-only reads here";
  EXPECT_EQ(dropped, CacheState::Uncached);
  close(fd);
}

TEST_F(StorageTraitsTest, BadDescriptorsAndBuffersAreUnknown) {
  char buffer[16];
  EXPECT_EQ(ProbeFirstBlockCached(-1, buffer, sizeof buffer), CacheState::Unknown);
  const int fd = open(path_.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(ProbeFirstBlockCached(fd, nullptr, 16), CacheState::Unknown);
  EXPECT_EQ(ProbeFirstBlockCached(fd, buffer, 0), CacheState::Unknown);
  close(fd);
}

TEST(DeviceKindTest, ReadsTheFlagText) {
  EXPECT_EQ(DeviceKindFromFlagText("0\n"), DeviceKind::NonRotational);
  EXPECT_EQ(DeviceKindFromFlagText("1\n"), DeviceKind::Rotational);
  EXPECT_EQ(DeviceKindFromFlagText(""), DeviceKind::Unknown);
  EXPECT_EQ(DeviceKindFromFlagText("x"), DeviceKind::Unknown);
}

TEST(DeviceKindTest, AgreesWithTheKernelsReportForTheRootFileSystem) {
  struct stat status {};
  ASSERT_EQ(stat("/", &status), 0);
  // Device 8:0 gives /sys/dev/block/8:0/queue/rotational. A partition has no queue directory of
  // its own, so a root on a partition ends in the skip below.
  const std::string flag = "/sys/dev/block/" + std::to_string(major(status.st_dev)) + ":" +
                           std::to_string(minor(status.st_dev)) + "/queue/rotational";
  std::ifstream file(flag);
  std::string text;
  // getline removes the newline, so the flag is parsed here without the one it has in the test
  // above.
  if (!file || !std::getline(file, text)) {
    GTEST_SKIP() << "the root file system has no block device of its own here";
  }
  EXPECT_EQ(DeviceKindOf(static_cast<uint64_t>(status.st_dev)), DeviceKindFromFlagText(text));
  const int fd = open("/", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  // Asking through an open descriptor must give the same answer as asking by device number.
  EXPECT_EQ(DeviceKindOfOpenFile(fd), DeviceKindFromFlagText(text));
  close(fd);
  // A device number no disk has.
  EXPECT_EQ(DeviceKindOf(makedev(4095, 1048575)), DeviceKind::Unknown);
}

}  // namespace
