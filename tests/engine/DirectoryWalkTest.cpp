#include "engine/DirectoryWalk.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "engine/DirectoryAhead.h"
#include "engine/ReaderPool.h"
#include "tests/engine/EngineFixture.h"
#include "platform/files/PathWalk.h"

namespace {

// The walk reaches each directory as it is when the run comes to it: by the name its parent's
// listing gave, looked at again then, and through a handle opened ahead only while that handle
// is still the directory of the name.
class DirectoryWalkTest : public EngineFixture, public ::testing::WithParamInterface<bool> {
 protected:
  DirectoryWalkTest() {
    ReaderPolicy policy;
    policy.fixedReaders = 2;
    policy.processors = 2;
    pool = std::make_unique<ReaderPool>(policy, 1, reporter);
  }

  FileIdentity IdentityOf(const std::string& relative) const {
    struct stat status {};
    EXPECT_EQ(lstat((root.Path() / relative).c_str(), &status), 0) << relative;
    return FileIdentity{static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
  }

  std::unique_ptr<ReaderPool> pool;
};

TEST_P(DirectoryWalkTest, ASubdirectoryIsWhatItsNameHoldsWhenTheRunComesToIt) {
  const bool listedAhead = GetParam();
  Write("t/kept/a", "a");
  Write("t/moved/b", "b");
  Write("t/replaced/c", "c");
  std::unique_ptr<DirectoryAhead> ahead;
  if (listedAhead) {
    ahead = std::make_unique<DirectoryAhead>(*pool, std::vector<std::string>{"c:\\t\\"}, true, 2);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ahead->ListingsMadeAhead() < 4 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    ASSERT_EQ(ahead->ListingsMadeAhead(), 4u);
  }
  DirectoryWalk walk({"c:\\t\\"}, ahead.get());
  ReachedDirectory top;
  ASSERT_TRUE(walk.Enter(reporter, "c:\\t\\", &top));
  ASSERT_TRUE(top.directory);
  walk.Listed(ListReachedDirectory(top).entries);

  // After the parent's listing (and the listings ahead of its subdirectories): one is renamed,
  // another is removed and a new directory takes its name.
  std::filesystem::rename(root.Path() / "t/moved", root.Path() / "t/elsewhere");
  std::filesystem::rename(root.Path() / "t/replaced", root.Path() / "replaced-old");
  Write("t/replaced/new", "new");

  ReachedDirectory kept;
  ASSERT_TRUE(walk.Enter(reporter, "c:\\t\\kept\\", &kept));
  ASSERT_TRUE(kept.directory);
  EXPECT_EQ(kept.directory->Identity(), IdentityOf("t/kept"));
  EXPECT_EQ(kept.version.identity, IdentityOf("t/kept"));

  ReachedDirectory moved;
  ASSERT_TRUE(walk.Enter(reporter, "c:\\t\\moved\\", &moved));
  EXPECT_FALSE(moved.directory);
  EXPECT_EQ(moved.failure, OpenFailure::Missing);

  ReachedDirectory replaced;
  ASSERT_TRUE(walk.Enter(reporter, "c:\\t\\replaced\\", &replaced));
  ASSERT_TRUE(replaced.directory);
  EXPECT_EQ(replaced.directory->Identity(), IdentityOf("t/replaced"));
  EXPECT_NE(replaced.directory->Identity(), IdentityOf("replaced-old"));
  EXPECT_EQ(replaced.version, replaced.directory->OpenedVersion());
  EXPECT_TRUE(reporter.entries.empty());
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutListingAhead, DirectoryWalkTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "ListedAhead" : "ListedByTheRun");
                         });

}  // namespace
