/*
 * Checks that the working directory is held as one directory object, opened once, whose device and
 * inode are those stat reports for ".".
 */
#include "platform/files/WorkingDirectory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

TEST(WorkingDirectoryTest, IsTheProcesssCurrentDirectoryKnownByDeviceAndInode) {
  struct stat status {};
  ASSERT_EQ(0, stat(".", &status));
  const Directory working = WorkingDirectory();
  ASSERT_TRUE(working);
  EXPECT_EQ(working->Fd(), WorkingDirectoryFd());
  const FileIdentity identity{status.st_dev, status.st_ino};
  EXPECT_EQ(working->Identity(), identity);
  EXPECT_TRUE(IsWorkingDirectory(identity));
  // Same device, next inode: a match on the device alone must not count.
  EXPECT_FALSE(IsWorkingDirectory(FileIdentity{status.st_dev, status.st_ino + 1}));
  EXPECT_EQ(WorkingDirectory(), working);  // opened once
}

}  // namespace
