/*
 * Checks how directories are opened step by step: a single child of an open directory, a whole
 * real path, and a drive path whose names may differ in case. Device and inode tell whether the
 * right directory was reached, since its path may lead through links or another spelling. Refusals
 * are checked together with their reason, which keeps a missing entry apart from one that must not
 * be used.
 */
#include "platform/files/PathWalk.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/platform/files/TemporaryDrive.h"

namespace {

namespace fs = std::filesystem;

// An owner that is neither root nor, in the branch that uses it, the running user.
constexpr uid_t kNobody = 65534;

class PathWalkTest : public TemporaryDriveTest {
 protected:
  Directory Root() const { return OpenRealDirectory(root_); }
};

TEST_F(PathWalkTest, AChildDirectoryIsOpenedOnlyWhenItIsADirectoryAndNotALink) {
  MakeDirectory("real");
  WriteBytes("file", "x");
  ASSERT_EQ(0, symlink(Real("real").c_str(), Real("link").c_str()));
  const Directory root = Root();
  ASSERT_TRUE(root);
  EXPECT_EQ(root->Identity(), IdentityOf(root_));
  OpenFailure failure = OpenFailure::None;
  const Directory real = OpenChildDirectory(*root, "real", &failure);
  ASSERT_TRUE(real);
  EXPECT_EQ(failure, OpenFailure::None);
  EXPECT_EQ(real->Identity(), IdentityOf(Real("real")));
  EXPECT_EQ(real->Owner(), geteuid());
  // A link is refused here even though the running user made it and it leads to a directory; only
  // whole paths follow such links. A name with a slash or a .. could leave the parent, so it is
  // refused as well, and so is an empty one.
  const struct {
    const char* name;
    OpenFailure failure;
  } refused[] = {{"link", OpenFailure::NotAllowed}, {"file", OpenFailure::NotAllowed},
                 {"missing", OpenFailure::Missing}, {"..", OpenFailure::NotAllowed},
                 {"real/..", OpenFailure::NotAllowed}, {"", OpenFailure::NotAllowed}};
  for (const auto& entry : refused) {
    EXPECT_FALSE(OpenChildDirectory(*root, entry.name, &failure)) << entry.name;
    EXPECT_EQ(failure, entry.failure) << entry.name;
  }
}

TEST_F(PathWalkTest, APathFollowsOnlyLinksOfRootOrTheRunningUser) {
  MakeDirectory("target/inner");
  MakeDirectory("tree");
  ASSERT_EQ(0, symlink(Real("target").c_str(), Real("tree/absolute").c_str()));
  // A relative link counts from the directory that holds it, so from tree this reaches target
  // beside it.
  ASSERT_EQ(0, symlink("../target", Real("tree/relative").c_str()));
  const FileIdentity inner = IdentityOf(Real("target/inner"));
  for (const char* link : {"absolute", "relative"}) {
    SCOPED_TRACE(link);
    const std::string path = Real(std::string("tree/") + link + "/inner");
    const Directory reached = OpenRealDirectory(path);
    ASSERT_TRUE(reached);
    EXPECT_EQ(reached->Identity(), inner);
    const Directory byDrive = OpenDriveDirectory(std::string("c:\\TREE\\") + link + "\\Inner\\");
    ASSERT_TRUE(byDrive);
    EXPECT_EQ(byDrive->Identity(), inner);
    // Only root may give a link to another user, so the rest of the round is left out for others.
    if (geteuid() != 0) continue;
    // The same link made by another user leads nowhere.
    ASSERT_EQ(0, lchown(Real(std::string("tree/") + link).c_str(), kNobody, kNobody));
    OpenFailure failure = OpenFailure::None;
    EXPECT_FALSE(OpenRealDirectory(path, &failure));
    EXPECT_EQ(failure, OpenFailure::NotAllowed);
    EXPECT_FALSE(OpenDriveDirectory(std::string("c:\\tree\\") + link + "\\inner\\"));
  }
  // The link names itself, so following it never arrives; the walk has to end with a refusal.
  ASSERT_EQ(0, symlink("loop", Real("tree/loop").c_str()));
  OpenFailure failure = OpenFailure::None;
  EXPECT_FALSE(OpenRealDirectory(Real("tree/loop"), &failure));
  EXPECT_EQ(failure, OpenFailure::NotAllowed);
  EXPECT_FALSE(OpenRealDirectory(Real("tree/missing"), &failure));
  EXPECT_EQ(failure, OpenFailure::Missing);
}

TEST_F(PathWalkTest, ADriveFormNameIsTakenAsWrittenOrAsItsOnlyCaseVariantNeverGuessed) {
  MakeDirectory("Photos/Summer");
  MakeDirectory("Twins/Sub");
  MakeDirectory("Twins/SUB");
  MakeDirectory("Twins/sub");
  const FileIdentity summer = IdentityOf(Real("Photos/Summer"));
  for (const char* path : {"c:\\photos\\summer\\", "c:\\Photos\\Summer\\", "C:\\PHOTOS\\SUMMER"}) {
    const Directory reached = OpenDriveDirectory(path);
    ASSERT_TRUE(reached) << path;
    EXPECT_EQ(reached->Identity(), summer) << path;
  }
  const Directory exact = OpenDriveDirectory("c:\\twins\\SUB\\");
  ASSERT_TRUE(exact);
  EXPECT_EQ(exact->Identity(), IdentityOf(Real("Twins/SUB")));
  // Sub and SUB are left, and neither is spelled sub, so the name now has two case variants and no
  // exact match.
  fs::remove(Real("Twins/sub"));
  OpenFailure failure = OpenFailure::None;
  EXPECT_FALSE(OpenDriveDirectory("c:\\twins\\sub\\", &failure));
  EXPECT_EQ(failure, OpenFailure::NotAllowed);
  bool ambiguous = false;
  const Directory twins = OpenDriveDirectory("c:\\twins\\");
  ASSERT_TRUE(twins);
  // An empty result with the flag set means several variants. An exact match clears the flag
  // again, and a name without any match comes back as given.
  EXPECT_EQ(FindNameIn(*twins, "sub", &ambiguous), "");
  EXPECT_TRUE(ambiguous);
  EXPECT_EQ(FindNameIn(*twins, "Sub", &ambiguous), "Sub");
  EXPECT_FALSE(ambiguous);
  EXPECT_EQ(FindNameIn(*twins, "new", &ambiguous), "new");
  for (const char* bad : {"x:\\", "c:dir\\", "c:\\a\\..\\b\\", "c:\\.\\"}) EXPECT_FALSE(OpenDriveDirectory(bad)) << bad;
}

}  // namespace
