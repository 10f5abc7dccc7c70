/*
 * Tests opening files by a name relative to an open directory, where the name may be a link, pipe
 * or device, or may be swapped during the call. Reading is checked under two link rules, one
 * following links whose owner also owns the target and one following none; writing must refuse
 * links altogether. Further tests cover file modes, and replacing a file that the caller may not
 * write. Tests that need files of two owners, or a change of user, skip themselves unless run as
 * root.
 */
#include "platform/files/FileAt.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/files/AtomicReplace.h"
#include "platform/files/PathWalk.h"
#include "tests/platform/files/TemporaryDrive.h"
#include "tests/support/Unprivileged.h"

namespace {

namespace fs = std::filesystem;

// Serves as both user and group id in the ownership changes below.
constexpr uid_t kNobody = 65534;

class FileAtTest : public TemporaryDriveTest {
 protected:
  void SetUp() override {
    TemporaryDriveTest::SetUp();
    directory_ = OpenRealDirectory(root_);
    ASSERT_TRUE(directory_);
  }
  // Makes name a link to target owned by linkOwner, and target's owner targetOwner.
  void Link(const std::string& name, const std::string& target, uid_t linkOwner, uid_t targetOwner) {
    ASSERT_EQ(0, symlink(target.c_str(), Real(name).c_str()));
    // lchown changes the link itself; chown would follow it and change the target instead.
    ASSERT_EQ(0, lchown(Real(name).c_str(), linkOwner, linkOwner));
    // Absolute targets are left alone, so /dev/zero keeps its owner, and a dangling link has no
    // target to change.
    if (target[0] != '/' && fs::exists(Real(target))) {
      ASSERT_EQ(0, lchown(Real(target).c_str(), targetOwner, targetOwner));
    }
  }
  Directory directory_;
};

TEST_F(FileAtTest, ADataFileIsARegularFileOrALinkToAFileOfTheLinksOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "links of two owners need root";
  WriteBytes("plain", "plain");
  WriteBytes("secret", "root only");
  ASSERT_EQ(0, chmod(Real("secret").c_str(), 0600));
  WriteBytes("theirs", "nobody's own");
  ASSERT_EQ(0, mkfifo(Real("pipe").c_str(), 0600));
  Link("planted", "secret", kNobody, 0);
  Link("own", "theirs", kNobody, kNobody);
  Link("system", "plain", 0, 0);
  Link("zero", "/dev/zero", 0, 0);
  Link("dangling", "nothing", 0, 0);
  // "planted" is refused because its owner, kNobody, does not own the root file behind it, while
  // "own" passes with both owners alike and gives the target's 12 bytes. "zero" has matching
  // owners too, but leads to a device and not a regular file.
  const struct {
    const char* name;
    bool opens;          // as a data file
    bool opensAsOwn;     // as one of the program's own files
    uint64_t size;
  } cases[] = {
      {"plain", true, true, 5},      {"own", true, false, 12},     {"system", true, false, 5},
      {"planted", false, false, 0},  {"zero", false, false, 0},    {"pipe", false, false, 0},
      {"dangling", false, false, 0}, {"missing", false, false, 0},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.name);
    const auto start = std::chrono::steady_clock::now();
    OpenedFile data = OpenRegularFileAt(*directory_, entry.name, LinkRule::SameOwnerLinks);
    EXPECT_EQ(data.fd >= 0, entry.opens);
    if (data.fd >= 0) {
      EXPECT_EQ(data.size, entry.size);
      EXPECT_EQ(data.throughLink, fs::is_symlink(Real(entry.name)));
      close(data.fd);
    }
    OpenedFile own = OpenRegularFileAt(*directory_, entry.name, LinkRule::NoLinks);
    EXPECT_EQ(own.fd >= 0, entry.opensAsOwn);
    if (own.fd >= 0) close(own.fd);
    // A plain open of a pipe for reading waits until someone opens it for writing, and nobody does
    // here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));  // never blocks
  }
}

// Another user keeps swapping her link between her own file and a link to a pipe only root may
// open, while root opens the link again and again: the pipe is never opened (a writer blocked on
// it would be released), and every open gives her file or nothing.
TEST_F(FileAtTest, ALinkSwappedToAPipeIsNeverOpenedForReading) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to act for another user's tree";
  const std::string pipe = Real("root-only.fifo");
  ASSERT_EQ(0, mkfifo(pipe.c_str(), 0600));
  WriteBytes("hers.txt", "her own file");
  ASSERT_EQ(0, lchown(Real("hers.txt").c_str(), kNobody, kNobody));

  std::atomic<bool> done{false};
  std::atomic<bool> writerReleased{false};
  std::thread writer([&] {
    // Blocks until a reader opens the pipe.
    const int fd = open(pipe.c_str(), O_WRONLY | O_CLOEXEC);
    // Being released while done is still false means that the code under test opened the pipe.
    if (!done.load()) writerReleased = true;
    if (fd >= 0) close(fd);
  });
  std::thread swapper([&] {
    for (unsigned k = 0; !done.load(); ++k) {
      const std::string next = Real("next-link");
      // symlink fails if the name exists, and a failed rename can leave the last link behind.
      fs::remove(next);
      if (symlink(k % 2 == 0 ? "hers.txt" : pipe.c_str(), next.c_str()) != 0) continue;
      // The owner is set before the rename, so "data" belongs to kNobody from the moment it
      // appears, and the rename switches it from one link to the next with no gap.
      lchown(next.c_str(), kNobody, kNobody);
      rename(next.c_str(), Real("data").c_str());
    }
  });
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  int opened = 0;
  // An early release of the writer already decides the test, so the loop need not run out its two
  // seconds.
  while (std::chrono::steady_clock::now() < until && !writerReleased.load()) {
    OpenFailure failure = OpenFailure::None;
    const OpenedFile file = OpenRegularFileAt(*directory_, "data", LinkRule::SameOwnerLinks, &failure);
    if (file.fd >= 0) {
      struct stat status {};
      ASSERT_EQ(0, fstat(file.fd, &status));
      EXPECT_TRUE(S_ISREG(status.st_mode));
      // Checked on the open descriptor, which later swaps of the name cannot affect.
      EXPECT_EQ(status.st_uid, kNobody);
      close(file.fd);
      ++opened;
    }
  }
  // Has to be set before the test opens the pipe itself, or the writer would take that for a
  // forbidden open.
  done = true;
  swapper.join();
  // Let the writer go: opened here, by the test, for reading.
  const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  writer.join();
  if (reader >= 0) close(reader);
  EXPECT_FALSE(writerReleased.load()) << "the run opened the pipe";
  // Without this, a run in which every open was refused would pass.
  EXPECT_GT(opened, 0) << "her own file was never reached";
}

TEST_F(FileAtTest, WritingKeepsAnExistingFilesModeAndCreatesPrivateFiles) {
  WriteBytes("shared", "old text");
  ASSERT_EQ(0, chmod(Real("shared").c_str(), 0644));
  struct stat before {};
  ASSERT_EQ(0, stat(Real("shared").c_str(), &before));
  // This mask strips every permission bit from a newly created file, so the 0600 expected below
  // cannot come from the mode given at creation alone.
  const mode_t old = umask(0777);
  int fd = OpenForWritingAt(*directory_, "shared", WriteMode::Truncate);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(1, write(fd, "n", 1));
  close(fd);
  fd = OpenForWritingAt(*directory_, "shared", WriteMode::Append);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(1, write(fd, "e", 1));
  close(fd);
  for (WriteMode mode : {WriteMode::Truncate, WriteMode::Append, WriteMode::CreateNew}) {
    const std::string name = "new" + std::to_string(static_cast<int>(mode));
    fd = OpenForWritingAt(*directory_, name.c_str(), mode);
    ASSERT_GE(fd, 0) << name;
    close(fd);
    struct stat status {};
    ASSERT_EQ(0, stat(Real(name).c_str(), &status));
    EXPECT_EQ(status.st_mode & 0777, 0600u) << name;
  }
  umask(old);
  // Truncate dropped "old text" and left "n"; Append then added "e".
  EXPECT_EQ(ReadBytes("shared"), "ne");
  struct stat status {};
  ASSERT_EQ(0, stat(Real("shared").c_str(), &status));
  EXPECT_EQ(status.st_mode & 0777, 0644u);
  // The same inode shows that the existing file was written in place, not replaced by a new one.
  EXPECT_EQ(status.st_ino, before.st_ino);
  EXPECT_LT(OpenForWritingAt(*directory_, "shared", WriteMode::CreateNew), 0);
}

TEST_F(FileAtTest, NothingIsWrittenThroughALinkPipeOrDevice) {
  WriteBytes("victim", "stays");
  // Link and target have the same owner here, which would be enough for reading under
  // SameOwnerLinks but not for writing.
  ASSERT_EQ(0, symlink(Real("victim").c_str(), Real("link").c_str()));
  ASSERT_EQ(0, symlink("/dev/null", Real("null").c_str()));
  ASSERT_EQ(0, mkfifo(Real("pipe").c_str(), 0600));
  MakeDirectory("dir");
  for (const char* name : {"link", "null", "pipe", "dir"}) {
    for (WriteMode mode : {WriteMode::Truncate, WriteMode::Append, WriteMode::CreateNew}) {
      OpenFailure failure = OpenFailure::None;
      EXPECT_LT(OpenForWritingAt(*directory_, name, mode, &failure), 0) << name;
      // CreateNew also gives NotAllowed for these names, rather than a separate failure for a name
      // already taken.
      EXPECT_EQ(failure, OpenFailure::NotAllowed) << name;
    }
    EXPECT_FALSE(MayWriteExisting(*directory_, name)) << name;
  }
  EXPECT_EQ(ReadBytes("victim"), "stays");
}

TEST_F(FileAtTest, AReadOnlyFileIsNotReplacedByWhoMayNotWriteIt) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  // Replacing a file by rename needs write permission on the directory, not on the file. Giving
  // the directory to kNobody leaves the file's mode 0444 as the only ground for refusal.
  ASSERT_EQ(0, chown(root_.c_str(), kNobody, kNobody));
  WriteBytes("KORVELIN.PTH", "old list\r\n");
  ASSERT_EQ(0, chown(Real("KORVELIN.PTH").c_str(), kNobody, kNobody));
  ASSERT_EQ(0, chmod(Real("KORVELIN.PTH").c_str(), 0444));
  // Gives false whether Begin or Commit refuses, so the test does not depend on which of them
  // does.
  const auto replace = [&](ExistingTarget existing) {
    ReplacementFile file;
    if (!file.Begin("c:\\KORVELIN.PTH", existing)) return false;
    file.File().Write("new list\n");
    return file.Commit();
  };
  {
    // The change of user lasts for this block only; the checks after it run as root again.
    Unprivileged nobody;
    ASSERT_TRUE(nobody.Holds());
    // A name that does not exist has no mode to forbid writing.
    EXPECT_TRUE(MayWriteExisting(*directory_, "missing"));
    EXPECT_FALSE(MayWriteExisting(*directory_, "KORVELIN.PTH"));
    EXPECT_FALSE(replace(ExistingTarget::MustBeWritable));
  }
  EXPECT_EQ(ReadBytes("KORVELIN.PTH"), "old list\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 1);  // no temporary left
  // Root may write any file, as a plain open would let it.
  EXPECT_TRUE(MayWriteExisting(*directory_, "KORVELIN.PTH"));
  EXPECT_TRUE(replace(ExistingTarget::MustBeWritable));
  EXPECT_EQ(ReadBytes("KORVELIN.PTH"), "new list\r\n");
  struct stat status {};
  ASSERT_EQ(0, stat(Real("KORVELIN.PTH").c_str(), &status));
  // The replacement takes over the old file's mode, so a read-only file stays read-only.
  EXPECT_EQ(status.st_mode & 0777, 0444u);
}

}  // namespace
