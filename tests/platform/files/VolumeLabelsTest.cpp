/*
 * Checks that mounts get their volume labels from a directory of links named after the labels and
 * pointing at devices. The test builds such a directory around a real block device, writes mount
 * text that refers to that device in different ways, and skips itself where no device can be seen.
 */
#include "platform/files/VolumeLabels.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The path of some block device of this machine, or "" when there is none to be seen.
std::string AnyBlockDevice(dev_t* number) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev", error)) {
    struct stat status {};
    // lstat does not follow links, so the path returned is that of a device itself.
    if (lstat(entry.path().c_str(), &status) == 0 && S_ISBLK(status.st_mode)) {
      *number = status.st_rdev;
      return entry.path();
    }
  }
  return "";
}

TEST(VolumeLabelsTest, LabelsComeFromTheLabelLinksOfTheDevices) {
  dev_t number = 0;
  std::string device = AnyBlockDevice(&number);
  if (device.empty()) GTEST_SKIP() << "no block device to point a label at";
  char pattern[] = "/tmp/korvelin-labels-XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(pattern));
  std::string labels = pattern;
  // \x20 in a link's name stands for a blank, so the label reads BACKUP DISK.
  ASSERT_EQ(0, symlink(device.c_str(), (labels + "/BACKUP\\x20DISK").c_str()));
  ASSERT_EQ(0, symlink("/nonexistent", (labels + "/DANGLING").c_str()));
  // The first mount matches by its device number only, the second by its source path only, and the
  // third by neither, so it stays without a label.
  const std::string text =
      "30 1 " + std::to_string(major(number)) + ":" + std::to_string(minor(number)) +
      " / /mnt/backup rw - ext4 /dev/by-number rw\n"
      "31 1 0:45 / /mnt/subvolume rw - btrfs " + device + " rw\n"
      "32 1 0:46 / /mnt/other rw - ext4 /dev/nothing rw\n";
  std::vector<MountEntry> mounts = ReadMountsWithLabels(text, labels);
  std::filesystem::remove_all(labels);
  ASSERT_EQ(3u, mounts.size());
  EXPECT_TRUE(mounts[0].labelReadable);
  EXPECT_EQ("BACKUP DISK", mounts[0].volumeLabel);
  EXPECT_TRUE(mounts[1].labelReadable);
  EXPECT_EQ("BACKUP DISK", mounts[1].volumeLabel);
  EXPECT_FALSE(mounts[2].labelReadable);
  EXPECT_EQ("", mounts[2].volumeLabel);
}

}  // namespace
