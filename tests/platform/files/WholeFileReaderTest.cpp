/*
 * Checks reading files in blocks through the several ways of opening them: by drive path, by real
 * path, by name in an open directory, and as an entry that a listing showed earlier. Read gives
 * the number of bytes, 0 at the end and -1 on failure, and the tests keep the last two apart so
 * that an unreadable entry never passes for an empty file. Links, pipes, devices and directories
 * are put in a file's place to see which way of opening refuses them.
 */
#include "platform/files/WholeFileReader.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/FileShortcuts.h"
#include "tests/platform/files/TemporaryDrive.h"

namespace {

class WholeFileReaderTest : public TemporaryDriveTest {};

std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  // i * 131 alone repeats every 256 bytes, which would make all blocks of 32768 bytes alike.
  // Adding i / 7 makes neighbouring blocks differ, so a swapped or repeated one is noticed. Byte
  // 7, for example, is 917 + 1 = 918, and 918 & 0xFF is 150.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
  return bytes;
}

TEST_F(WholeFileReaderTest, ReadsWholeBlocksUntilTheEnd) {
  struct Case {
    size_t size;
    std::vector<long> reads;  // Results of consecutive reads of 32768 bytes.
  };
  // Blocks are filled as long as the file lasts: 200000 bytes are six times 32768, which is
  // 196608, and a rest of 3392. A file that ends exactly at a block still needs one more read to
  // give 0, and reading on at the end of an empty file gives 0 again.
  const Case cases[] = {
      {0, {0, 0}},
      {1, {1, 0}},
      {32768, {32768, 0}},
      {32769, {32768, 1, 0}},
      {200000, {32768, 32768, 32768, 32768, 32768, 32768, 3392, 0}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.size);
    std::string bytes = Pattern(test.size);
    WriteBytes("Data/File.BIN", bytes);
    WholeFileReader reader;
    ASSERT_TRUE(reader.Open("c:\\data\\file.bin"));
    std::vector<char> buffer(32768);
    std::string read;
    for (long expected : test.reads) {
      long got = reader.Read(buffer.data(), buffer.size());
      EXPECT_EQ(expected, got);
      if (got > 0) read.append(buffer.data(), static_cast<size_t>(got));
    }
    EXPECT_EQ(bytes, read);
  }
}

TEST_F(WholeFileReaderTest, FailuresAreReported) {
  WholeFileReader reader;
  char buffer[16];
  // With no file open the result is -1 and not 0, which would look like the end of a file.
  EXPECT_EQ(-1, reader.Read(buffer, sizeof buffer));
  EXPECT_FALSE(reader.Open("c:\\missing.bin"));
  EXPECT_FALSE(reader.Open("c:data"));
  EXPECT_FALSE(reader.IsOpen());
  MakeDirectory("dir");
  EXPECT_FALSE(reader.Open("c:\\dir"));
  EXPECT_FALSE(reader.Open("c:\\dir\\"));
  WriteBytes("file.bin", "abc");
  ASSERT_TRUE(reader.Open("c:\\file.bin"));
  reader.Close();
  EXPECT_EQ(-1, reader.Read(buffer, sizeof buffer));
}

TEST_F(WholeFileReaderTest, OpeningByNameInAnOpenDirectoryReadsTheSameBlocks) {
  std::string bytes = Pattern(70000);
  WriteBytes("Data/Mixed Case.bin", bytes);
  OpenDirectory directory;
  ASSERT_TRUE(directory.Open(Real("Data")));
  WholeFileReader reader;
  ASSERT_TRUE(reader.OpenIn(directory, "Mixed Case.bin", bytes.size()));
  std::string read;
  char buffer[32768];
  long got = 0;
  while ((got = reader.Read(buffer, sizeof buffer)) > 0) read.append(buffer, static_cast<size_t>(got));
  // The loop also stops at -1, so this shows that it was the end of the file and not an error.
  EXPECT_EQ(got, 0);
  EXPECT_EQ(read, bytes);
  EXPECT_FALSE(reader.OpenIn(directory, "missing.bin", 0));
  // The name must be a plain entry of the directory: this one leads back to the same file and is
  // refused all the same.
  EXPECT_FALSE(reader.OpenIn(directory, "../Data/Mixed Case.bin", 0));
  EXPECT_FALSE(reader.OpenIn(directory, "", 0));
  OpenDirectory closed;
  EXPECT_FALSE(reader.OpenIn(closed, "Mixed Case.bin", 0));
}

TEST_F(WholeFileReaderTest, AFifoInAFilesPlaceNeverMakesTheReaderWait) {
  // No writer ever opens the FIFO: a blocking open would hang here.
  std::string fifo = Real("pipe");
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  WholeFileReader reader;
  EXPECT_FALSE(OpenRealDataFile(reader, fifo));
  EXPECT_FALSE(reader.Open("c:\\pipe"));
  OpenDirectory directory;
  // An empty name gives the drive's root directory itself.
  ASSERT_TRUE(directory.Open(Real("")));
  // Read as an empty file it would pass for a file that was checked.
  EXPECT_FALSE(reader.OpenIn(directory, "pipe", 100));
}

TEST_F(WholeFileReaderTest, ADeviceInAFilesPlaceIsNeverRead) {
  // Read, /dev/zero would never end.
  std::filesystem::create_symlink("/dev/zero", Real("zeros"));
  OpenDirectory directory;
  ASSERT_TRUE(directory.Open(Real("")));
  WholeFileReader reader;
  EXPECT_FALSE(reader.OpenIn(directory, "zeros", 0));
  EXPECT_FALSE(reader.Open("c:\\zeros"));
}

TEST_F(WholeFileReaderTest, ADirectoryInAFilesPlaceFailsAtTheFirstRead) {
  WriteBytes("Sub/x", "x");
  OpenDirectory directory;
  ASSERT_TRUE(directory.Open(Real("")));
  WholeFileReader reader;
  EXPECT_FALSE(reader.Open("c:\\sub"));
  // Opening a directory this way may succeed or fail; if it succeeds, the first read has to report
  // the error.
  if (reader.OpenIn(directory, "Sub", 0)) {
    char buffer[64];
    EXPECT_EQ(reader.Read(buffer, sizeof buffer), -1);
  }
}

TEST_F(WholeFileReaderTest, TellsWhetherTheFirstReadHadToWaitForTheDisk) {
  std::string bytes = Pattern(100000);
  WriteBytes("cold.bin", bytes);
  OpenDirectory directory;
  ASSERT_TRUE(directory.Open(Real("")));
  auto readAll = [&](bool* uncached) {
    WholeFileReader reader;
    EXPECT_TRUE(reader.OpenIn(directory, "cold.bin", bytes.size()));
    std::string read;
    char buffer[32768];
    long got = 0;
    while ((got = reader.Read(buffer, sizeof buffer)) > 0) read.append(buffer, static_cast<size_t>(got));
    *uncached = reader.FoundUncached();
    return read;
  };
  // Starts as true, so the false expected below must have been set by the reader. The file was
  // written just now, so its pages should still be in memory.
  bool uncached = true;
  EXPECT_EQ(readAll(&uncached), bytes);
  EXPECT_FALSE(uncached);

  // Dropping the file's clean pages from the cache needs no privilege.
  int fd = open(Real("cold.bin").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // Pages not yet written to disk are not dropped by the advice below, so they are written out
  // first.
  fdatasync(fd);
  posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  close(fd);
  std::string read = readAll(&uncached);
  EXPECT_EQ(read, bytes);
  // The advice does not bind the system, so finding the pages still cached is no failure; the
  // bytes were compared before this in either case.
  if (!uncached) GTEST_SKIP() << "this file system keeps the pages or reads without waiting";
}

TEST_F(WholeFileReaderTest, AFileOpenedAsListedIsNeverALinkOrAPipe) {
  WriteBytes("plain.bin", "abc");
  ASSERT_EQ(0, symlink("plain.bin", Real("link.bin").c_str()));
  ASSERT_EQ(0, mkfifo(Real("fifo").c_str(), 0600));
  // lstat gives the identity of the entry itself, for a link that of the link and not of its
  // target.
  const auto listedIdentity = [this](const char* name) {
    struct stat status {};
    EXPECT_EQ(0, lstat(Real(name).c_str(), &status));
    return FileIdentity{status.st_dev, status.st_ino};
  };
  OpenDirectory directory;
  ASSERT_TRUE(directory.Open(Real("")));
  WholeFileReader reader;
  const FileIdentity listed = listedIdentity("plain.bin");
  ASSERT_TRUE(reader.OpenListedFileIn(directory, "plain.bin", listed, 3));
  EXPECT_EQ(reader.OpenedVersion().identity, listed);
  EXPECT_EQ(reader.OpenedVersion().size, 3u);
  // A link put in a plain file's place is not followed, whichever identity the listing gave.
  EXPECT_FALSE(reader.OpenListedFileIn(directory, "link.bin", listedIdentity("link.bin"), 3));
  EXPECT_FALSE(reader.OpenListedFileIn(directory, "link.bin", listed, 3));
  // Opening by name alone does follow a link to a regular file; only opening as listed refuses it.
  EXPECT_TRUE(reader.OpenIn(directory, "link.bin", 3));
  // A pipe is refused at once, without waiting for a writer.
  EXPECT_FALSE(reader.OpenListedFileIn(directory, "fifo", listedIdentity("fifo"), 3));
  EXPECT_FALSE(reader.OpenIn(directory, "fifo", 3));
  EXPECT_FALSE(reader.IsOpen());

  // Opened as the listing showed it: another file put in its place since is refused.
  EXPECT_TRUE(reader.OpenListedAt(*directory.Handle(), "plain.bin", listed, 3));
  WriteBytes("other.bin", "xyz");
  // The new file has the same name and the same size of 3 bytes, so only its identity gives it
  // away. With the identity looked up afresh, the last call opens it.
  ASSERT_EQ(0, rename(Real("other.bin").c_str(), Real("plain.bin").c_str()));
  EXPECT_FALSE(reader.OpenListedAt(*directory.Handle(), "plain.bin", listed, 3));
  EXPECT_FALSE(reader.OpenListedFileIn(directory, "plain.bin", listed, 3));
  EXPECT_TRUE(reader.OpenListedFileIn(directory, "plain.bin", listedIdentity("plain.bin"), 3));
}

}  // namespace
