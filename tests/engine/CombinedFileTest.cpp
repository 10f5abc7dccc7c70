/*
 * Exercises reading and writing of the combined file, a row of sections that each name a directory
 * and a record count, followed by that many lines. A reader is opened, then alternates between
 * reading a section head and either skipping the section or taking it up and reading its records.
 * Its open field drops to 0 when no usable head follows, which ends the walk. Writing goes to a
 * temporary that takes the combined file's place on commit.
 */
#include "engine/CombinedFile.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/CheckFile.h"
#include "platform/files/AtomicReplace.h"
#include "tests/engine/EngineFixture.h"

namespace {

class CombinedFileTest : public EngineFixture {
 protected:
  // Opens a combined file with the given content, as the run does at its start.
  void Open(const std::string& content) {
    Write("work/KORVELIN.ALL", content);
    ASSERT_TRUE(OpenCombinedFile(reader, "c:\\work\\KORVELIN.ALL"));
    // Opening just notes that a head is due. The form counts as legacy until the first section
    // head is read and the form line is found.
    EXPECT_EQ(reader.open, 1);
    EXPECT_EQ(reader.legacy, 1);
    EXPECT_EQ(reader.sectionPending, 1);
  }

  std::string NextLine() {
    char line[kRecordLineCapacity];
    // A line comes back with \n in place of \r\n, so "<end>", which has no line end, cannot be
    // mistaken for a line of these files.
    return reader.file.ReadLine(line, sizeof line) ? line : "<end>";
  }

  CombinedFileReader reader;
};

TEST_F(CombinedFileTest, WalksTheSectionsOfTheCurrentForm) {
  Open("korvelin1.5\r\n\t2\tc:\\a\\\r\nrecord 1\r\nrecord 2\r\n\t0\tc:\\b\\\r\n\t1\tc:\\c d\\\r\nrecord 3\r\n");
  ReadSectionHead(reader);
  EXPECT_EQ(reader.legacy, 0);
  EXPECT_EQ(reader.sectionPending, 0);
  EXPECT_STREQ(reader.sectionPath, "c:\\a\\");
  EXPECT_EQ(reader.sectionCount, 2u);
  // Steps over the two record lines; without it the next head would be sought at "record 1".
  SkipSection(reader);
  ReadSectionHead(reader);
  EXPECT_STREQ(reader.sectionPath, "c:\\b\\");
  EXPECT_EQ(reader.sectionCount, 0u);
  SkipSection(reader);
  ReadSectionHead(reader);
  EXPECT_STREQ(reader.sectionPath, "c:\\c d\\");
  // Taking up a section returns its count and leaves the file at its first record. The path before
  // it runs to the line end, so it may hold a space.
  EXPECT_EQ(TakeUpSection(reader), 1u);
  EXPECT_EQ(NextLine(), "record 3\n");
  ReadSectionHead(reader);
  EXPECT_EQ(reader.open, 0);
}

TEST_F(CombinedFileTest, AFileWithoutTheHeadIsReadInTheOlderForm) {
  // In the older form the path comes first and the count on the next line. The first line is then
  // already a path, and must not be lost in the test for the form line.
  Open("c:\\a\\\r\n2\r\nold 1\r\nold 2\r\nc:\\b\\\r\n 1\r\nold 3\r\n");
  ReadSectionHead(reader);
  EXPECT_EQ(reader.legacy, 1);
  EXPECT_EQ(reader.sectionPending, 0);
  EXPECT_STREQ(reader.sectionPath, "c:\\a\\");
  SkipSection(reader);
  ReadSectionHead(reader);
  EXPECT_STREQ(reader.sectionPath, "c:\\b\\");
  EXPECT_EQ(TakeUpSection(reader), 1u);
  EXPECT_EQ(NextLine(), "old 3\n");
  ReadSectionHead(reader);
  EXPECT_EQ(reader.open, 0);
}

TEST_F(CombinedFileTest, SectionHeadsMayFollowBlankLinesAndEndWithoutLineEnd) {
  Open("korvelin1.5\r\n\r\n  \t5\tc:\\last\\");
  ReadSectionHead(reader);
  EXPECT_EQ(reader.open, 1);
  EXPECT_EQ(reader.sectionCount, 5u);
  EXPECT_STREQ(reader.sectionPath, "c:\\last\\");
  // A count larger than the lines left stops at the end of the file.
  SkipSection(reader);
  ReadSectionHead(reader);
  EXPECT_EQ(reader.open, 0);
}

TEST_F(CombinedFileTest, AHeadWithoutItsTabClosesTheFile) {
  // Three faulty heads: a space where the tab after the count belongs, no count at all, and a tab
  // with no path behind it.
  for (const char* content : {"korvelin1.5\r\n\t3 c:\\a\\\r\n", "korvelin1.5\r\nc:\\a\\\r\n", "korvelin1.5\r\n\t3\t"}) {
    CombinedFileReader fresh;
    Write("work/KORVELIN.ALL", content);
    ASSERT_TRUE(OpenCombinedFile(fresh, "c:\\work\\KORVELIN.ALL"));
    ReadSectionHead(fresh);
    EXPECT_EQ(fresh.open, 0) << content;
    EXPECT_FALSE(fresh.file.IsOpen()) << content;
  }
}

TEST_F(CombinedFileTest, AnOverlongSectionPathIsCutAndGoesOnAsTheNextLine) {
  const std::string path = "c:\\" + std::string(300, 'p') + "\\";
  Open("korvelin1.5\r\n\t1\t" + path + "\r\nrecord\r\n");
  ReadSectionHead(reader);
  // The path has 3 + 300 + 1 = 304 characters: 259 are kept, and the other 45 come back as the
  // next line, ahead of the record.
  EXPECT_EQ(std::string(reader.sectionPath), path.substr(0, 259));
  EXPECT_EQ(NextLine(), path.substr(259) + "\n");
}

TEST_F(CombinedFileTest, AMissingFileIsNotOpen) {
  EXPECT_FALSE(OpenCombinedFile(reader, "c:\\work\\KORVELIN.ALL"));
  EXPECT_EQ(reader.open, 0);
  // The absence shows in the return value alone; nothing is reported.
  EXPECT_TRUE(AllEntries().empty());
}

TEST_F(CombinedFileTest, TheTemporaryBecomesTheCombinedFile) {
  Write("work/KORVELIN.ALL", "old");
  ReplacementFile temporary;
  ASSERT_TRUE(BeginCombinedTemporary(temporary, "c:\\work\\", "KORVELIN.ALL"));
  EXPECT_TRUE(Exists("work/KORVELIN.TMP"));
  // The form line is already in the temporary: the test writes just heads and records, yet the
  // committed file starts with korvelin1.5.
  WriteSectionHead(temporary.File(), 1, "c:\\a\\");
  temporary.File().Write("record\n");
  WriteSectionHead(temporary.File(), 0, "c:\\b\\");
  EXPECT_EQ(Read("work/KORVELIN.ALL"), "old");
  ASSERT_TRUE(temporary.Commit());
  EXPECT_EQ(Read("work/KORVELIN.ALL"), "korvelin1.5\r\n\t1\tc:\\a\\\r\nrecord\r\n\t0\tc:\\b\\\r\n");
  EXPECT_FALSE(Exists("work/KORVELIN.TMP"));
}

}  // namespace
