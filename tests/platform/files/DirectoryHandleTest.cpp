/*
 * Checks directory handles against real files in a temporary drive: what a listing reports, and
 * that a handle stays tied to the directory it was opened on. Files are made with system calls
 * where the kind, size, time or mode matters, then read back through ListDirectory or opened
 * relative to the handle. The last test shares one handle among several threads.
 */
#include "platform/files/DirectoryHandle.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/FileAt.h"
#include "platform/files/PathWalk.h"
#include "tests/platform/files/TemporaryDrive.h"

namespace {

namespace fs = std::filesystem;

class DirectoryHandleTest : public TemporaryDriveTest {
 protected:
  Directory Root() const { return OpenRealDirectory(root_); }
};

TEST_F(DirectoryHandleTest, AListingGivesRealNamesKindsAndWholeSizes) {
  WriteBytes("Plain.TXT", "12345");
  MakeDirectory("Sub");
  ASSERT_EQ(0, symlink("Plain.TXT", Real("link").c_str()));
  ASSERT_EQ(0, mkfifo(Real("pipe").c_str(), 0600));
  // A sparse file beyond 4 GiB keeps its whole size.
  const int fd = open(Real("big").c_str(), O_WRONLY | O_CREAT, 0640);
  ASSERT_GE(fd, 0);
  // The size is 5368709127 bytes. Cut to 32 bits it would read 1073741831, so the comparison below
  // shows that the upper bits survive. No data blocks need to be written for it.
  ASSERT_EQ(0, ftruncate(fd, (5LL << 30) + 7));
  close(fd);
  // The time is set after the file was written, since a later write would move it again.
  const timespec times[2] = {{1420070400, 0}, {1420070400, 0}};
  ASSERT_EQ(0, utimensat(AT_FDCWD, Real("Plain.TXT").c_str(), times, 0));

  const DirectoryListing listing = ListDirectory(*Root());
  EXPECT_FALSE(listing.incomplete);
  std::map<std::string, DirectoryEntry> byName;
  for (const DirectoryEntry& entry : listing.entries) byName[entry.name] = entry;
  ASSERT_EQ(byName.size(), 5u);
  EXPECT_EQ(byName["Plain.TXT"].kind, EntryKind::RegularFile);
  EXPECT_EQ(byName["Plain.TXT"].size, 5u);
  EXPECT_EQ(byName["Plain.TXT"].modifiedSeconds, 1420070400);
  EXPECT_EQ(byName["Plain.TXT"].identity, IdentityOf(Real("Plain.TXT")));
  EXPECT_EQ(byName["Plain.TXT"].owner, geteuid());
  EXPECT_EQ(byName["Sub"].kind, EntryKind::Directory);
  // The link points to a regular file, so this kind shows that the listing describes the link and
  // does not follow it.
  EXPECT_EQ(byName["link"].kind, EntryKind::SymbolicLink);
  EXPECT_EQ(byName["pipe"].kind, EntryKind::Other);
  EXPECT_EQ(byName["big"].size, (5ULL << 30) + 7);
  EXPECT_EQ(byName["big"].mode, 0640u);
}

TEST_F(DirectoryHandleTest, WhatIsDoneThroughAHandleStaysInItsDirectoryWhenTheNameIsSwapped) {
  MakeDirectory("tree/sub");
  MakeDirectory("outside");
  const Directory sub = OpenDriveDirectory("c:\\tree\\sub\\");
  ASSERT_TRUE(sub);
  // The directory moves away and a link to another directory takes its name.
  ASSERT_EQ(0, rename(Real("tree/sub").c_str(), Real("moved").c_str()));
  ASSERT_EQ(0, symlink(Real("outside").c_str(), Real("tree/sub").c_str()));
  // The name tree\sub now leads to outside. Only a file created relative to the handle lands in
  // the moved directory.
  const int fd = OpenForWritingAt(*sub, "KORVELIN.CHK", WriteMode::CreateNew);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_TRUE(fs::exists(Real("moved/KORVELIN.CHK")));
  EXPECT_TRUE(fs::is_empty(Real("outside")));
  const DirectoryListing listing = ListDirectory(*sub);
  ASSERT_EQ(listing.entries.size(), 1u);
  EXPECT_EQ(listing.entries[0].name, "KORVELIN.CHK");
}

TEST_F(DirectoryHandleTest, ManyThreadsOpenAndListThroughOneSharedHandle) {
  // File number i holds i bytes, so its size tells whether the right file was opened.
  for (int i = 0; i < 64; ++i) WriteBytes("file" + std::to_string(i), std::string(static_cast<size_t>(i), 'x'));
  Directory shared = Root();
  ASSERT_TRUE(shared);
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // Each thread captures its own copy of the handle, while the counter is shared by reference
    // and must outlive the threads; the joins below see to that.
    threads.emplace_back([directory = shared, &wrong] {
      for (int round = 0; round < 20; ++round) {
        if (ListDirectory(*directory).entries.size() != 64) ++wrong;
        for (int i = 0; i < 64; ++i) {
          const OpenedFile opened = OpenRegularFileAt(*directory, ("file" + std::to_string(i)).c_str(), LinkRule::NoLinks);
          if (opened.fd < 0 || opened.size != static_cast<uint64_t>(i)) ++wrong;
          // The descriptor is closed even when the size was wrong, so failures do not use up
          // descriptors.
          if (opened.fd >= 0) close(opened.fd);
        }
      }
    });
  }
  // The holders keep the directory open after the first one lets go.
  shared.reset();
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
