#include "engine/ComputeChecksum.h"
#include "engine/DirectoryFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <thread>
#include <chrono>
#include <atomic>

#include <filesystem>
#include <random>
#include <string>

#include "platform/system/ByteSum.h"
#include "tests/support/TableCrc.h"
#include "tests/engine/EngineFixture.h"
#include "tests/support/PathChecksum.h"
#include "platform/files/PathWalk.h"

namespace {

class ComputeChecksumTest : public EngineFixture {
 protected:
  ChecksumResult Checksum(const std::string& relative, bool crcEnabled) {
    return ComputeChecksum(("c:\\" + relative).c_str(), crcEnabled, process.ReadBuffer, &reporter);
  }

  // A record as the listing of d would give it: its listed name and the identity found.
  FileRecord Listed(const char* name, uint32_t size) {
    FileRecord record{};
    record.listedName = name;
    record.size = size;
    struct stat status {};
    if (lstat((root.Path() / "d" / name).c_str(), &status) == 0) {
      record.listedIdentity = FileIdentity{status.st_dev, status.st_ino};
    }
    return record;
  }
};

TEST_F(ComputeChecksumTest, NineDigitsGive477AndTheCheckValue) {
  Write("digits", "123456789");
  ChecksumResult result = Checksum("digits", 1);
  EXPECT_EQ(result.status, ChecksumStatus::Complete);
  // The digits have the codes 49 to 57, whose mean is 53, and 9 * 53 = 477.
  EXPECT_EQ(result.checksum, 477u);
  EXPECT_EQ(result.crc, 0xCBF43926u);

  result = Checksum("digits", 0);
  EXPECT_EQ(result.status, ChecksumStatus::Complete);
  EXPECT_EQ(result.checksum, 477u);
  EXPECT_EQ(result.crc, 0u);
}

TEST_F(ComputeChecksumTest, EmptyFileGivesZeros) {
  Write("empty", "");
  const ChecksumResult result = Checksum("empty", 1);
  EXPECT_EQ(result.status, ChecksumStatus::Complete);
  EXPECT_EQ(result.checksum, 0u);
  // The CRC register starts with all bits set and is inverted at the end, so no bytes at all give
  // 0.
  EXPECT_EQ(result.crc, 0u);
}

TEST_F(ComputeChecksumTest, FilesThatCannotBeReadAreToldApart) {
  EXPECT_EQ(Checksum("missing", 1).status, ChecksumStatus::CannotOpen);
  MakeDirectory("folder");
  EXPECT_EQ(Checksum("folder", 1).status, ChecksumStatus::CannotOpen);
  // A link to a kernel file (the process's own memory) is not even opened: what such files show
  // is no data of a disk, and some never end.
  std::filesystem::create_symlink("/proc/self/mem", root.Path() / "memory");
  EXPECT_EQ(Checksum("memory", 1).status, ChecksumStatus::CannotOpen);
}

TEST_F(ComputeChecksumTest, LargeFileMatchesTheTableAndPlainSum) {
  std::mt19937 generator(11);
  // Three full blocks of 32768 bytes and a part of 1234, so both sums must carry over from block
  // to block.
  std::string content(3 * 32768 + 1234, '\0');
  for (char& c : content) c = static_cast<char>(generator());
  Write("large.bin", content);
  const auto* bytes = reinterpret_cast<const unsigned char*>(content.data());

  const ChecksumResult result = Checksum("large.bin", 1);
  EXPECT_EQ(result.status, ChecksumStatus::Complete);
  EXPECT_EQ(result.checksum, ByteSumPlain(0, bytes, content.size()));
  EXPECT_EQ(result.crc, ~UpdateCrcByTable(0xFFFFFFFFu, bytes, content.size()));
}

TEST_F(ComputeChecksumTest, FindsTheFileWhateverTheCaseOfItsName) {
  Write("Mixed.TXT", "123456789");
  EXPECT_EQ(Checksum("mixed.txt", 1).crc, 0xCBF43926u);
}

TEST_F(ComputeChecksumTest, FilesOfADirectoryOpenByTheirListedNames) {
  // Where case is distinguished, two listed files may share one lower-cased name.
  Write("d/README", "123456789");
  Write("d/readme", "x");
  FileRecord upper = Listed("README", 9);
  FileRecord lower = Listed("readme", 1);
  DirectoryFiles files("c:\\d\\", OpenDriveDirectory("c:\\d\\"), nullptr);
  unsigned char* buffer = process.ReadBuffer;
  EXPECT_EQ(files.Checksum(upper, 1, buffer, &reporter).crc, 0xCBF43926u);
  EXPECT_EQ(files.Checksum(lower, 1, buffer, &reporter).checksum, static_cast<uint32_t>('x'));

  // A file that grew after it was listed is summed to its real end, and the result tells the
  // size it had when it was read.
  upper.size = 4;
  const ChecksumResult grown = files.Checksum(upper, 1, buffer, &reporter);
  EXPECT_EQ(grown.checksum, 477u);
  EXPECT_EQ(grown.version.size, 9u);
  // A listed file that is gone is told apart from one that cannot be read.
  const FileRecord gone = Listed("gone", 0);
  EXPECT_EQ(files.Checksum(gone, 1, buffer, &reporter).status, ChecksumStatus::Vanished);

}

// Another user keeps a file growing (here by holes, gigabytes a second) while the run reads
// it: each read ends at the size the file had when it was opened, and a file that never stops
// changing is told so, instead of being read without end or summed as a state it never had.
TEST_F(ComputeChecksumTest, AFileThatKeepsGrowingWhileItIsReadIsReadOnlyToItsSizeAtTheOpening) {
  Write("d/growing", std::string(100000, 'g'));
  const FileRecord listed = Listed("growing", 100000);
  const int fd = open((root.Path() / "d/growing").c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  std::atomic<bool> stop{false};
  std::thread grower([&] {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    for (off_t size = 100000; !stop.load() && std::chrono::steady_clock::now() < until; size += 1 << 20) {
      if (ftruncate(fd, size) != 0) break;
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  });
  DirectoryFiles files("c:\\d\\", OpenDriveDirectory("c:\\d\\"), nullptr);
  const auto start = std::chrono::steady_clock::now();
  const ChecksumResult result = files.Checksum(listed, 1, process.ReadBuffer, &reporter);
  const auto took = std::chrono::steady_clock::now() - start;
  stop = true;
  grower.join();
  close(fd);
  EXPECT_LT(took, std::chrono::seconds(2));
  // Either no read found it steady, or one read saw it unchanged from its opening to its end:
  // then the sums are those of that size.
  if (result.status != ChecksumStatus::Unsteady) {
    ASSERT_EQ(result.status, ChecksumStatus::Complete);
    EXPECT_TRUE(result.steady);
    EXPECT_GE(result.version.size, 100000u);
    EXPECT_EQ(result.checksum, 100000u * static_cast<uint32_t>('g'));
  }
}

// A listing whose status read proves a file's version lets the open go without a status read of
// its own; what is read stands only when the file is that version at the end of the read.
TEST_F(ComputeChecksumTest, AFileOpenedOnAProvenListingIsReadAgainWhenItIsNotThatVersion) {
  const auto provenListing = [this](const char* name) {
    FileRecord record = Listed(name, 0);
    struct stat status {};
    EXPECT_EQ(lstat((root.Path() / "d" / name).c_str(), &status), 0);
    record.listedVersion = FileVersion{record.listedIdentity, static_cast<uint64_t>(status.st_size),
                                       int64_t{status.st_mtim.tv_sec} * 1000000000 + status.st_mtim.tv_nsec,
                                       int64_t{status.st_ctim.tv_sec} * 1000000000 + status.st_ctim.tv_nsec};
    record.size = static_cast<uint32_t>(status.st_size);
    record.listedVersionProven = true;
    return record;
  };
  Write("d/same", "123456789");
  Write("d/edited", "123456789");
  Write("d/piped", "123456789");
  const FileRecord same = provenListing("same");
  const FileRecord edited = provenListing("edited");
  const FileRecord piped = provenListing("piped");
  // After the listing: one is rewritten in place with other bytes of the same size, one becomes
  // a pipe.
  Write("d/edited", "987654321x");
  std::filesystem::remove(root.Path() / "d/piped");
  ASSERT_EQ(mkfifo((root.Path() / "d/piped").c_str(), 0644), 0);

  DirectoryFiles files("c:\\d\\", OpenDriveDirectory("c:\\d\\"), nullptr);
  const ChecksumResult sameResult = files.Checksum(same, 1, process.ReadBuffer, &reporter);
  EXPECT_EQ(sameResult.status, ChecksumStatus::Complete);
  EXPECT_EQ(sameResult.crc, 0xCBF43926u);
  EXPECT_EQ(sameResult.version, same.listedVersion);
  // Read again, as it is now: its new size and bytes together.
  const ChecksumResult editedResult = files.Checksum(edited, 1, process.ReadBuffer, &reporter);
  EXPECT_EQ(editedResult.status, ChecksumStatus::Complete);
  EXPECT_EQ(editedResult.version.size, 10u);
  EXPECT_EQ(editedResult.checksum, 477u + static_cast<uint32_t>('x'));
  // The pipe is neither waited on nor read as the listed file.
  const ChecksumResult pipedResult = files.Checksum(piped, 1, process.ReadBuffer, &reporter);
  EXPECT_NE(pipedResult.status, ChecksumStatus::Complete);
  EXPECT_NE(pipedResult.status, ChecksumStatus::Vanished);
}

TEST_F(ComputeChecksumTest, AFilePutInAListedOnesPlaceIsNeverReadAsIfItWereIt) {
  // Whoever may change the directory's entries (a package manager renaming a new version over a
  // file of a root-owned directory, or another user), the listed size and time do not belong to
  // another file's bytes.
  const struct {
    mode_t mode;
    ChecksumStatus expected;
  } cases[] = {{0755, ChecksumStatus::CannotOpen}, {0777, ChecksumStatus::CannotOpen}, {01777, ChecksumStatus::CannotOpen}};
  for (const auto& each : cases) {
    SCOPED_TRACE(each.mode);
    std::filesystem::remove_all(root.Path() / "d");
    Write("d/listed", "x");
    ASSERT_EQ(chmod((root.Path() / "d").c_str(), each.mode), 0);
    const FileRecord listed = Listed("listed", 1);
    DirectoryFiles files("c:\\d\\", OpenDriveDirectory("c:\\d\\"), nullptr);
    Write("d/replacement", "abc");
    std::filesystem::rename(root.Path() / "d" / "replacement", root.Path() / "d" / "listed");
    const ChecksumResult result = files.Checksum(listed, 1, process.ReadBuffer, &reporter);
    EXPECT_EQ(result.status, each.expected);
    if (each.expected == ChecksumStatus::Complete) {
      EXPECT_EQ(result.checksum, static_cast<uint32_t>('a' + 'b' + 'c'));
    }
  }
}

TEST_F(ComputeChecksumTest, FilesReadAheadFromTheDiskGiveTheSameSumsInAnyOrder) {
  const char* names[] = {"a", "b", "c"};
  const std::string contents[] = {"123456789", std::string(70000, 'q'), "xyz"};
  FileRecord slots[3]{};
  for (int k = 0; k < 3; ++k) {
    Write(std::string("d/") + names[k], contents[k]);
    slots[k] = Listed(names[k], static_cast<uint32_t>(contents[k].size()));
    // Out of the cache, so that the checksum finds the file on the disk and reads ahead.
    int fd = open((root.Path() / "d" / names[k]).c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    fdatasync(fd);
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
  }
  DirectoryFiles files("c:\\d\\", OpenDriveDirectory("c:\\d\\"), nullptr);
  unsigned char* buffer = process.ReadBuffer;
  EXPECT_EQ(files.Checksum(slots[0], 1, buffer, &reporter).crc, 0xCBF43926u);
  files.ReadAhead(slots[1]);
  EXPECT_EQ(files.Checksum(slots[1], 1, buffer, &reporter).checksum, 70000u * 'q');
  files.ReadAhead(slots[2]);
  files.ReadAhead(slots[2]);
  EXPECT_EQ(files.Checksum(slots[0], 1, buffer, &reporter).checksum, 477u);  // not the one read ahead
  EXPECT_EQ(files.Checksum(slots[2], 1, buffer, &reporter).checksum,
            static_cast<uint32_t>('x' + 'y' + 'z'));
  EXPECT_EQ(files.Checksum(slots[2], 1, buffer, &reporter).checksum,
            static_cast<uint32_t>('x' + 'y' + 'z'));
}

TEST_F(ComputeChecksumTest, PumpsOnceAfterEveryBlockRead) {
  const struct {
    size_t size;
    long pumps;
  } cases[] = {{0, 0}, {100, 1}, {32767, 1}, {32768, 1}, {32769, 2}, {65536, 2}, {65537, 3}};
  // The count is the size divided by 32768, rounded up: 32768 bytes give one pump and 32769 give
  // two. The read that finds the end of the file does not pump, so an empty file gives none.
  for (const auto& c : cases) {
    const std::string name = "file" + std::to_string(c.size);
    Write(name, std::string(c.size, 'x'));
    ChecksumResult result;
    EXPECT_EQ(CountingPumps([&] { result = Checksum(name, 1); }), c.pumps) << c.size;
    EXPECT_EQ(result.checksum, static_cast<uint32_t>(c.size * 'x')) << c.size;
  }
}

}  // namespace
