/*
 * Runs the comparison of a directory with its stored records, and the recording of a new
 * directory, on real files. A test writes files, takes their present state as records, alters the
 * records or the files, and then checks three things: the entries reported, the counters, and the
 * bytes of the check file. Listing and comparing are separate steps that share the process's one
 * file table, so a test can change the disk in between and see how the engine copes with a listing
 * that is out of date. The last fixture repeats this with the combined file.
 */
#include "engine/PathComparison.h"


#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/system/ByteSum.h"
#include "engine/CheckFile.h"
#include "engine/CombinedFile.h"
#include "engine/FileTable.h"
#include "engine/ReadDirectory.h"
#include "engine/SortFileTable.h"
#include "platform/files/AtomicReplace.h"
#include "platform/files/FailureInjection.h"
#include "platform/files/FindFile.h"
#include "platform/system/StringCompare.h"
#include "platform/system/TestHooks.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TableCrc.h"
#include "tests/engine/EngineFixture.h"

namespace {

using Lines = std::vector<std::string>;

// Expected entries begin with the number of their list: 0 for new, 1 for deleted, 2 for changed, 3
// for bad and 4 for errors.
class PathComparisonTest : public EngineFixture {
 protected:
  Settings& Options() { return process.settings; }

  // The sort belongs here because the comparison merges the listing with the stored records in
  // name order. The next Scan reuses the same table, so a scan must be compared before another is
  // made.
  DirectoryScan Scan(const std::string& directory) {
    const DirectoryScan scan = ReadDirectoryOf(DrivePath(directory).c_str());
    SortFileTable(*process.fileTable, scan.entryCount);
    return scan;
  }

  // Sets old by hand instead of asking the store, so the path counts as one with stored data. The
  // result is true when the comparison was stopped.
  bool CompareScanned(const char* path, const DirectoryScan& scan, bool hidden = false) {
    PathStoredData state;
    state.old = true;
    state.hidden = hidden;
    return CompareOldPath(Context(), path, scan, state);
  }

  // The record of a file as it is now: its listed time and size, its byte sum and its CRC.
  FileRecord Current(const std::string& relative) {
    FileRecord record{};
    FindFile search;
    FindData found;
    // The search takes drive-form paths: "d/f.txt" becomes "c:\d\f.txt".
    std::string pattern = "c:\\";
    for (char c : relative) pattern += c == '/' ? '\\' : c;
    EXPECT_TRUE(search.First(pattern.c_str(), 0, &found)) << relative;
    record.date = found.date;
    record.time = found.time;
    record.size = found.size;
    const std::string content = Read(relative);
    const auto* bytes = reinterpret_cast<const unsigned char*>(content.data());
    record.checksum = ByteSumPlain(0, bytes, content.size());
    // The CRC starts from all ones and is inverted at the end. Tests compare it with what the
    // engine stores, so both ends of the calculation have to match the engine's.
    record.crc = ~UpdateCrcByTable(0xFFFFFFFFu, bytes, content.size());
    record.crcValid = 1;
    // Stored names are lower case, as "Digits.TXT" is written as "digits.txt".
    record.name = LowerCasedAZ(found.name);
    return record;
  }

  // The text ends in its own newline. CheckFile joins lines without adding one, so damaged lines
  // written by hand need theirs too.
  static std::string Line(const FileRecord& record) {
    char line[kRecordLineCapacity];
    FormatRecordLine(record, line, sizeof line);
    return line;
  }

  // For tests that leave the crc32 option alone and so expect an empty CRC field.
  static FileRecord WithoutCrc(FileRecord record) {
    record.crcValid = 0;
    return record;
  }

  static std::string CheckFile(const Lines& lines, uint32_t count) {
    std::string text = "korvelin1.5\n\t" + std::to_string(count) + "\n";
    for (const std::string& line : lines) text += line;
    return OnDisk(text);
  }
  static std::string CheckFile(const Lines& lines) { return CheckFile(lines, static_cast<uint32_t>(lines.size())); }

  void WriteCheckFile(const std::string& directory, const Lines& lines) {
    Write(directory + "/KORVELIN.CHK", CheckFile(lines));
  }

  // Lists and compares with no gap between, for tests in which the disk stays as it is. The result
  // is true when the comparison was stopped.
  bool Compare(const std::string& directory, int hidden = 0) {
    const DirectoryScan scan = Scan(directory);
    return CompareScanned(DrivePath(directory).c_str(), scan, hidden != 0);
  }

  // Treats the directory as one without stored data and does not look for any.
  void RecordNew(const std::string& directory) {
    const DirectoryScan scan = Scan(directory);
    RecordNewPath(Context(), DrivePath(directory).c_str(), scan);
  }

  // Files with distinct fixed times, so that stored records can be made to match or not.
  void WriteFiles(const std::string& directory, const Lines& names) {
    int64_t when = 1262304000;  // 2010-01-01 00:00:00
    for (const std::string& name : names) {
      Write(directory + "/" + name, "content of " + name);
      SetTime(directory + "/" + name, when);
      // Each file is a day, an hour and 62 seconds later than the one before, so the second gets
      // 2010-01-02 01:01:02. The step is even because packed times count in units of two seconds.
      // Each call starts again at the first time, so files written by separate calls of one name
      // share it.
      when += 86400 + 3600 + 62;
    }
  }

  // Labelled text makes a failed comparison show which counter is off. The order and the labels
  // must stay the same as in CountLines.
  Lines Counts() const {
    return {"correct " + std::to_string(counters.correct), "current " + std::to_string(counters.current),
            "added " + std::to_string(counters.added),     "deleted " + std::to_string(counters.deleted),
            "changed " + std::to_string(counters.changed), "bad " + std::to_string(counters.bad)};
  }
};

Lines CountLines(uint32_t correct, uint32_t current, uint32_t added, uint32_t deleted, uint32_t changed, uint32_t bad) {
  return {"correct " + std::to_string(correct), "current " + std::to_string(current), "added " + std::to_string(added),
          "deleted " + std::to_string(deleted), "changed " + std::to_string(changed), "bad " + std::to_string(bad)};
}

// ---- Classification of a file with its stored record ----

enum class Crc { Absent, Same, Differs };

// One stored record against one file. The three flags say how the record departs from the file,
// the options say what the run checks, and the remaining fields say what must come of it.
struct ClassificationCase {
  const char* title;
  bool timeDiffers, sizeDiffers, checksumDiffers;
  Crc storedCrc;
  int crc32, timeignore, badignore;
  const char* entry;  // "<category>:<prefix>" or "" for none
  uint32_t correct, changed, bad;
  // When false, the check file must keep its exact bytes, and the two fields below play no part in
  // the expectation.
  bool rewritten;
  bool writtenStoredChecksum;  // the stored checksum goes back into the record
  Crc writtenCrc;              // Absent: no CRC; Same: the file's CRC; Differs: the stored CRC
};

// With time and size as stored, different content is bad; with a new time it is changed, even when
// times are ignored. "L!:" marks a size that differs while the time is the same or ignored, and
// "C!:" a CRC that differs under an equal byte sum. A bad file keeps its stored sum and CRC, so
// the mismatch is still there for the next run, unless badignore is set and the file's own values
// are taken. With crc32 off a differing CRC goes unnoticed and stays in the record.
const ClassificationCase kClassificationCases[] = {
    {"unchanged", false, false, false, Crc::Same, 1, 0, 0, "", 1, 0, 0, false, false, Crc::Same},
    {"unchanged, CRC to be stored", false, false, false, Crc::Absent, 1, 0, 0, "", 1, 0, 0, true, false, Crc::Same},
    {"unchanged, CRC off", false, false, false, Crc::Absent, 0, 0, 0, "", 1, 0, 0, false, false, Crc::Absent},
    {"unchanged, stored CRC kept with CRC off", false, false, false, Crc::Same, 0, 0, 0, "", 1, 0, 0, false, false,
     Crc::Same},
    {"touched", true, false, false, Crc::Same, 1, 0, 0, "2:", 0, 1, 0, true, false, Crc::Same},
    {"touched, times ignored", true, false, false, Crc::Same, 1, 1, 0, "", 1, 0, 0, false, false, Crc::Same},
    {"touched, times ignored, CRC to be stored", true, false, false, Crc::Absent, 1, 1, 0, "", 1, 0, 0, true, false,
     Crc::Same},
    {"touched and edited, times ignored", true, false, true, Crc::Same, 1, 1, 0, "2:", 0, 1, 0, true, false, Crc::Same},
    {"size changed", false, true, false, Crc::Same, 1, 0, 0, "2:L!:", 0, 1, 0, true, false, Crc::Same},
    {"extended by zero bytes, times ignored, CRC off", true, true, false, Crc::Absent, 0, 1, 0, "2:L!:", 0, 1, 0, true,
     false, Crc::Absent},
    {"content changed", false, false, true, Crc::Differs, 1, 0, 0, "3:", 0, 0, 1, true, true, Crc::Differs},
    {"content changed, stored without CRC", false, false, true, Crc::Absent, 1, 0, 0, "3:", 0, 0, 1, true, true,
     Crc::Absent},
    {"content changed, CRC off", false, false, true, Crc::Differs, 0, 0, 0, "3:", 0, 0, 1, true, true, Crc::Differs},
    {"content changed, bad ones ignored", false, false, true, Crc::Differs, 1, 0, 1, "3:", 0, 0, 1, true, false,
     Crc::Same},
    {"only the CRC differs", false, false, false, Crc::Differs, 1, 0, 0, "3:C!:", 0, 0, 1, true, false, Crc::Differs},
    {"only the CRC differs, bad ones ignored", false, false, false, Crc::Differs, 1, 0, 1, "3:C!:", 0, 0, 1, true,
     false, Crc::Same},
    {"only the CRC differs, CRC off", false, false, false, Crc::Differs, 0, 0, 0, "", 1, 0, 0, false, false,
     Crc::Differs},
};

// GoogleTest finds this by argument-dependent lookup and prints the title in place of the struct's
// raw bytes.
void PrintTo(const ClassificationCase& c, std::ostream* out) { *out << c.title; }

class ClassificationTest : public PathComparisonTest, public ::testing::WithParamInterface<ClassificationCase> {};

TEST_P(ClassificationTest, ListsCountsAndWritesBack) {
  const ClassificationCase& c = GetParam();
  WriteFiles("d", {"f.txt"});
  const FileRecord file = Current("d/f.txt");
  FileRecord stored = file;
  // Flips the lowest bit of the minutes, so the file's 00:00:00 is stored as 00:01:00, still a
  // time that can be written and read.
  if (c.timeDiffers) stored.time ^= 0x20;
  if (c.sizeDiffers) stored.size += 1;
  if (c.checksumDiffers) stored.checksum += 1;
  if (c.storedCrc == Crc::Absent) stored.crcValid = 0;
  // One flipped bit is enough to make a different CRC, and the byte sum stays equal.
  if (c.storedCrc == Crc::Differs) stored.crc ^= 1;
  WriteCheckFile("d", {Line(stored)});
  const std::string before = Read("d/KORVELIN.CHK");
  Options().crc32 = c.crc32;
  Options().timeignore = c.timeignore;
  Options().badignore = c.badignore;

  // False means that the comparison ran to its end; whether differences were found shows in the
  // entries and counters.
  EXPECT_FALSE(Compare("d"));

  Lines expectedEntries;
  if (c.entry[0] != '\0') expectedEntries.push_back(std::string(c.entry) + "c:\\d\\f.txt");
  EXPECT_EQ(AllEntries(), expectedEntries);
  EXPECT_EQ(Counts(), CountLines(c.correct, 1, 0, 0, c.changed, c.bad));
  // The record written back starts from the file as it is, so its time and size are the file's in
  // each case. Just the sum and the CRC may come from the old record.
  FileRecord written = file;
  if (c.writtenStoredChecksum) written.checksum = stored.checksum;
  written.crcValid = c.writtenCrc != Crc::Absent;
  if (c.writtenCrc == Crc::Differs) written.crc = stored.crc;
  EXPECT_EQ(Read("d/KORVELIN.CHK"), c.rewritten ? CheckFile({Line(written)}) : before);
  // The check file is summed along with the other files, at the size it had before the rewrite.
  // For "content of f.txt" that makes 16 bytes plus the old check file.
  EXPECT_EQ(counters.bytesChecked, static_cast<long double>(file.size + before.size()));
}

INSTANTIATE_TEST_SUITE_P(Cases, ClassificationTest, ::testing::ValuesIn(kClassificationCases),
                         [](const ::testing::TestParamInfo<ClassificationCase>& info) {
                           // GoogleTest allows no spaces or commas in test names, so "unchanged,
                           // CRC off" becomes "unchangedCRCoff". Titles must therefore differ in
                           // their letters or digits, since names that come out equal are refused.
                           std::string name;
                           for (const char* c = info.param.title; *c != '\0'; ++c) {
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           }
                           return name;
                         });

// ---- The merge ----

TEST_F(PathComparisonTest, MergesFilesWithStoredRecordsInNameOrder) {
  WriteFiles("d", {"b", "d", "e"});
  const FileRecord b = Current("d/b");
  const FileRecord e = Current("d/e");
  FileRecord a = b, c = b, f = b;
  a.name = "a";
  c.name = "c";
  f.name = "f";
  // The stored names without a file lie before the first file, between two files and after the
  // last, so the merge has to report leftovers in each of these places. "d" has no record and
  // comes out as new.
  WriteCheckFile("d", {Line(a), Line(b), Line(c), Line(e), Line(f)});
  Options().crc32 = 1;

  EXPECT_FALSE(Compare("d"));

  EXPECT_EQ(AllEntries(), (Lines{"0:c:\\d\\d", "1:c:\\d\\a", "1:c:\\d\\c", "1:c:\\d\\f"}));
  EXPECT_EQ(Counts(), CountLines(2, 3, 1, 3, 0, 0));
  EXPECT_EQ(Read("d/KORVELIN.CHK"), CheckFile({Line(b), Line(Current("d/d")), Line(e)}));
}

TEST_F(PathComparisonTest, NamesThatDifferInCaseDoNotMatch) {
  WriteFiles("d", {"readme.txt"});
  FileRecord stored = Current("d/readme.txt");
  // Names are compared byte by byte: 'R' (0x52) is not 'r' (0x72), so the record finds no partner
  // and the file finds no record.
  stored.name = "Readme.txt";
  WriteCheckFile("d", {Line(stored)});
  Options().crc32 = 1;
  Compare("d");
  EXPECT_EQ(AllEntries(), (Lines{"0:c:\\d\\readme.txt", "1:c:\\d\\Readme.txt"}));
}

TEST_F(PathComparisonTest, RecordsOutOfOrderShowAsNewAndDeleted) {
  WriteFiles("d", {"a", "b"});
  // The merge takes stored records in the order of the file. Listed "a" comes before stored "b"
  // and counts as new, "b" matches, and the stored "a" left at the end counts as deleted.
  WriteCheckFile("d", {Line(Current("d/b")), Line(Current("d/a"))});
  Options().crc32 = 1;
  Compare("d");
  EXPECT_EQ(AllEntries(), (Lines{"0:c:\\d\\a", "1:c:\\d\\a"}));
  EXPECT_EQ(Counts(), CountLines(1, 2, 1, 1, 0, 0));
}

TEST_F(PathComparisonTest, BadAndMissingLinesAreReportedWithTheirLineNumbers) {
  WriteFiles("d", {"a", "b"});
  const std::string a = Line(Current("d/a"));
  const std::string b = Line(Current("d/b"));
  // Four records announced; the second line is damaged and the fourth is missing.
  Write("d/KORVELIN.CHK", CheckFile({a, "damaged line\n", b}, 4));
  const std::string before = Read("d/KORVELIN.CHK");
  Options().crc32 = 1;

  Compare("d");

  EXPECT_EQ(AllEntries(), (Lines{"4:KORVELIN bad line 4 path c:\\d\\", "4:KORVELIN bad line 6 path c:\\d\\"}));
  EXPECT_EQ(Counts(), CountLines(2, 2, 0, 0, 0, 0));
  // Bad lines alone do not cause a rewrite.
  EXPECT_EQ(Read("d/KORVELIN.CHK"), before);
}

TEST_F(PathComparisonTest, AHugeRecordCountIsNotReportedLineByLine) {
  WriteFiles("d", {"a"});
  Write("d/KORVELIN.CHK", CheckFile({Line(Current("d/a"))}, 4000000000u));
  Options().crc32 = 1;
  Compare("d");
  const Lines errors = Entries(ResultErrors);
  ASSERT_EQ(errors.size(), kBadLinesTold + 1);
  EXPECT_EQ(errors.front(), "KORVELIN bad line 4 path c:\\d\\");
  EXPECT_EQ(errors[kBadLinesTold - 1], "KORVELIN bad line 13 path c:\\d\\");
  EXPECT_EQ(errors.back(), "KORVELIN 3999999989 more bad lines path c:\\d\\");
  EXPECT_EQ(counters.correct, 1u);
}

TEST_F(PathComparisonTest, ADamagedFileTellsTenBadLinesAndHowManyMore) {
  WriteFiles("d", {"a", "b"});
  const std::string a = Line(Current("d/a"));
  const std::string b = Line(Current("d/b"));
  // 25 damaged lines between the two good ones, and 3 lines missing at the end.
  Lines lines{a};
  for (int k = 0; k < 25; ++k) lines.push_back("damaged\n");
  lines.push_back(b);
  // The file holds 27 lines and announces 30. The 25 damaged and 3 missing ones make 28 bad lines:
  // ten are told, and 18 remain for the closing entry.
  Write("d/KORVELIN.CHK", CheckFile(lines, static_cast<uint32_t>(lines.size() + 3)));
  Options().crc32 = 1;
  Compare("d");
  Lines expected;
  for (int k = 0; k < 10; ++k) expected.push_back("KORVELIN bad line " + std::to_string(k + 4) + " path c:\\d\\");
  expected.push_back("KORVELIN 18 more bad lines path c:\\d\\");
  EXPECT_EQ(Entries(ResultErrors), expected);
  // The good record behind the damaged lines is still read and matched, even though most of those
  // lines were not told one by one.
  EXPECT_EQ(counters.correct, 2u);
}

TEST_F(PathComparisonTest, OlderCheckFilesAreReadAndRewrittenWithCrcs) {
  WriteFiles("d", {"my file"});
  const FileRecord file = Current("d/my file");
  // The packed date counts years from 1980 in its upper bits, so 2010 is held as 30.
  const int year = 1980 + static_cast<int>(file.date >> 9);
  const int hour = static_cast<int>(file.time >> 11);
  char legacy[400];
  // The older form separates its fields with spaces, writes the hour on a 12-hour clock and has no
  // CRC. Midnight must come out as 12 AM, hence the test for hour % 12 == 0. The name comes last
  // and here contains a space, so it has to be read up to the end of the line.
  std::snprintf(legacy, sizeof legacy, "%u %u/%u/%02d %d:%02u:%02u %cM!%u %s\n", file.size, (file.date >> 5) & 15,
                file.date & 31, year % 100, hour % 12 == 0 ? 12 : hour % 12, (file.time >> 5) & 63,
                (file.time & 31) * 2, hour >= 12 ? 'P' : 'A', file.checksum, file.name.c_str());
  Write("d/KORVELIN.CHK", OnDisk(std::string("korvelin.chk\n1\n") + legacy));
  Options().crc32 = 1;

  Compare("d");

  EXPECT_TRUE(AllEntries().empty());
  EXPECT_EQ(counters.correct, 1u);
  // The file matches its old record, yet the check file is rewritten, because the record gains a
  // CRC and the present format.
  EXPECT_EQ(Read("d/KORVELIN.CHK"), CheckFile({Line(file)}));
}

TEST_F(PathComparisonTest, ACheckFileLeftAloneInItsDirectoryIsDeleted) {
  MakeDirectory("d");
  FileRecord gone{};
  // 33 is month 1 shifted left by 5 plus day 1, with year 0: the first of January 1980.
  gone.date = 33;
  gone.name = "gone 1";
  // The line is made before the name changes, since the same record serves for both lines.
  const std::string first = Line(gone);
  gone.name = "gone 2";
  WriteCheckFile("d", {first, Line(gone)});

  EXPECT_FALSE(Compare("d"));

  EXPECT_EQ(AllEntries(), (Lines{"1:c:\\d\\gone 1", "1:c:\\d\\gone 2"}));
  EXPECT_EQ(counters.deleted, 2u);
  // With no files left there is nothing to store, and the check file is removed instead of being
  // rewritten with a count of 0.
  EXPECT_FALSE(Exists("d/KORVELIN.CHK"));
}

TEST_F(PathComparisonTest, AnUnreadableCheckFileSkipsThePath) {
  Write("d/KORVELIN.CHK", OnDisk("something else\n"));
  Write("d/a", "x");
  EXPECT_FALSE(Compare("d"));
  EXPECT_EQ(AllEntries(), (Lines{"4:KORVELIN.CHK incorrect - c:\\d\\"}));
  // Without a readable header no file is looked at, so even the count of current files stays at 0.
  // The file that could not be understood is left as it was.
  EXPECT_EQ(Counts(), CountLines(0, 0, 0, 0, 0, 0));
  EXPECT_EQ(Read("d/KORVELIN.CHK"), OnDisk("something else\n"));
}

// ---- Files that cannot be read ----

TEST_F(PathComparisonTest, AFileThatCannotBeReadKeepsItsStoredRecord) {
  WriteFiles("d", {"a", "b", "c"});
  const std::string a = Line(Current("d/a"));
  const std::string b = Line(Current("d/b"));
  WriteCheckFile("d", {a, b});
  Options().crc32 = 1;
  // Taken while b and c are still plain files; a listing made after the swap would see links
  // instead.
  const DirectoryScan scan = Scan("d");
  // After the listing, b and c become links to a kernel file, which is never read.
  for (const char* name : {"d/b", "d/c"}) {
    std::filesystem::remove(root.Path() / name);
    std::filesystem::create_symlink("/proc/self/mem", root.Path() / name);
  }

  CompareScanned("c:\\d\\", scan);

  EXPECT_EQ(AllEntries(), (Lines{"4:Can't read file - c:\\d\\b", "4:Can't read file - c:\\d\\c"}));
  // Unreadable files are missing from the count of current files too. b is not called deleted
  // although it could not be compared, and c, which never had a record, gets just its error.
  EXPECT_EQ(Counts(), CountLines(1, 1, 0, 0, 0, 0));
  // Nothing else changed, so the check file stays; it still holds b's record.
  EXPECT_EQ(Read("d/KORVELIN.CHK"), CheckFile({a, b}));
}

TEST_F(PathComparisonTest, AnUnreadableFileIsWrittenBackUnchangedWhenThePathIsRewritten) {
  WriteFiles("d", {"a", "b"});
  const std::string a = Line(Current("d/a"));
  const std::string b = Line(Current("d/b"));
  WriteCheckFile("d", {a, b});
  WriteFiles("d", {"new"});
  Options().crc32 = 1;
  const DirectoryScan scan = Scan("d");
  std::filesystem::remove(root.Path() / "d/b");
  std::filesystem::create_symlink("/proc/self/mem", root.Path() / "d/b");

  CompareScanned("c:\\d\\", scan);

  EXPECT_EQ(AllEntries(), (Lines{"0:c:\\d\\new", "4:Can't read file - c:\\d\\b"}));
  EXPECT_EQ(Counts(), CountLines(1, 2, 1, 0, 0, 0));
  // The new file forces a rewrite, and b's old record must go into it. If it were left out, the
  // next run would take b for a new file.
  EXPECT_EQ(Read("d/KORVELIN.CHK"), CheckFile({a, b, Line(Current("d/new"))}));
}

TEST_F(PathComparisonTest, AnUnreadableFileOfANewPathIsNotRecorded) {
  WriteFiles("d", {"a", "b"});
  Options().crc32 = 1;
  const DirectoryScan scan = Scan("d");
  std::filesystem::remove(root.Path() / "d/a");
  std::filesystem::create_symlink("/proc/self/mem", root.Path() / "d/a");

  RecordNewPath(Context(), "c:\\d\\", scan);

  EXPECT_EQ(AllEntries(), (Lines{"4:Can't read file - c:\\d\\a"}));
  EXPECT_EQ(Counts(), CountLines(0, 1, 1, 0, 0, 0));
  // With no earlier record to fall back on, nothing is written for the unreadable file, and the
  // check file starts with b.
  EXPECT_EQ(Read("d/KORVELIN.CHK"), CheckFile({Line(Current("d/b"))}));
}

// ---- Files gone between the listing and the reading ----

TEST_F(PathComparisonTest, AFileGoneBeforeItIsOpenedIsDeletedAndItsRecordDropped) {
  WriteFiles("d", {"a", "b", "c"});
  const std::string a = Line(Current("d/a"));
  const std::string b = Line(Current("d/b"));
  WriteCheckFile("d", {a, b});
  Options().crc32 = 1;
  const DirectoryScan scan = Scan("d");
  // b had a record, c had none.
  std::filesystem::remove(root.Path() / "d/b");
  std::filesystem::remove(root.Path() / "d/c");

  CompareScanned("c:\\d\\", scan);

  // A file that is gone differs from one that cannot be read: b's record is dropped and b is
  // reported as deleted. c was never stored, so its coming and going between two runs leaves no
  // trace.
  EXPECT_EQ(AllEntries(), (Lines{"1:c:\\d\\b"}));
  EXPECT_EQ(Counts(), CountLines(1, 1, 0, 1, 0, 0));
  EXPECT_EQ(Read("d/KORVELIN.CHK"), CheckFile({a}));
}

TEST_F(PathComparisonTest, AFileOfANewPathGoneBeforeItIsOpenedIsLeftOutSilently) {
  WriteFiles("d", {"a", "b"});
  Options().crc32 = 1;
  const DirectoryScan scan = Scan("d");
  std::filesystem::remove(root.Path() / "d/a");

  RecordNewPath(Context(), "c:\\d\\", scan);

  // Files of a new path raise the added counter but get no entries of their own, so the list would
  // be empty even without the missing file.
  EXPECT_EQ(AllEntries(), Lines{});
  EXPECT_EQ(Counts(), CountLines(0, 1, 1, 0, 0, 0));
  EXPECT_EQ(Read("d/KORVELIN.CHK"), CheckFile({Line(Current("d/b"))}));
}

// ---- Files changed between the listing and the reading ----

TEST_F(PathComparisonTest, AFileChangedAfterTheListingIsComparedAsItWasRead) {
  // Each file has a stored record equal to its listed state; after the listing it changes. What
  // is compared and stored is the file as read: never the listed size and time with new bytes.
  struct Case {
    const char* name;
    const char* expected;  // the entry, "" for correct
  };
  // Keep these in name order. The records are written to the check file in this order, and a
  // record out of place would show up as new and deleted.
  const Case cases[] = {
      {"edited", "2:c:\\d\\edited"},        // new content, size and time
      {"grown", "2:L!:c:\\d\\grown"},       // longer, time kept
      {"same", ""},                        // rewritten with the same bytes and time
      {"touched", "2:c:\\d\\touched"},      // only a new time
  };
  std::vector<std::string> records;
  for (const Case& each : cases) {
    WriteFiles("d", {each.name});
    records.push_back(Line(Current(std::string("d/") + each.name)));
  }
  WriteCheckFile("d", records);
  Options().crc32 = 1;
  const DirectoryScan scan = Scan("d");
  // Every file was written with this time.
  constexpr int64_t kListedTime = 1262304000;
  Write("d/edited", "new and longer content");
  // Four bytes longer with the old time put back, so the size alone gives the change away. That is
  // why this entry carries "L!:" and the one for "edited", whose time is new, does not.
  Write("d/grown", Read("d/grown") + "more");
  SetTime("d/grown", kListedTime);
  SetTime("d/touched", kListedTime + 3 * 86400);
  // Writing gives the file a new time even with equal bytes, so the old time is set again below.
  Write("d/same", Read("d/same"));
  SetTime("d/same", kListedTime);

  CompareScanned("c:\\d\\", scan);

  Lines expected;
  for (const Case& each : cases) {
    if (each.expected[0] != '\0') expected.push_back(each.expected);
  }
  // Both sides are sorted because this test is about which entries appear and not about their
  // order.
  std::sort(expected.begin(), expected.end());
  Lines entries = AllEntries();
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, expected);
  EXPECT_EQ(Counts(), CountLines(1, 4, 0, 0, 3, 0));
  // The records written back are the files' present states.
  std::vector<std::string> now;
  for (const char* name : {"edited", "grown", "same", "touched"}) now.push_back(Line(Current(std::string("d/") + name)));
  EXPECT_EQ(Read("d/KORVELIN.CHK"), CheckFile(now));
}

// ---- New paths ----

TEST_F(PathComparisonTest, BytesCheckedCountWholeSizesBeyondFourGibibytes) {
  // A sparse file of 8 GiB and 9 bytes: its stored size keeps the low 32 bits, the statistics
  // count all of it.
  constexpr uint64_t kSize = (uint64_t{8} << 30) + 9;
  MakeDirectory("d");
  std::filesystem::resize_file(Write("d/sparse", ""), kSize);
  Write("d/small", "12345");
  const DirectoryScan scan = Scan("d");
  RecordNewPath(Context(), "c:\\d\\", scan);
  // The total is 8,589,934,601 for the sparse file plus 5 for the small one. A sum of stored sizes
  // would come to 14.
  EXPECT_EQ(counters.bytesChecked, static_cast<long double>(kSize + 5));
  // The line break in front makes sure that 9 is the whole size field and not the end of a longer
  // number.
  EXPECT_NE(Read("d/KORVELIN.CHK").find("\r\n9\t"), std::string::npos) << "the stored size is the low 32 bits";
}

TEST_F(PathComparisonTest, ANewPathGetsACheckFile) {
  Write("d/Digits.TXT", "123456789");
  SetTime("d/Digits.TXT", 946684800 + 13 * 3600 + 30 * 60 + 8);  // 2000-01-01 13:30:08
  Write("d/empty file", "");
  // A time of midnight covers the other half of the clock, written as 12:00:00 AM.
  SetTime("d/empty file", 631152000);  // 1990-01-01 00:00:00
  Options().crc32 = 1;

  RecordNew("d");

  EXPECT_TRUE(AllEntries().empty());
  EXPECT_EQ(Counts(), CountLines(0, 2, 2, 0, 0, 0));
  EXPECT_EQ(counters.bytesChecked, 9.0L);
  // The digits 1 to 9 have the byte values 49 to 57, which add up to 477. The empty file has a
  // real CRC of 0, written as "0", which is not the same as the empty field expected further down.
  EXPECT_EQ(Read("d/KORVELIN.CHK"), OnDisk("korvelin1.5\n\t2\n"
                                           "9\t1/1/00\t1:30:08 PM\t477\tcbf43926\tdigits.txt\n"
                                           "0\t1/1/90\t12:00:00 AM\t0\t0\tempty file\n"));

  // Without the CRC the field stays empty.
  Options().crc32 = 0;
  // Removing the check file makes the directory new again. The counters are not reset, so from
  // here on just the file's bytes are checked.
  std::filesystem::remove(root.Path() / "d/KORVELIN.CHK");
  RecordNew("d");
  EXPECT_EQ(Read("d/KORVELIN.CHK"), OnDisk("korvelin1.5\n\t2\n"
                                           "9\t1/1/00\t1:30:08 PM\t477\t\tdigits.txt\n"
                                           "0\t1/1/90\t12:00:00 AM\t0\t\tempty file\n"));
}

TEST_F(PathComparisonTest, ANewPathThatCannotGetACheckFileCountsNothing) {
  WriteFiles("d", {"a"});
  // A directory that has the check file's name cannot be replaced by it.
  MakeDirectory("d/KORVELIN.CHK/blocker");
  RecordNew("d");
  EXPECT_EQ(AllEntries(), (Lines{"4:Can't write to KORVELIN.CHK - c:\\d\\"}));
  // The file was read, but a new path adds to the counters once its check file is in place, and
  // here it never gets there.
  EXPECT_EQ(Counts(), CountLines(0, 0, 0, 0, 0, 0));
  EXPECT_TRUE(std::filesystem::is_directory(root.Path() / "d/KORVELIN.CHK/blocker"));
}

TEST_F(PathComparisonTest, StoppingANewPathLeavesNoCheckFile) {
  WriteFiles("d", {"a", "b", "c"});
  const DirectoryScan scan = Scan("d");
  // The stop is requested from the engine's first pump, which is the point where a user's request
  // would arrive during a run.
  CountingPumps([&] { RecordNewPath(Context(), "c:\\d\\", scan); },
                   [&] { reporter.stopRequested = true; });
  EXPECT_FALSE(Exists("d/KORVELIN.CHK"));
  EXPECT_EQ(HiddenNames("d"), std::vector<std::string>{});  // no temporary left
  // The first file was summed before the stop was seen; the count stands as a whole.
  EXPECT_EQ(counters.bytesChecked, static_cast<long double>(Current("d/a").size));
  EXPECT_EQ(counters.added, 3u);
}

TEST_F(PathComparisonTest, ASignalStopAbandonsTheFileBeingReadAtTheNextBlock) {
  // 40 blocks of 32 KiB, so that there is still much left to read when the stop arrives at the
  // first pump.
  Write("d/big", std::string(40 * 32768, 'x'));
  Write("d/small", "s");
  const DirectoryScan scan = Scan("d");
  const long pumps = CountingPumps([&] { RecordNewPath(Context(), "c:\\d\\", scan); },
                                   [&] {
                                     reporter.stopRequested = true;
                                     // This flag is the difference from the test above: there the
                                     // file in hand is finished and its bytes count, here it is
                                     // given up and adds nothing.
                                     reporter.stopBySignal = true;
                                   });
  EXPECT_EQ(pumps, 1);
  EXPECT_FALSE(Exists("d/KORVELIN.CHK"));
  EXPECT_EQ(HiddenNames("d"), std::vector<std::string>{});  // no temporary left
  EXPECT_EQ(counters.bytesChecked, 0.0L);
  EXPECT_TRUE(AllEntries().empty());
}

TEST_F(PathComparisonTest, ANewPathWhoseCheckFileCannotBePutInPlaceCountsNothing) {
  if (!kTestHooksBuilt) GTEST_SKIP() << "the rename is made to fail through the test hooks";
  WriteFiles("d", {"a", "b"});
  WriteFiles("e", {"c"});
  // Put in place at once, and as the batch of a run puts it in place.
  for (bool batched : {false, true}) {
    SCOPED_TRACE(batched ? "batched" : "at once");
    // Both passes share one fixture, so what the first one counted and reported has to be cleared.
    counters = RunCounters{};
    reporter.entries.clear();
    // Makes the first rename fail with an I/O error. "d" is recorded first and is hit; "e" goes
    // through.
    setenv("KORVELIN_FAIL_IO", "rename:1:EIO", 1);
    ReloadFailureInjection();
    // Between BeginRun and FinishRun the store may put check files in place later than RecordNew
    // returns, so entries and counters are looked at after FinishRun.
    if (batched) store->BeginRun();
    RecordNew("d");
    RecordNew("e");
    if (batched) store->FinishRun(false);
    unsetenv("KORVELIN_FAIL_IO");
    // Reading the setting again after it is removed switches the failure off, so it cannot reach
    // the checks below or the next pass.
    ReloadFailureInjection();
    EXPECT_EQ(Entries(ResultErrors), (Lines{"Can't write to KORVELIN.CHK - c:\\d\\"}));
    EXPECT_FALSE(Exists("d/KORVELIN.CHK"));
    // Only the path whose check file is in place counts.
    EXPECT_EQ(Counts(), CountLines(0, 1, 1, 0, 0, 0));
    EXPECT_EQ(counters.bytesChecked, static_cast<long double>(Current("e/c").size));
    // Leaves "e" without a check file, so that it is a new path again in the second pass.
    std::filesystem::remove(root.Path() / "e/KORVELIN.CHK");
  }
}

// ---- Stopping and failing writes of compared paths ----

TEST_F(PathComparisonTest, StoppingAComparisonWritesNothing) {
  WriteFiles("d", {"a", "b", "c"});
  WriteCheckFile("d", {Line(Current("d/a"))});
  const std::string before = Read("d/KORVELIN.CHK");
  const DirectoryScan scan = Scan("d");
  bool stopped = false;
  CountingPumps([&] { stopped = CompareScanned("c:\\d\\", scan); },
                   [&] { reporter.stopRequested = true; });
  EXPECT_TRUE(stopped);
  EXPECT_EQ(Read("d/KORVELIN.CHK"), before);
  // "a" was compared before the stop took effect and stays counted. b and c come after it and are
  // not reached, so neither is added.
  EXPECT_EQ(counters.correct, 1u);
  EXPECT_EQ(counters.added, 0u);
}

TEST_F(PathComparisonTest, AFailingRewriteLeavesTheOldCheckFileIntact) {
  WriteFiles("d", {"a"});
  // With 41 records of more than 25 bytes each, the new check file is sure to pass the limit of
  // 1000 bytes. The old one holds a single record and is written before the limit applies.
  for (int k = 0; k < 40; ++k) WriteFiles("d", {"new " + std::to_string(k)});
  WriteCheckFile("d", {Line(Current("d/a"))});
  const std::string before = Read("d/KORVELIN.CHK");
  const DirectoryScan scan = Scan("d");

  {
    // The inner block ends the limit before the checks, so they run without it.
    const FileSizeLimit limit(1000);
    ASSERT_TRUE(limit.Active());
    CompareScanned("c:\\d\\", scan);
  }

  EXPECT_EQ(Entries(ResultNew).size(), 40u);
  EXPECT_EQ(Entries(ResultErrors), (Lines{"Can't write to KORVELIN.CHK - c:\\d\\"}));
  // In a compared path the findings stand even if the check file cannot be written: the 40 files
  // are listed and counted. A new path in the same position counts nothing.
  EXPECT_EQ(counters.added, 40u);
  EXPECT_EQ(Read("d/KORVELIN.CHK"), before);
  EXPECT_EQ(HiddenNames("d"), std::vector<std::string>{});  // no temporary left
}

// ---- The engine's own files ----

TEST_F(PathComparisonTest, TheCheckFileIsNeitherListedNorStored) {
  WriteFiles("d", {"a"});
  // A header with a count of 0: the directory has stored data, but no file has a record yet.
  WriteCheckFile("d", {});
  const std::string before = Read("d/KORVELIN.CHK");
  Options().crc32 = 1;
  Compare("d");
  EXPECT_EQ(AllEntries(), (Lines{"0:c:\\d\\a"}));
  EXPECT_EQ(Counts(), CountLines(0, 1, 1, 0, 0, 0));
  // It is summed all the same.
  EXPECT_EQ(counters.bytesChecked, static_cast<long double>(Current("d/a").size + before.size()));
  EXPECT_EQ(Read("d/KORVELIN.CHK"), CheckFile({Line(Current("d/a"))}));
}

TEST_F(PathComparisonTest, AStoredRecordOfTheCheckFileIsClassifiedLikeAnyOther) {
  WriteFiles("d", {"a"});
  FileRecord stale{};
  // In lower case, the form in which the listing gives the name of the check file.
  stale.name = "korvelin.chk";
  WriteCheckFile("d", {Line(Current("d/a")), Line(stale)});
  Options().crc32 = 1;
  Compare("d");
  EXPECT_EQ(AllEntries(), (Lines{"2:c:\\d\\korvelin.chk"}));
  // A record is enough to bring the check file into the comparison. It counts as current here, and
  // as changed because the record's zero time is not its own.
  EXPECT_EQ(Counts(), CountLines(1, 2, 0, 0, 1, 0));
}

// The same comparison against a section of the combined file. The calls follow the course of a
// run: begin, reach the path, list it, look up its stored data, compare or record, finish. The
// result is read after the finish, when the new combined file has taken the place of the old one.
class OneFileTest : public PathComparisonTest {
 protected:
  OneFileTest() { UseStore(OneFile); }

  // Runs one path of a OneFile run against a combined file of the given content; returns the
  // combined file the run wrote.
  std::string CompareSection(const std::string& directory, const std::string& combined) {
    // Must be there before BeginRun, since the run takes its stored sections from this file.
    Write("work/KORVELIN.ALL", OnDisk(combined));
    EXPECT_EQ(store->BeginRun(), StoreStart::Ready);
    const std::string path = DrivePath(directory);
    store->ReachPath(path.c_str());
    const DirectoryScan scan = Scan(directory);
    const PathStoredData state = store->FindStoredData(path.c_str(), scan);
    // Shows that the section was found under this path; otherwise the test would compare against
    // nothing.
    EXPECT_TRUE(state.old);
    EXPECT_FALSE(CompareOldPath(Context(), path.c_str(), scan, state));
    EXPECT_TRUE(store->FinishRun(false));
    return Read("work/KORVELIN.ALL");
  }

  std::string RecordSection(const std::string& directory) {
    // The combined file is written to the working directory, which must exist even when the
    // recorded path is another one.
    MakeDirectory("work");
    EXPECT_EQ(store->BeginRun(), StoreStart::Ready);
    const std::string path = DrivePath(directory);
    store->ReachPath(path.c_str());
    const DirectoryScan scan = Scan(directory);
    // No section carries this path, which is what makes it a new one.
    EXPECT_FALSE(store->FindStoredData(path.c_str(), scan).old);
    RecordNewPath(Context(), path.c_str(), scan);
    EXPECT_TRUE(store->FinishRun(false));
    return Read("work/KORVELIN.ALL");
  }
};

TEST_F(OneFileTest, ASectionIsAlwaysWrittenAndBadLinesAreDropped) {
  WriteFiles("d", {"a", "b"});
  const std::string a = Line(Current("d/a"));
  const std::string b = Line(Current("d/b"));
  Options().crc32 = 1;
  const std::string combined = CompareSection("d", "korvelin1.5\n\t3\tc:\\d\\\n" + a + "damaged\n" + b);
  EXPECT_EQ(AllEntries(), (Lines{"4:KORVELIN bad line 4 path c:\\d\\"}));
  // The damaged line is gone and the count falls from 3 to 2. In a separate check file, bad lines
  // alone lead to no rewrite and would stay.
  EXPECT_EQ(combined, OnDisk("korvelin1.5\n\t2\tc:\\d\\\n" + a + b));
}

TEST_F(OneFileTest, AVanishedDirectoryKeepsAnEmptySection) {
  FileRecord gone{};
  gone.name = "gone";
  // "d" is never made, so the listing is empty and the stored record counts as deleted. The
  // section remains with a count of 0, where a check file would have been removed.
  const std::string combined = CompareSection("d", "korvelin1.5\n\t1\tc:\\d\\\n" + Line(gone));
  EXPECT_EQ(AllEntries(), (Lines{"1:c:\\d\\gone"}));
  EXPECT_EQ(combined, OnDisk("korvelin1.5\n\t0\tc:\\d\\\n"));
}

TEST_F(OneFileTest, TheCombinedFilesAreTheEngineFilesOfTheWorkingDirectoryOnly) {
  // The content given to KORVELIN.ALL here does not last, because CompareSection writes the
  // combined file over it before the run begins.
  WriteFiles("work", {"a", "KORVELIN.ALL", "KORVELIN.TMP", "korvelin.chk"});
  const std::string a = Line(Current("work/a"));
  Options().crc32 = 1;
  const std::string combined = CompareSection("work", "korvelin1.5\n\t1\tc:\\work\\\n" + a);
  // The check file is a plain file in this mode.
  EXPECT_EQ(AllEntries(), (Lines{"0:c:\\work\\korvelin.chk"}));
  // Two files are current, a and korvelin.chk; the combined file and the temporary are in neither
  // the counters nor the new section.
  EXPECT_EQ(Counts(), CountLines(1, 2, 1, 0, 0, 0));
  EXPECT_EQ(combined, OnDisk("korvelin1.5\n\t2\tc:\\work\\\n" + a + Line(Current("work/korvelin.chk"))));
}

TEST_F(OneFileTest, ANewWorkingDirectoryLeavesOutOnlyTheTemporary) {
  WriteFiles("work", {"a"});
  // A combined file of an earlier run, before the working directory was in the path list.
  Write("work/KORVELIN.ALL", OnDisk("korvelin1.5\n"));
  SetTime("work/KORVELIN.ALL", 1262304000);
  const FileRecord a = Current("work/a");
  // Taken before the run, which replaces this file: the section must hold the combined file as it
  // was when it was read, not the one that contains the section.
  const FileRecord all = Current("work/KORVELIN.ALL");
  Options().crc32 = 1;
  const std::string combined = RecordSection("work");
  EXPECT_TRUE(AllEntries().empty());
  // Both a and the old combined file are counted and stored, while a comparison of the same
  // directory leaves the combined file out.
  EXPECT_EQ(Counts(), CountLines(0, 2, 2, 0, 0, 0));
  EXPECT_EQ(combined, OnDisk("korvelin1.5\n\t2\tc:\\work\\\n" + Line(a) + Line(all)));
}

TEST_F(OneFileTest, OtherDirectoriesRecordFilesOfTheseNames) {
  WriteFiles("d", {"korvelin.all", "korvelin.tmp"});
  // The crc32 option is not set in this test, so the lines are expected with an empty CRC field.
  const std::string all = Line(WithoutCrc(Current("d/korvelin.all")));
  const std::string temporary = Line(WithoutCrc(Current("d/korvelin.tmp")));
  const std::string combined = RecordSection("d");
  EXPECT_EQ(Counts(), CountLines(0, 2, 2, 0, 0, 0));
  EXPECT_EQ(combined, OnDisk("korvelin1.5\n\t2\tc:\\d\\\n" + all + temporary));
}

}  // namespace
