/*
 * Checks directory searches by drive path and the packing of file times into 16-bit DOS dates and
 * times. The fixture builds one tree of files, directories, links, a FIFO and a socket; a search
 * starts with First and goes on with Next until it answers false. Further tests tell an unreadable
 * directory from an empty or missing one, by means of permissions or an installed drive table. The
 * time tests depend on the process-wide TZ variable, which UtcZone sets and puts back.
 */
#include "platform/files/FindFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/FileAttributes.h"
#include "tests/platform/files/TemporaryDrive.h"
#include "tests/support/Unprivileged.h"

namespace {

// Runs with the local time zone set to UTC so that packed times are predictable.
class UtcZone {
 public:
  // The value is copied, since setenv may invalidate the pointer getenv returned. saved_ stays
  // empty when TZ was unset, so that the destructor can remove the variable again instead of
  // setting an empty value.
  UtcZone() {
    const char* zone = getenv("TZ");
    if (zone != nullptr) saved_ = zone;
    Use("UTC0");
  }
  ~UtcZone() {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  void Use(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

struct Found {
  std::string name;
  unsigned attributes;
  uint32_t size;
};

class FindFileTest : public TemporaryDriveTest {
 protected:
  // The base set-up comes first because everything here is written onto its drive. Link targets
  // are relative and so resolve within tree: linkfile leads to a file, linkdir to a directory and
  // dangling to nothing.
  void SetUp() override {
    TemporaryDriveTest::SetUp();
    WriteBytes("tree/Plain.txt", "12345");
    WriteBytes("tree/.hidden", "h");
    WriteBytes("tree/ReadOnly.txt", "ro");
    chmod(Real("tree/ReadOnly.txt").c_str(), 0444);
    MakeDirectory("tree/SubDir");
    MakeDirectory("tree/.hiddendir");
    ASSERT_EQ(0, mkfifo(Real("tree/fifo").c_str(), 0644));
    ASSERT_EQ(0, symlink("Plain.txt", Real("tree/linkfile").c_str()));
    ASSERT_EQ(0, symlink("SubDir", Real("tree/linkdir").c_str()));
    ASSERT_EQ(0, symlink("nowhere", Real("tree/dangling").c_str()));
    MakeSocket(Real("tree/socket"));
  }

  // Leaves a socket file behind: bind creates the name, and closing the descriptor does not remove
  // it. The length check is strict so that the terminating zero still fits into sun_path.
  void MakeSocket(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(0, bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address));
    close(fd);
  }

  // Every entry of a search, in the order found.
  std::vector<Found> Search(const char* pattern, unsigned mask,
                            FindDetail detail = FindDetail::Full) {
    std::vector<Found> found;
    FindFile search;
    FindData data;
    if (!search.First(pattern, mask, &data, detail)) return found;
    do {
      found.push_back({data.name, data.attributes, data.size});
    } while (search.Next(&data));
    return found;
  }

  // Entries of the same name collapse into one, so a repeated entry shows only in the number
  // found.
  static std::map<std::string, unsigned> ByName(const std::vector<Found>& found) {
    std::map<std::string, unsigned> names;
    for (const Found& entry : found) names[entry.name] = entry.attributes;
    return names;
  }
};

// Bit 0x10 adds directories and the dot entries, bit 0x02 adds hidden entries; 0x00 and 0x04 give
// the same plain files. A hidden directory needs both bits, so .hiddendir appears only with 0x16.
// The FIFO, the socket, linkdir and the dangling link are in no expected list.
TEST_F(FindFileTest, MaskDecidesWhichEntriesAreReported) {
  const unsigned kFile = kAttributeArchive;
  const unsigned kReadOnlyFile = kAttributeArchive | kAttributeReadOnly;
  const unsigned kDirectory = kAttributeDirectory;
  struct Case {
    unsigned mask;
    std::map<std::string, unsigned> expected;
    bool dotsFirst;
  };
  const Case cases[] = {
      {0x04,
       {{"Plain.txt", kFile}, {"ReadOnly.txt", kReadOnlyFile}, {"linkfile", kFile}},
       false},
      {0x00,
       {{"Plain.txt", kFile}, {"ReadOnly.txt", kReadOnlyFile}, {"linkfile", kFile}},
       false},
      {0x14,
       {{".", kDirectory},
        {"..", kDirectory},
        {"Plain.txt", kFile},
        {"ReadOnly.txt", kReadOnlyFile},
        {"linkfile", kFile},
        {"SubDir", kDirectory}},
       true},
      {0x02,
       {{"Plain.txt", kFile},
        {"ReadOnly.txt", kReadOnlyFile},
        {"linkfile", kFile},
        {".hidden", kFile | kAttributeHidden}},
       false},
      {0x16,
       {{".", kDirectory},
        {"..", kDirectory},
        {"Plain.txt", kFile},
        {"ReadOnly.txt", kReadOnlyFile},
        {"linkfile", kFile},
        {"SubDir", kDirectory},
        {".hidden", kFile | kAttributeHidden},
        {".hiddendir", kDirectory | kAttributeHidden}},
       true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE("mask " + std::to_string(test.mask));
    std::vector<Found> found = Search("c:\\tree\\*.*", test.mask);
    EXPECT_EQ(test.expected, ByName(found));
    EXPECT_EQ(test.expected.size(), found.size()) << "an entry was reported twice";
    if (test.dotsFirst) {
      ASSERT_GE(found.size(), 2u);
      EXPECT_EQ(".", found[0].name);
      EXPECT_EQ("..", found[1].name);
    }
  }
}

// Masking with kKinds drops the read-only bit from both results, so ReadOnly.txt compares equal.
// linkfile must still count as a file and linkdir must still be left out.
TEST_F(FindFileTest, NamesAndKindsFindTheSameEntriesWithTheirKinds) {
  // The read-only attribute and the sizes need the status and are not told; links, which the
  // listing cannot tell apart, are still followed.
  const unsigned kKinds = kAttributeDirectory | kAttributeHidden | kAttributeArchive;
  for (unsigned mask : {0x04u, 0x14u, 0x16u}) {
    SCOPED_TRACE("mask " + std::to_string(mask));
    std::map<std::string, unsigned> full;
    for (const Found& entry : Search("c:\\tree\\*.*", mask)) {
      full[entry.name] = entry.attributes & kKinds;
    }
    std::vector<Found> quick = Search("c:\\tree\\*.*", mask, FindDetail::NamesAndKinds);
    std::map<std::string, unsigned> kinds;
    for (const Found& entry : quick) kinds[entry.name] = entry.attributes & kKinds;
    EXPECT_EQ(full, kinds);
    EXPECT_EQ(full.size(), quick.size());
  }
}

// linkfile leads to Plain.txt with its 5 bytes, so it must report 5 and not the length of the
// link's own text, which is 9.
TEST_F(FindFileTest, SizesComeFromTheFileOrTheLinkTarget) {
  std::map<std::string, uint32_t> sizes;
  for (const Found& entry : Search("c:\\tree\\*.*", 0x04)) sizes[entry.name] = entry.size;
  EXPECT_EQ(5u, sizes["Plain.txt"]);
  EXPECT_EQ(5u, sizes["linkfile"]);
  EXPECT_EQ(2u, sizes["ReadOnly.txt"]);

  // Only the low 32 bits of a size of 4 GiB or more are kept.
  int fd = open(Real("tree/Huge.bin").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  // ftruncate sets the length without writing data. The length is 4294967296 + 3 bytes, whose low
  // 32 bits are 3.
  ASSERT_EQ(0, ftruncate(fd, (int64_t{1} << 32) + 3));
  close(fd);
  FindFile search;
  FindData data;
  ASSERT_TRUE(search.First("c:\\tree\\huge.bin", 0x04, &data));
  EXPECT_STREQ("Huge.bin", data.name);
  EXPECT_EQ(3u, data.size);
}

TEST_F(FindFileTest, DriveRootHasNoDotEntries) {
  std::vector<Found> found = Search("c:\\*.*", 0x16);
  ASSERT_EQ(1u, found.size());
  EXPECT_EQ("tree", found[0].name);
}

// With 0x14 an existing empty directory still yields its two dot entries, while a missing
// directory, a file used as a directory and a letter without a drive yield nothing. The pattern
// *.txt finds nothing either, although Plain.txt exists.
TEST_F(FindFileTest, EmptyAndMissingDirectories) {
  MakeDirectory("empty");
  EXPECT_TRUE(Search("c:\\empty\\*.*", 0x04).empty());
  std::vector<Found> dots = Search("c:\\empty\\*.*", 0x14);
  ASSERT_EQ(2u, dots.size());
  EXPECT_EQ(".", dots[0].name);
  EXPECT_EQ("..", dots[1].name);
  EXPECT_TRUE(Search("c:\\missing\\*.*", 0x14).empty());
  EXPECT_TRUE(Search("c:\\tree\\plain.txt\\*.*", 0x14).empty());
  EXPECT_TRUE(Search("q:\\*.*", 0x14).empty());
  EXPECT_TRUE(Search("c:\\tree\\*.txt", 0x14).empty());
}

TEST_F(FindFileTest, ADirectoryThatCannotBeReadIsToldFromAnEmptyOrMissingOne) {
  namespace fs = std::filesystem;
  fs::permissions(Real(""), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  MakeDirectory("empty");
  WriteBytes("readable/file", "x");
  WriteBytes("closed/file", "x");
  WriteBytes("listonly/file", "x");
  WriteBytes("searchonly/file", "x");
  MakeDirectory("listonly/sub");
  // Permissions are taken away last, after the contents exist. Read without search permission lets
  // names be listed but not their status be fetched; search without read permission does the
  // reverse.
  fs::permissions(Real("closed"), fs::perms::none);
  fs::permissions(Real("listonly"), fs::perms::owner_read | fs::perms::others_read);
  fs::permissions(Real("searchonly"), fs::perms::owner_exec | fs::perms::others_exec);
  struct Case {
    const char* pattern;
    unsigned mask;
    bool unreadable;
  };
  const Case cases[] = {
      {"c:\\empty\\*.*", 0x04, false},        {"c:\\missing\\*.*", 0x04, false},
      {"c:\\readable\\*.*", 0x14, false},     {"c:\\readable\\gone", 0x04, false},
      {"c:\\readable\\file\\*.*", 0x14, false}, {"c:\\closed\\*.*", 0x04, true},
      {"c:\\listonly\\*.*", 0x04, true},      {"c:\\listonly\\*.*", 0x10, true},
      {"c:\\searchonly\\*.*", 0x04, true},    {"c:\\closed\\file", 0x04, true},
  };
  Unprivileged unprivileged;
  ASSERT_TRUE(unprivileged.Holds());
  for (const Case& c : cases) {
    FindFile search;
    FindData data;
    // The search is run to its end, since a failure may come up only in a later Next.
    for (bool more = search.First(c.pattern, c.mask, &data); more; more = search.Next(&data)) {
    }
    EXPECT_EQ(search.Unreadable(), c.unreadable) << c.pattern;
    search.Close();
    // Close ends the search but must keep the answer for callers that ask afterwards.
    EXPECT_EQ(search.Unreadable(), c.unreadable) << c.pattern << " after Close";
  }
}

// f: is known but not mounted, so it is unreadable even for the file that exists in its directory.
// g: is not known at all and is merely absent: nothing is found, and nothing is called unreadable.
TEST_F(FindFileTest, AnUnmountedDriveAndAPseudoFileSystemAreUnreadableAnUnknownDriveAbsent) {
  namespace fs = std::filesystem;
  struct stat proc {};
  if (stat("/proc/self", &proc) != 0) GTEST_SKIP() << "no /proc to search";
  struct stat root {};
  ASSERT_EQ(0, stat("/", &root));
  WriteBytes("tree/file", "x");
  DriveLetterMemory memory;
  // f: is remembered for a mount point that is not mounted now, although its directory exists.
  memory.letters = {{'e', Real("tree")}, {'f', Real("unmounted")}};
  WriteBytes("unmounted/file", "x");
  InstallDriveTable(DriveTable::FromMounts({MountEntry{"/", "ext4", "", false, root.st_dev},
                                            MountEntry{"/proc", "proc", "", false, proc.st_dev},
                                            MountEntry{Real("tree"), "tmpfs", "", false, 0}},
                                           "/", memory));
  // Turns the drive's real root into a path below c:, which stands for / here: /tmp/a becomes
  // tmp\a, and the pattern becomes c:\tmp\a\tree\*.*.
  std::string below = root_.substr(1);
  for (char& c : below) c = c == '/' ? '\\' : c;
  struct Case {
    std::string pattern;
    bool found;
    bool unreadable;
  } cases[] = {
      {"f:\\*.*", false, true},
      {"f:\\sub\\*.*", false, true},
      {"f:\\file", false, true},
      {"g:\\*.*", false, false},
      {"c:\\proc\\*.*", false, true},
      {"c:\\proc\\self\\*.*", false, true},
      {"c:\\" + below + "\\tree\\*.*", true, false},
      {"e:\\*.*", true, false},
  };
  for (const Case& c : cases) {
    FindFile search;
    FindData data;
    EXPECT_EQ(c.found, search.First(c.pattern.c_str(), 0x14, &data)) << c.pattern;
    EXPECT_EQ(c.unreadable, search.Unreadable()) << c.pattern;
  }
}

// A single name obeys the same mask rules as a listing: subdir needs 0x10 and .hidden needs 0x02.
// The name comes back as spelled on disk. What a listing leaves out is not found by name either.
TEST_F(FindFileTest, SingleNameIsFoundWithoutRegardToCase) {
  std::vector<Found> found = Search("c:\\TREE\\plain.TXT", 0x04);
  ASSERT_EQ(1u, found.size());
  EXPECT_EQ("Plain.txt", found[0].name);
  EXPECT_EQ(kAttributeArchive, found[0].attributes);
  EXPECT_TRUE(Search("c:\\tree\\subdir", 0x04).empty());
  ASSERT_EQ(1u, Search("c:\\tree\\subdir", 0x10).size());
  EXPECT_TRUE(Search("c:\\tree\\.hidden", 0x04).empty());
  EXPECT_EQ(1u, Search("c:\\tree\\.hidden", 0x02).size());
  EXPECT_TRUE(Search("c:\\tree\\fifo", 0x16).empty());
  EXPECT_TRUE(Search("c:\\tree\\linkdir", 0x16).empty());
  EXPECT_TRUE(Search("c:\\tree\\dangling", 0x16).empty());
  EXPECT_TRUE(Search("c:\\tree\\nothing.txt", 0x16).empty());
}

// A second First on the same object starts again at the first entry instead of going on. After
// Close or a failed First there is nothing to continue, so Next must answer false.
TEST_F(FindFileTest, SearchCanBeRestartedAndClosed) {
  FindFile search;
  FindData data;
  ASSERT_TRUE(search.First("c:\\tree\\*.*", 0x14, &data));
  EXPECT_STREQ(".", data.name);
  ASSERT_TRUE(search.First("c:\\tree\\*.*", 0x14, &data));
  EXPECT_STREQ(".", data.name);
  search.Close();
  EXPECT_FALSE(search.Next(&data));
  EXPECT_FALSE(search.First("c:\\missing\\*.*", 0x14, &data));
  EXPECT_FALSE(search.Next(&data));
}

// The date is packed as (year - 1980) * 512 + month * 32 + day and the time as hour * 2048 +
// minute * 32 + second / 2. For 2000-02-29 12:34:56 this gives 10240 + 64 + 29 = 10333 and 24576 +
// 1088 + 28 = 25692.
TEST_F(FindFileTest, LastWriteTimeIsPackedInLocalTime) {
  UtcZone zone;
  struct Case {
    int64_t seconds;
    uint16_t date;
    uint16_t time;
  };
  const Case cases[] = {
      {951827696, 10333, 25692},   // 2000-02-29 12:34:56
      {951827697, 10333, 25692},   // An odd second is rounded down.
      {0, 33, 0},                  // 1970 is clamped to 1980-01-01 00:00:00.
      {7258118400, 65439, 49021},  // 2200-01-01 is clamped to 2107-12-31 23:59:58.
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.seconds);
    timespec times[2] = {{test.seconds, 0}, {test.seconds, 0}};
    ASSERT_EQ(0, utimensat(AT_FDCWD, Real("tree/Plain.txt").c_str(), times, 0));
    FindFile search;
    FindData data;
    ASSERT_TRUE(search.First("c:\\tree\\plain.txt", 0x04, &data));
    EXPECT_EQ(test.date, data.date);
    EXPECT_EQ(test.time, data.time);
  }
}

// The lowest date is 1 * 32 + 1 = 33; the highest is 127 * 512 + 12 * 32 + 31 = 65439, with the
// time 23 * 2048 + 59 * 32 + 29 = 49021. Clamping applies to local time. TZ strings count hours
// west of UTC, so JST-9 adds nine hours: 315500410 + 32400 lies 10 seconds after 1980 began,
// packed as 5.
TEST(DosPackingTest, PacksAndClampsTheDosRange) {
  UtcZone zone;
  struct Case {
    const char* zone;
    int64_t seconds;
    uint16_t date;
    uint16_t time;
  };
  const Case cases[] = {
      {"UTC0", 315532800, 33, 0},             // 1980-01-01 00:00:00
      {"UTC0", 315532801, 33, 0},             // 1980-01-01 00:00:01
      {"UTC0", 315532803, 33, 1},             // 1980-01-01 00:00:03
      {"UTC0", 315532799, 33, 0},             // 1979-12-31 23:59:59, clamped
      {"UTC0", 946684799, 10143, 49021},      // 1999-12-31 23:59:59
      {"UTC0", 946684800, 10273, 0},          // 2000-01-01 00:00:00
      {"UTC0", 4354819198, 65439, 49021},     // 2107-12-31 23:59:58
      {"UTC0", 4354819199, 65439, 49021},     // 2107-12-31 23:59:59
      {"UTC0", 4354819200, 65439, 49021},     // 2108-01-01 00:00:00, clamped
      {"UTC0", -1000000000000000LL, 33, 0},   // Far in the past.
      {"UTC0", INT64_MIN, 33, 0},             // Beyond the C library's range.
      {"UTC0", INT64_MAX, 65439, 49021},
      {"EST5", 315547200, 33, 0},             // 1980-01-01 04:00 UTC is 1979 in New York.
      {"EST5", 315550803, 33, 1},             // 05:00:03 UTC is 00:00:03 there.
      {"JST-9", 315500410, 33, 5},            // 1979-12-31 15:00:10 UTC is 1980 in Tokyo.
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.zone) + " " + std::to_string(test.seconds));
    zone.Use(test.zone);
    uint16_t date = 1;
    uint16_t time = 1;
    PackDosDateTime(test.seconds, &date, &time);
    EXPECT_EQ(test.date, date);
    EXPECT_EQ(test.time, time);
  }
}

// A leap second would give 60 / 2 = 30, beyond the 29 that ends a minute, so it is held at 58
// seconds. Outside the range the whole stamp moves to the nearest end: 1979-12-31 23:59:59 becomes
// 1980-01-01 00:00:00 and does not keep its time of day.
TEST(DosPackingTest, PacksLocalDateAndTimeFields) {
  EXPECT_EQ(33, PackDosDate(1980, 1, 1));
  EXPECT_EQ(65439, PackDosDate(2107, 12, 31));
  EXPECT_EQ(49021, PackDosTime(23, 59, 59));
  uint16_t date = 0;
  uint16_t time = 0;
  PackDosLocalDateTime(LocalDateTime{2016, 12, 31, 23, 59, 60}, &date, &time);
  EXPECT_EQ(PackDosDate(2016, 12, 31), date);
  EXPECT_EQ(PackDosTime(23, 59, 58), time);
  PackDosLocalDateTime(LocalDateTime{1979, 12, 31, 23, 59, 59}, &date, &time);
  EXPECT_EQ(33, date);
  EXPECT_EQ(0, time);
  PackDosLocalDateTime(LocalDateTime{2108, 1, 1, 0, 0, 0}, &date, &time);
  EXPECT_EQ(65439, date);
  EXPECT_EQ(49021, time);
}

}  // namespace
