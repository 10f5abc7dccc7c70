/*
 * Feeds text in the format of Linux's mountinfo to the parser, and paths to the slash normalizer,
 * and compares the results with fixed values, so no real mount is needed.
 */
#include "platform/files/MountInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(MountInfoTest, ParsesMountInfoLines) {
  // Zero to two optional fields stand before the lone dash, so the type has to be looked for
  // behind the dash and not at a fixed position. \040 and \134 are octal escapes for a blank and a
  // backslash.
  const std::string text =
      "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "23 22 0:5 / /proc rw,nosuid shared:12 - proc proc rw\n"
      "40 22 8:2 / /mnt/My\\040Disk rw,relatime shared:20 master:3 - vfat /dev/sda2 rw\n"
      "41 22 0:44 /sub /srv/back\\134slash rw - nfs4 host:/export rw\n"
      "broken line\n";
  std::vector<MountEntry> mounts = ParseMountInfo(text);
  // Five lines give four entries: the malformed one is dropped and does not spoil the others.
  ASSERT_EQ(4u, mounts.size());
  EXPECT_EQ("/", mounts[0].mountPoint);
  EXPECT_EQ("ext4", mounts[0].fileSystemType);
  EXPECT_EQ("/proc", mounts[1].mountPoint);
  EXPECT_EQ("proc", mounts[1].fileSystemType);
  EXPECT_EQ("/mnt/My Disk", mounts[2].mountPoint);
  EXPECT_EQ("vfat", mounts[2].fileSystemType);
  EXPECT_EQ("/srv/back\\slash", mounts[3].mountPoint);
  EXPECT_EQ("nfs4", mounts[3].fileSystemType);
  EXPECT_FALSE(mounts[0].labelReadable);
}

TEST(MountInfoTest, NormalizedPathsLoseRepeatedAndTrailingSlashes) {
  // The root keeps its one slash, and an empty path stays empty instead of becoming the root.
  const struct {
    const char* path;
    const char* normalized;
  } cases[] = {{"/", "/"}, {"//", "/"}, {"/mnt//data/", "/mnt/data"}, {"/mnt/data///", "/mnt/data"}, {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(c.normalized, NormalizeRealPath(c.path)) << c.path;
}

}  // namespace
