/*
 * Checks reading and writing text files whose lines end in CR LF on disk and in LF for the caller.
 * Written text passes through a buffer, so the tests look at the bytes on disk after Close, and at
 * how a failed write surfaces in later calls. Reading is checked with many buffer sizes, with line
 * ends astride the internal buffer, and from bytes read ahead as well as from a descriptor. The
 * remaining tests cover which files may be opened in which mode, and who closes the descriptor and
 * when.
 */
#include "platform/files/TextFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "platform/files/FailureInjection.h"
#include "platform/system/TestHooks.h"
#include "tests/platform/files/TemporaryDrive.h"
#include "tests/support/FileShortcuts.h"

namespace {

class TextFileTest : public TemporaryDriveTest {
 protected:
  // Every line ReadLine yields from the file relative with the given capacity.
  std::vector<std::string> ReadAllLines(const char* drivePath, size_t capacity) {
    std::vector<std::string> lines;
    TextFile file;
    EXPECT_TRUE(file.Open(drivePath, TextMode::Read));
    // A line is stored only up to its first NUL, so this helper suits contents without NUL bytes;
    // the tests that have them ask ReadLine for the length instead.
    std::vector<char> buffer(capacity);
    while (file.ReadLine(buffer.data(), capacity)) lines.push_back(buffer.data());
    EXPECT_TRUE(file.Close());
    return lines;
  }
};

TEST_F(TextFileTest, WritesCrLfLineEnds) {
  TextFile file;
  ASSERT_TRUE(file.Open("c:\\Out.txt", TextMode::Write));
  EXPECT_TRUE(file.Write("korvelin1.5\n"));
  EXPECT_TRUE(file.Printf("\t%d\n", 2));
  // The LF inside the argument becomes CR LF too, so the translation works on the formatted text
  // and not just on the format.
  EXPECT_TRUE(file.Printf("%lu\t%s\n", 12ul, "a b\nc"));
  EXPECT_TRUE(file.Write("no end"));
  // WriteRaw takes a byte count and translates nothing: the LF gets no CR before it.
  EXPECT_TRUE(file.WriteRaw("\nraw\r", 5));
  EXPECT_TRUE(file.Close());
  EXPECT_EQ("korvelin1.5\r\n\t2\r\n12\ta b\r\nc\r\nno end\nraw\r", ReadBytes("Out.txt"));
}

TEST_F(TextFileTest, LongTextsPassThroughTheBuffer) {
  // This line alone is longer than the 64 KiB buffer, and the 20000 short ones add 12 bytes each
  // on disk, 240000 in all, so the buffer fills and empties several times.
  std::string longLine(100000, 'x');
  TextFile file;
  ASSERT_TRUE(file.Open("c:\\long.txt", TextMode::Write));
  EXPECT_TRUE(file.Printf("%s\n", longLine.c_str()));
  for (int i = 0; i < 20000; ++i) ASSERT_TRUE(file.Printf("line %05d\n", i));
  EXPECT_TRUE(file.Close());
  std::string expected = longLine + "\r\n";
  char line[32];
  for (int i = 0; i < 20000; ++i) {
    std::snprintf(line, sizeof line, "line %05d\r\n", i);
    expected += line;
  }
  EXPECT_EQ(expected, ReadBytes("long.txt"));
}

TEST_F(TextFileTest, ReadsCrLfAsLineFeed) {
  WriteBytes("in.txt", "one\r\ntwo\nthree\rfour\r\n\r\nlast");
  // A CR without an LF behind it is ordinary text, and a last line without an end is still
  // yielded, without an LF added.
  std::vector<std::string> expected = {"one\n", "two\n", "three\rfour\n", "\n", "last"};
  EXPECT_EQ(expected, ReadAllLines("c:\\IN.TXT", 100));
}

TEST_F(TextFileTest, ReadLineSplitsLongLinesLikeFgets) {
  WriteBytes("in.txt", "abcdefg\r\nxy\r\nab\r\ncd\r");
  struct Case {
    size_t capacity;
    std::vector<std::string> lines;
  };
  // The room includes the closing NUL, and CR LF takes one place as LF. With capacity 4 three
  // characters fit, so abcdefg comes as abc, def and g with its LF. With capacity 3, xy fills the
  // room and its LF follows as a piece of its own. The CR at the end of the file has no LF after
  // it and stays.
  const Case cases[] = {
      {4, {"abc", "def", "g\n", "xy\n", "ab\n", "cd\r"}},
      {3, {"ab", "cd", "ef", "g\n", "xy", "\n", "ab", "\n", "cd", "\r"}},
      {2, {"a", "b", "c", "d", "e", "f", "g", "\n", "x", "y", "\n", "a", "b", "\n", "c", "d", "\r"}},
      {9, {"abcdefg\n", "xy\n", "ab\n", "cd\r"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE("capacity " + std::to_string(test.capacity));
    EXPECT_EQ(test.lines, ReadAllLines("c:\\in.txt", test.capacity));
  }
  TextFile file;
  ASSERT_TRUE(file.Open("c:\\in.txt", TextMode::Read));
  // One byte has room for the NUL alone: nothing can be read, yet the buffer is left as a valid
  // empty string.
  char one[1] = {'x'};
  EXPECT_FALSE(file.ReadLine(one, 1));
  EXPECT_EQ('\0', one[0]);
}

TEST_F(TextFileTest, LineEndSplitAcrossTheReadBuffer) {
  // After 65535 letters the CR is the last byte of the first 64 KiB and its LF the first byte of
  // the next. In the second file the letters fill the 64 KiB, so the whole line end comes after
  // them.
  std::string first(65535, 'a');
  WriteBytes("edge.txt", first + "\r\nz\r\n");
  std::vector<std::string> expected = {first + "\n", "z\n"};
  EXPECT_EQ(expected, ReadAllLines("c:\\edge.txt", 70000));
  WriteBytes("edge2.txt", std::string(65536, 'b') + "\r\n");
  std::vector<std::string> second = {std::string(65536, 'b') + "\n"};
  EXPECT_EQ(second, ReadAllLines("c:\\edge2.txt", 70000));
}

// Lines of every kind of byte, ends split across the read buffer and across the room given:
// what ReadLine yields is the file with each CR LF read as LF, cut after each LF and wherever the
// room ends, exactly.
TEST_F(TextFileTest, ReadLineYieldsTheTranslatedBytesCutAtLineEndsAndRoom) {
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(11);
  const char alphabet[] = {'a', 'b', '\r', '\n', '\0'};
  std::string content(200000, 'a');
  for (char& c : content) c = alphabet[random() % 5];
  // Long runs without a line end too, and a CR LF astride the buffer's end.
  content.replace(1000, 70000, std::string(70000, 'x'));
  // The run of x covers offsets 1000 to 70999, so this pair stands alone inside it, with 64535
  // letters before it and 5463 after it.
  content[65535] = '\r';
  content[65536] = '\n';
  WriteBytes("mixed.txt", content);
  std::string translated;
  for (size_t k = 0; k < content.size(); ++k) {
    // Only the CR directly before an LF is dropped: CR CR LF turns into CR LF.
    if (content[k] == '\r' && k + 1 < content.size() && content[k + 1] == '\n') continue;
    translated.push_back(content[k]);
  }
  for (const size_t capacity : {size_t{2}, size_t{3}, size_t{17}, size_t{4096}, size_t{100000}}) {
    SCOPED_TRACE("capacity " + std::to_string(capacity));
    TextFile file;
    ASSERT_TRUE(file.Open("c:\\mixed.txt", TextMode::Read));
    std::vector<char> buffer(capacity);
    size_t at = 0;
    size_t length = 0;
    bool same = true;
    while (same && file.ReadLine(buffer.data(), capacity, &length)) {
      size_t expected = 0;
      // Works out the next piece independently of ReadLine: at most capacity - 1 bytes, ending
      // after an LF. The index moves on before the comparison, so the LF itself is counted.
      while (expected < capacity - 1 && at + expected < translated.size()) {
        if (translated[at + expected++] == '\n') break;
      }
      // Compared by length, because the content holds NUL bytes that would end a C string early;
      // the closing NUL is checked separately.
      same = length == expected && translated.compare(at, length, buffer.data(), length) == 0 && buffer[length] == '\0';
      EXPECT_TRUE(same) << "at " << at << ": " << length << " bytes, expected " << expected;
      at += length;
    }
    // Catches a reader that stops too early, for example at a NUL, although all its pieces so far
    // were right.
    EXPECT_EQ(at, translated.size());
  }
}

// A file whose bytes were read ahead is read from them as it would be from the file: the same
// lines, with their lengths (NUL bytes inside them), for every capacity; more bytes than the
// buffer holds are refused, and the descriptor is closed.
TEST_F(TextFileTest, BytesReadAheadGiveTheLinesTheFileGives) {
  // The string with a NUL inside needs its length, 3 + 1 + 6 + 2 + 4 = 16, since a plain literal
  // would end at the NUL.
  const std::string contents[] = {"", "one line", "a\r\nb\r\n", "ends in CR\r", "\r\r\n\n\r",
                                  std::string("nul\0inside\r\nnext", 16), std::string(3000, 'x') + "\r\n" + "y"};
  for (const std::string& content : contents) {
    SCOPED_TRACE(testing::PrintToString(content.substr(0, 40)));
    WriteBytes("ahead.txt", content);
    for (const size_t capacity : {size_t{2}, size_t{5}, size_t{4096}}) {
      TextFile fromFile;
      ASSERT_TRUE(fromFile.Open("c:\\ahead.txt", TextMode::Read));
      TextFile fromBytes;
      const int fd = open(Real("ahead.txt").c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      // From here on the descriptor belongs to fromBytes, whose Close closes it; the test must not
      // close it as well.
      ASSERT_TRUE(fromBytes.AdoptRead(fd, content));
      EXPECT_EQ(fromBytes.Descriptor(), fd);
      std::vector<char> a(capacity), b(capacity);
      size_t lengthA = 0, lengthB = 0;
      for (;;) {
        const bool gotA = fromFile.ReadLine(a.data(), capacity, &lengthA);
        const bool gotB = fromBytes.ReadLine(b.data(), capacity, &lengthB);
        // Both readers have to end at the same call, so this is compared before the lines are.
        ASSERT_EQ(gotA, gotB) << "capacity " << capacity;
        if (!gotA) break;
        ASSERT_EQ(std::string(a.data(), lengthA), std::string(b.data(), lengthB)) << "capacity " << capacity;
      }
      EXPECT_TRUE(fromBytes.Close());
    }
  }
  const int fd = open(Real("ahead.txt").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  TextFile tooBig;
  EXPECT_FALSE(tooBig.AdoptRead(fd, std::string(64 * 1024 + 1, 'z')));
  EXPECT_FALSE(tooBig.IsOpen());
  EXPECT_EQ(fcntl(fd, F_GETFD), -1);  // closed
}

// One TextFile reads file after file with the memory of the first: what a longer file left in it
// never shows in a shorter one, whether the shorter one is read from its descriptor or from bytes.
TEST_F(TextFileTest, AFileReadAfterAnotherGivesOnlyItsOwnLines) {
  WriteBytes("long.txt", std::string(5000, 'l') + "\r\nsecond\r\nthird\r\n");
  WriteBytes("short.txt", "s");
  TextFile file;
  char line[8192];
  // The first round closes the long file at once. In the second, stillOpen keeps its descriptor
  // open until the round ends, while the same TextFile already reads the next files.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(file.Open("c:\\long.txt", TextMode::Read));
    size_t length = 0;
    ASSERT_TRUE(file.ReadLine(line, sizeof line, &length));
    // 5000 letters and one LF; the CR is not counted.
    EXPECT_EQ(length, 5001u);
    // Closed halfway, as a reader stops at a faulty line.
    std::shared_ptr<const void> stillOpen;
    if (round == 0) {
      EXPECT_TRUE(file.Close());
    } else {
      stillOpen = file.CloseLater();
    }
    ASSERT_TRUE(file.Open("c:\\short.txt", TextMode::Read));
    ASSERT_TRUE(file.ReadLine(line, sizeof line, &length));
    EXPECT_EQ(std::string(line, length), "s");
    EXPECT_FALSE(file.ReadLine(line, sizeof line, &length));
    EXPECT_TRUE(file.Close());
    const int fd = open(Real("short.txt").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // The bytes differ from the s in the file, so the t read below can only have come from them.
    ASSERT_TRUE(file.AdoptRead(fd, "t"));
    ASSERT_TRUE(file.ReadLine(line, sizeof line, &length));
    EXPECT_EQ(std::string(line, length), "t");
    EXPECT_FALSE(file.ReadLine(line, sizeof line, &length));
    EXPECT_TRUE(file.Close());
  }
}

// A file read is closed when the object CloseLater gives goes, not before; one written is closed
// at once, with its text written.
TEST_F(TextFileTest, CloseLaterClosesAFileReadWhenItsOwnerGoes) {
  WriteBytes("read.txt", "a\r\n");
  TextFile reading;
  ASSERT_TRUE(reading.Open("c:\\read.txt", TextMode::Read));
  const int fd = reading.Descriptor();
  std::shared_ptr<const void> owner = reading.CloseLater();
  ASSERT_NE(owner, nullptr);
  EXPECT_FALSE(reading.IsOpen());
  EXPECT_NE(fcntl(fd, F_GETFD), -1);  // still open
  owner.reset();
  // fcntl fails on a closed descriptor. The check must follow directly, as a file opened in
  // between could be given the same number and look like this one.
  EXPECT_EQ(fcntl(fd, F_GETFD), -1);
  EXPECT_EQ(reading.CloseLater(), nullptr);  // nothing open

  TextFile writing;
  ASSERT_TRUE(writing.Open("c:\\written.txt", TextMode::Write));
  ASSERT_TRUE(writing.Write("w\n"));
  const int written = writing.Descriptor();
  // For a file being written there is no owner to hand out, so a null result does not mean that
  // nothing was open.
  EXPECT_EQ(writing.CloseLater(), nullptr);
  EXPECT_EQ(fcntl(written, F_GETFD), -1);
  EXPECT_EQ(ReadBytes("written.txt"), "w\r\n");
}

TEST_F(TextFileTest, EmptyFileHasNoLines) {
  WriteBytes("empty.txt", "");
  EXPECT_TRUE(ReadAllLines("c:\\empty.txt", 20).empty());
}

TEST_F(TextFileTest, WriteErrorsAreReported) {
  if (!kTestHooksBuilt) GTEST_SKIP() << "this build has no test hooks: no write can be made to fail on purpose";
  // The file layer's seam makes the writes of the buffer fail, as a full disk does.
  const auto inject = [](const char* setting) {
    setenv("KORVELIN_FAIL_IO", setting, 1);
    ReloadFailureInjection();
  };
  // The destructor also runs when an ASSERT leaves the test early, so the injected failure does
  // not reach later tests.
  struct Cleared {
    ~Cleared() {
      unsetenv("KORVELIN_FAIL_IO");
      ReloadFailureInjection();
    }
  } cleared;
  TextFile file;
  inject("write:1:ENOSPC");
  ASSERT_TRUE(file.Open("c:\\full.txt", TextMode::Write));
  EXPECT_TRUE(file.Write("short\n"));  // Still in the buffer.
  // The full disk shows only now, when the buffer goes to the file. The error then stays: HadError
  // and Close report it too.
  EXPECT_FALSE(file.Flush());
  EXPECT_TRUE(file.HadError());
  EXPECT_FALSE(file.Close());

  inject("write:1:ENOSPC");
  ASSERT_TRUE(file.Open("c:\\full.txt", TextMode::Write));
  // Opening again clears the error of the file before.
  EXPECT_FALSE(file.HadError());
  std::string big(200000, 'y');
  // The text is larger than the buffer, so Write itself has to reach the disk and fails without a
  // Flush.
  EXPECT_FALSE(file.Write(big.c_str()));
  EXPECT_FALSE(file.Close());

  inject("write:1:ENOSPC");
  ASSERT_TRUE(file.Open("c:\\full.txt", TextMode::Append));
  EXPECT_TRUE(file.Printf("%d\n", 1));
  // Printf succeeded because its text was still in the buffer; Close is the first call that can
  // tell, so its result must not be ignored.
  EXPECT_FALSE(file.Close());

  inject("sync:1:EIO");
  ASSERT_TRUE(file.Open("c:\\full.txt", TextMode::Write));
  EXPECT_TRUE(file.Write("x"));
  EXPECT_FALSE(file.Sync());
  // A failed sync is remembered like a failed write, so Close reports it again.
  EXPECT_FALSE(file.Close());
}

TEST_F(TextFileTest, OnlyRegularFilesAreOpenedAndNeverThroughALink) {
  // A device, a pipe or a link put where the program keeps a file is neither read nor written:
  // opening fails at once (a pipe does not block, /dev/zero is never read).
  ASSERT_EQ(0, symlink("/dev/zero", Real("zero.txt").c_str()));
  ASSERT_EQ(0, mkfifo(Real("pipe.txt").c_str(), 0600));
  WriteBytes("target.txt", "target\n");
  ASSERT_EQ(0, symlink(Real("target.txt").c_str(), Real("link.txt").c_str()));
  TextFile file;
  for (const char* path : {"c:\\zero.txt", "c:\\pipe.txt", "c:\\link.txt"}) {
    for (TextMode mode : {TextMode::Read, TextMode::Write, TextMode::Append, TextMode::CreateNew}) {
      EXPECT_FALSE(file.Open(path, mode)) << path << " mode " << static_cast<int>(mode);
    }
  }
  EXPECT_FALSE(OpenRealTextFile(file, "/dev/full", TextMode::Write));
  EXPECT_FALSE(OpenRealTextFile(file, "/dev/zero", TextMode::Read));
  // Opening the link in Write mode would have emptied its target, had it been followed.
  EXPECT_EQ("target\n", ReadBytes("target.txt"));
  EXPECT_TRUE(std::filesystem::is_symlink(Real("link.txt")));
  EXPECT_TRUE(std::filesystem::is_fifo(Real("pipe.txt")));
}

TEST_F(TextFileTest, TwoNamesThatDifferOnlyInCaseAreNeverGuessedBetween) {
  WriteBytes("Twin.txt", "upper\n");
  WriteBytes("twin.TXT", "lower\n");
  TextFile file;
  // This spelling matches neither file exactly and both without regard to case, so it is refused
  // for reading and writing alike.
  EXPECT_FALSE(file.Open("c:\\TWIN.TXT", TextMode::Read));
  EXPECT_FALSE(file.Open("c:\\TWIN.TXT", TextMode::Write));
  ASSERT_TRUE(file.Open("c:\\Twin.txt", TextMode::Read));  // the exact name is no guess
  char line[20];
  ASSERT_TRUE(file.ReadLine(line, sizeof line));
  EXPECT_STREQ("upper\n", line);
  EXPECT_EQ("lower\n", ReadBytes("twin.TXT"));
}

TEST_F(TextFileTest, ModesCreateTruncateAppendAndRefuse) {
  TextFile file;
  EXPECT_FALSE(file.Open("c:\\missing.txt", TextMode::Read));
  ASSERT_TRUE(file.Open("c:\\Log.txt", TextMode::Append));
  EXPECT_TRUE(file.Write("first\n"));
  EXPECT_TRUE(file.Close());
  // Another spelling finds the existing Log.txt and appends to it; no second file appears beside
  // it.
  ASSERT_TRUE(file.Open("c:\\LOG.TXT", TextMode::Append));
  EXPECT_TRUE(file.Write("second\n"));
  EXPECT_TRUE(file.Close());
  EXPECT_EQ("first\r\nsecond\r\n", ReadBytes("Log.txt"));
  EXPECT_FALSE(std::filesystem::exists(Real("LOG.TXT")));

  ASSERT_TRUE(file.Open("c:\\log.txt", TextMode::Write));
  EXPECT_TRUE(file.Write("new\n"));
  EXPECT_TRUE(file.Close());
  EXPECT_EQ("new\r\n", ReadBytes("Log.txt"));

  // An existing file blocks CreateNew even when its name differs in case.
  EXPECT_FALSE(file.Open("c:\\log.txt", TextMode::CreateNew));
  ASSERT_TRUE(file.Open("c:\\Fresh.tmp", TextMode::CreateNew));
  EXPECT_TRUE(file.Close());
  EXPECT_TRUE(std::filesystem::exists(Real("Fresh.tmp")));

  ASSERT_TRUE(file.Open("c:\\log.txt", TextMode::Read));
  // Writing to a file opened for reading is refused, but it does not count as an error of the
  // file: Close still succeeds.
  EXPECT_FALSE(file.Write("x\n"));
  EXPECT_FALSE(file.Printf("%d", 1));
  EXPECT_TRUE(file.Close());

  MakeDirectory("dir");
  EXPECT_FALSE(file.Open("c:\\dir", TextMode::Read));
  EXPECT_FALSE(file.Open("c:\\dir\\", TextMode::Write));
  EXPECT_FALSE(file.Open("c:\\nodir\\x.txt", TextMode::Write));
}

TEST_F(TextFileTest, CreateNewNeverFollowsASymbolicLink) {
  // The target does not exist, so an open that followed the link would create it; the last check
  // shows that it did not.
  ASSERT_EQ(0, symlink(Real("target.txt").c_str(), Real("planted.tmp").c_str()));
  TextFile file;
  EXPECT_FALSE(file.Open("c:\\planted.tmp", TextMode::CreateNew));
  EXPECT_FALSE(std::filesystem::exists(Real("target.txt")));
}

TEST_F(TextFileTest, NewFilesGetTheNameAsGivenAndAreKeptPrivateWhateverTheUmask) {
  // An existing file keeps its own permissions.
  WriteBytes("Shared.txt", "old\n");
  ASSERT_EQ(0, chmod(Real("Shared.txt").c_str(), 0644));
  // A mask of 0777 would strip all permissions from a new file and 0000 none, so 0600 under each
  // of them cannot come from the umask.
  for (const mode_t mask : {0000, 0027, 0777}) {
    SCOPED_TRACE(mask);
    // The file must be gone before each round, because an existing one would keep the permissions
    // of the round before.
    std::filesystem::remove(Real("New.Txt"));
    const mode_t old = umask(mask);
    TextFile file;
    ASSERT_TRUE(file.Open("c:\\New.Txt", TextMode::Write));
    EXPECT_TRUE(file.Close());
    ASSERT_TRUE(file.Open("c:\\shared.TXT", TextMode::Write));
    EXPECT_TRUE(file.Close());
    umask(old);
    struct stat status {};
    ASSERT_EQ(0, stat(Real("New.Txt").c_str(), &status));
    EXPECT_EQ(0600u, status.st_mode & 0777);
    ASSERT_EQ(0, stat(Real("Shared.txt").c_str(), &status));
    EXPECT_EQ(0644u, status.st_mode & 0777);
  }
}

}  // namespace
