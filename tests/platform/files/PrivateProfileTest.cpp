/*
 * Checks reading and writing of INI files, made of [section] lines and key=value lines, through
 * drive paths. Get and Put in the fixture work on c:\korvelin.ini, and the tests compare returned
 * values as well as the exact bytes left on disk. A write changes or adds just the lines concerned
 * and puts a new file in the old one's place; hard links and inode numbers make that visible.
 * Other tests cover refused names and texts, the text kept between reads, file permissions, and
 * things other than regular files in the file's place.
 */
#include "platform/files/PrivateProfile.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/platform/files/TemporaryDrive.h"
#include "tests/support/Unprivileged.h"

namespace {

class PrivateProfileTest : public TemporaryDriveTest {
 protected:
  // The capacity counts the terminating zero, so the default of 15 leaves room for 14 characters;
  // it must not exceed the 256 bytes of result. The returned length must not count the zero.
  std::string Get(const char* section, const char* key, const char* defaultText = "N",
                  unsigned long capacity = 15) {
    char result[256];
    unsigned long length =
        GetPrivateProfileString(section, key, defaultText, result, capacity, "c:\\korvelin.ini");
    EXPECT_EQ(std::strlen(result), length);
    return result;
  }
  bool Put(const char* section, const char* key, const char* value) {
    return WritePrivateProfileString(section, key, value, "c:\\korvelin.ini");
  }
  ino_t Inode(const std::string& relative) {
    struct stat status {};
    return stat(Real(relative).c_str(), &status) == 0 ? status.st_ino : 0;
  }
};

// A null default reads as the empty string. The crc32 in [Other] must not answer for [KORVELIN],
// which lacks that key.
TEST_F(PrivateProfileTest, MissingFileSectionOrKeyGivesTheDefault) {
  EXPECT_EQ("N", Get("KORVELIN", "crc32"));
  EXPECT_EQ("", Get("KORVELIN", "crc32", nullptr));
  WriteBytes("korvelin.ini", "[Other]\r\ncrc32=Y\r\n[KORVELIN]\r\ntextout=Y\r\n");
  EXPECT_EQ("N", Get("KORVELIN", "crc32"));
  EXPECT_EQ("N", Get("Missing", "textout"));
  EXPECT_EQ("Y", Get("KORVELIN", "textout"));
}

// The first match wins twice over: crc32=second is ignored, and logfile is not found because the
// search ends with the first [KORVELIN] section. Blanks around names and values are dropped, while
// the one inside "Yes please" stays. The last line counts although no line break ends it.
TEST_F(PrivateProfileTest, ReadsNamesWithoutRegardToCaseAndIgnoresBlanksAndComments) {
  WriteBytes("KORVELIN.INI",
             "crc32=outside\r\n"
             "; [KORVELIN]\r\n"
             "  [ korvelin ]  \r\n"
             ";crc32=commented\r\n"
             "odd line without equals\r\n"
             "  CRC32  =  Yes please  \r\n"
             "crc32=second\r\n"
             "empty=\r\n"
             "tab\t=\tvalue\t\n"
             "[KORVELIN]\r\n"
             "logfile=from the second section\r\n"
             "[Next]\r\n"
             "badignore=Y");
  EXPECT_EQ("Yes please", Get("KORVELIN", "crc32", "N", 100));
  EXPECT_EQ("Yes please", Get("Korvelin", "Crc32", "N", 100));
  EXPECT_EQ("", Get("KORVELIN", "empty"));
  EXPECT_EQ("value", Get("KORVELIN", "tab"));
  EXPECT_EQ("N", Get("KORVELIN", "odd line without equals"));
  EXPECT_EQ("N", Get("KORVELIN", "logfile"));
  EXPECT_EQ("Y", Get("next", "BADIGNORE"));
}

// Capacity 2 holds one letter and the zero, capacity 1 the zero alone. With capacity 0 not even
// the zero fits, so the buffer must stay as it was. The default is cut in the same way: 5 leaves
// "defa".
TEST_F(PrivateProfileTest, ValueIsCutToTheCapacity) {
  WriteBytes("korvelin.ini", "[KORVELIN]\r\ncrc32=abcdefghijklmnopqrstuvwxyz\r\n");
  EXPECT_EQ("abcdefghijklmn", Get("KORVELIN", "crc32"));
  EXPECT_EQ("a", Get("KORVELIN", "crc32", "N", 2));
  EXPECT_EQ("", Get("KORVELIN", "crc32", "N", 1));
  char result[4] = "xyz";
  EXPECT_EQ(0u, GetPrivateProfileString("KORVELIN", "crc32", "N", result, 0, "c:\\korvelin.ini"));
  EXPECT_STREQ("xyz", result);
  EXPECT_EQ("defa", Get("KORVELIN", "missing", "default", 5));
}

// textout is written a second time and keeps its place between crc32 and timeignore. A new file
// gets CR LF line breaks.
TEST_F(PrivateProfileTest, WritingANewFileAddsTheSectionAndKeysInOrder) {
  const char* keys[] = {"crc32", "textout", "timeignore", "badignore", "logfile"};
  for (const char* key : keys) EXPECT_TRUE(Put("KORVELIN", key, "N"));
  EXPECT_TRUE(Put("KORVELIN", "textout", "Y"));
  EXPECT_EQ("[KORVELIN]\r\ncrc32=N\r\ntextout=Y\r\ntimeignore=N\r\nbadignore=N\r\nlogfile=N\r\n",
            ReadBytes("korvelin.ini"));
  EXPECT_EQ("Y", Get("korvelin", "TEXTOUT"));
  EXPECT_FALSE(std::filesystem::exists(Real("korvelin.ini.tmp")));
}

TEST_F(PrivateProfileTest, WritingKeepsEveryOtherByte) {
  const std::string original =
      "; settings of every profile\n"
      "[Other]\n"
      "crc32=Y\n"
      "\n"
      "[KORVELIN]\n"
      "  crc32 = N  \n"
      "odd line\n"
      "; note\n"
      "\n"
      "\n"
      "[Third]\n"
      "x = y";
  WriteBytes("korvelin.ini", original);
  // A second name for the old file shows whether it was replaced or rewritten in place.
  ASSERT_EQ(0, link(Real("korvelin.ini").c_str(), Real("old.ini").c_str()));
  EXPECT_TRUE(Put("korvelin", "CRC32", "Y"));
  EXPECT_TRUE(Put("KORVELIN", "logfile", "Y"));
  EXPECT_TRUE(Put("Third", "z", "1"));
  EXPECT_TRUE(Put("New", "a", "b"));
  // The whole crc32 line is replaced, so its blanks go and the caller's spelling CRC32 stays.
  // logfile lands behind that line and not behind "odd line", which has no equals sign and is no
  // key. "x = y" had no line break at its end and gets one before z=1 follows.
  EXPECT_EQ(
      "; settings of every profile\n"
      "[Other]\n"
      "crc32=Y\n"
      "\n"
      "[KORVELIN]\n"
      "CRC32=Y\n"
      "logfile=Y\n"
      "odd line\n"
      "; note\n"
      "\n"
      "\n"
      "[Third]\n"
      "x = y\n"
      "z=1\n"
      "[New]\n"
      "a=b\n",
      ReadBytes("korvelin.ini"));
  EXPECT_EQ(original, ReadBytes("old.ini"));
}

TEST_F(PrivateProfileTest, CrLfFilesStayCrLf) {
  WriteBytes("korvelin.ini", "[A]\r\nk=1\r\n\r\n[B]\r\nk=2\r\n");
  EXPECT_TRUE(Put("A", "new", "x"));
  EXPECT_TRUE(Put("B", "k", "3"));
  EXPECT_TRUE(Put("C", "k", "4"));
  EXPECT_EQ("[A]\r\nk=1\r\nnew=x\r\n\r\n[B]\r\nk=3\r\n[C]\r\nk=4\r\n", ReadBytes("korvelin.ini"));
}

// Without a key in the section the new one goes right behind its header. [End] had no line break,
// so one is put in before b=2, and the file still ends without one.
TEST_F(PrivateProfileTest, NewKeyGoesBehindTheLastKeyOrTheSectionLine) {
  WriteBytes("korvelin.ini", "[Empty]\r\n\r\n[End]");
  EXPECT_TRUE(Put("empty", "a", "1"));
  EXPECT_TRUE(Put("END", "b", "2"));
  EXPECT_EQ("[Empty]\r\na=1\r\n\r\n[End]\r\nb=2", ReadBytes("korvelin.ini"));
  EXPECT_EQ("1", Get("Empty", "a"));
  EXPECT_EQ("2", Get("End", "b"));
}

TEST_F(PrivateProfileTest, LoneCarriageReturnEndingTheFileStaysInItsValue) {
  // The last line "other=N" followed by a CR alone reads as the value N and CR.
  struct Case {
    const char* content;
    const char* otherSection;
    const char* expected;
  };
  // A line feed alone would join the lone CR to form an ordinary line break, and the value would
  // shrink from N and CR to N. The full CR LF is therefore added even in files that otherwise use
  // LF, as in the first and third case.
  const Case cases[] = {
      {"[KORVELIN]\nother=N\r", "KORVELIN", "[KORVELIN]\nother=N\r\r\ncrc32=Y"},
      {"[KORVELIN]\r\nother=N\r", "KORVELIN", "[KORVELIN]\r\nother=N\r\r\ncrc32=Y"},
      {"[Other]\nother=N\r", "Other", "[Other]\nother=N\r\r\n[KORVELIN]\ncrc32=Y\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    WriteBytes("korvelin.ini", c.content);
    ASSERT_EQ("N\r", Get(c.otherSection, "other"));
    EXPECT_TRUE(Put("KORVELIN", "crc32", "Y"));
    EXPECT_EQ(c.expected, ReadBytes("korvelin.ini"));
    EXPECT_EQ("N\r", Get(c.otherSection, "other"));
    EXPECT_EQ("Y", Get("KORVELIN", "crc32"));
  }
}

TEST_F(PrivateProfileTest, UnchangedValueLeavesTheFileAlone) {
  WriteBytes("korvelin.ini", "[KORVELIN]\r\ncrc32=Y\r\n");
  ino_t before = Inode("korvelin.ini");
  EXPECT_TRUE(Put("KORVELIN", "crc32", "Y"));
  EXPECT_EQ(before, Inode("korvelin.ini"));
}

TEST_F(PrivateProfileTest, ExistingFileIsFoundWithoutRegardToCase) {
  WriteBytes("Korvelin.INI", "[KORVELIN]\r\ncrc32=Y\r\n");
  EXPECT_EQ("Y", Get("KORVELIN", "crc32"));
  EXPECT_TRUE(Put("KORVELIN", "crc32", "N"));
  EXPECT_EQ("[KORVELIN]\r\ncrc32=N\r\n", ReadBytes("Korvelin.INI"));
  EXPECT_FALSE(std::filesystem::exists(Real("korvelin.ini")));
}

TEST_F(PrivateProfileTest, UnwritableFilesAndTextsAreRefused) {
  EXPECT_FALSE(WritePrivateProfileString("KORVELIN", "crc32", "Y", "c:\\nodir\\korvelin.ini"));
  MakeDirectory("adir");
  EXPECT_FALSE(WritePrivateProfileString("KORVELIN", "crc32", "Y", "c:\\adir"));
  EXPECT_FALSE(WritePrivateProfileString("KORVELIN", "crc32", "Y", "c:\\adir\\"));
  // Texts are refused that would read back as something else: ] would end the section name early,
  // = would end the key, a line break would start a new line, and a leading ; would make the line
  // a comment.
  EXPECT_FALSE(Put("KOR]VELIN", "crc32", "Y"));
  EXPECT_FALSE(Put("KORVELIN", "crc=32", "Y"));
  EXPECT_FALSE(Put("KORVELIN", "crc32", "Y\r\n[Injected]"));
  EXPECT_FALSE(Put("KORVELIN", "", "Y"));
  EXPECT_FALSE(Put("KORVELIN", ";crc32", "Y"));
  EXPECT_FALSE(Put(nullptr, "crc32", "Y"));
  EXPECT_FALSE(Put("KORVELIN", "crc32", nullptr));
  EXPECT_FALSE(std::filesystem::exists(Real("korvelin.ini")));
}

// Several keys in one replacement give the text that one write after the other would give; an
// entry that cannot be written is left out and answered false, the others are written.
TEST_F(PrivateProfileTest, SeveralKeysAreWrittenInOrderInOneReplacement) {
  WriteBytes("korvelin.ini", "[KORVELIN]\r\nb=old\r\n");
  ASSERT_EQ(0, link(Real("korvelin.ini").c_str(), Real("old.ini").c_str()));
  // Worked through in order: a=1 is added behind b=old, b becomes 2 in place, bad=key is skipped,
  // the second a turns 1 into 4 in place, and c is added last. The skipped entry alone makes the
  // answer false.
  const PrivateProfileEntry entries[] = {{"a", "1"}, {"b", "2"}, {"bad=key", "3"}, {"a", "4"}, {"c", "5"}};
  EXPECT_FALSE(WritePrivateProfileStrings("korvelin", entries, "c:\\korvelin.ini"));
  EXPECT_EQ("[KORVELIN]\r\nb=2\r\na=4\r\nc=5\r\n", ReadBytes("korvelin.ini"));
  EXPECT_EQ("[KORVELIN]\r\nb=old\r\n", ReadBytes("old.ini"));
  const PrivateProfileEntry good[] = {{"a", "4"}, {"d", "6"}};
  EXPECT_TRUE(WritePrivateProfileStrings("KORVELIN", good, "c:\\korvelin.ini"));
  EXPECT_EQ("[KORVELIN]\r\nb=2\r\na=4\r\nc=5\r\nd=6\r\n", ReadBytes("korvelin.ini"));
  // An empty list has nothing that could fail and answers true.
  EXPECT_TRUE(WritePrivateProfileStrings("KORVELIN", {}, "c:\\korvelin.ini"));
  const PrivateProfileEntry refused[] = {{"x", "1\n"}};
  EXPECT_FALSE(WritePrivateProfileStrings("New", refused, "c:\\new.ini"));
  EXPECT_FALSE(std::filesystem::exists(Real("new.ini")));
}

// The three bytes stand before the [ of the first line, so the header is recognised only if they
// are skipped; a write must keep them in front.
TEST_F(PrivateProfileTest, AByteOrderMarkIsIgnoredAndKept) {
  WriteBytes("korvelin.ini", "\xEF\xBB\xBF[KORVELIN]\r\ncrc32=Y\r\n");
  EXPECT_EQ("Y", Get("KORVELIN", "crc32"));
  EXPECT_TRUE(Put("KORVELIN", "logfile", "Y"));
  EXPECT_EQ("\xEF\xBB\xBF[KORVELIN]\r\ncrc32=Y\r\nlogfile=Y\r\n", ReadBytes("korvelin.ini"));
}

// The text is kept between reads; every way the file can change is seen by the next read.
TEST_F(PrivateProfileTest, EveryChangeOfTheFileIsReadAgain) {
  WriteBytes("korvelin.ini", "[KORVELIN]\r\ncrc32=Y\r\n");
  EXPECT_EQ("Y", Get("KORVELIN", "crc32"));
  // Rewritten in place with the same size at once.
  WriteBytes("korvelin.ini", "[KORVELIN]\r\ncrc32=N\r\n");
  EXPECT_EQ("N", Get("KORVELIN", "crc32"));
  // Replaced by another file of the same size and times.
  WriteBytes("other.ini", "[KORVELIN]\r\ncrc32=A\r\n");
  struct stat old {};
  ASSERT_EQ(0, stat(Real("korvelin.ini").c_str(), &old));
  // Size and write time will match those of the file read before; the inode number and the change
  // time still differ, as utimensat cannot set the latter.
  const timespec times[2] = {old.st_atim, old.st_mtim};
  ASSERT_EQ(0, utimensat(AT_FDCWD, Real("other.ini").c_str(), times, 0));
  ASSERT_EQ(0, std::rename(Real("other.ini").c_str(), Real("korvelin.ini").c_str()));
  EXPECT_EQ("A", Get("KORVELIN", "crc32"));
  // Its own writes, and a removal.
  EXPECT_TRUE(Put("KORVELIN", "crc32", "B"));
  EXPECT_EQ("B", Get("KORVELIN", "crc32"));
  ASSERT_EQ(0, unlink(Real("korvelin.ini").c_str()));
  EXPECT_EQ("N", Get("KORVELIN", "crc32"));
  // Another file of the drive is another file.
  WriteBytes("korvelin.ini", "[KORVELIN]\r\ncrc32=C\r\n");
  WriteBytes("second.ini", "[KORVELIN]\r\ncrc32=D\r\n");
  char result[16];
  GetPrivateProfileString("KORVELIN", "crc32", "N", result, sizeof result, "c:\\second.ini");
  EXPECT_STREQ("D", result);
  // Reading second.ini in between must not leave its text to answer for korvelin.ini.
  EXPECT_EQ("C", Get("KORVELIN", "crc32"));
}

// Before replacing the file the program opens it for writing: a user who may not write it
// leaves it as it is, although the directory would let the replacement through; root may write
// it, and the replacement keeps its mode.
TEST_F(PrivateProfileTest, AFileTheUserMayNotWriteIsLeftAsItIs) {
  // Anyone may now create and rename files in the directory, so a refused write is due to the mode
  // of the file itself.
  ASSERT_EQ(0, chmod(root_.c_str(), 0777));
  const std::string original = "[KORVELIN]\r\ncrc32=N\r\n";
  WriteBytes("korvelin.ini", original);
  ASSERT_EQ(0, chmod(Real("korvelin.ini").c_str(), 0444));
  {
    Unprivileged asNobody;
    if (!asNobody.Holds()) GTEST_SKIP() << "cannot act as a user the file's permissions hold for";
    EXPECT_EQ("N", Get("KORVELIN", "crc32"));
    EXPECT_FALSE(Put("KORVELIN", "crc32", "Y"));
    EXPECT_TRUE(Put("KORVELIN", "crc32", "N")) << "an unchanged value needs no write";
  }
  EXPECT_EQ(original, ReadBytes("korvelin.ini"));
  EXPECT_FALSE(std::filesystem::exists(Real("korvelin.ini.tmp")));
  // Root passes the write check in spite of mode 0444. The mask 07777 drops the file type, so just
  // the permission bits are compared.
  if (geteuid() == 0) {
    EXPECT_TRUE(Put("KORVELIN", "crc32", "Y"));
    EXPECT_EQ("[KORVELIN]\r\ncrc32=Y\r\n", ReadBytes("korvelin.ini"));
    struct stat status {};
    ASSERT_EQ(0, stat(Real("korvelin.ini").c_str(), &status));
    EXPECT_EQ(status.st_mode & 07777, 0444u);
  }
}

// A link, a FIFO or a directory in the file's place reads as no file, is never written through
// and never blocks.
TEST_F(PrivateProfileTest, WhatIsNotARegularFileIsNeitherReadNorWritten) {
  WriteBytes("target.ini", "[KORVELIN]\r\ncrc32=Y\r\n");
  const std::string target = ReadBytes("target.ini");
  const struct {
    const char* what;
    bool (*make)(const std::string& path, const std::string& target);
  } kinds[] = {
      {"link", [](const std::string& path, const std::string& to) { return symlink(to.c_str(), path.c_str()) == 0; }},
      {"FIFO", [](const std::string& path, const std::string&) { return mkfifo(path.c_str(), 0666) == 0; }},
      {"directory", [](const std::string& path, const std::string&) { return mkdir(path.c_str(), 0755) == 0; }},
  };
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.what);
    ASSERT_TRUE(kind.make(Real("korvelin.ini"), Real("target.ini")));
    // The link's target says Y, so N shows that the link was not followed.
    EXPECT_EQ("N", Get("KORVELIN", "crc32"));
    EXPECT_FALSE(Put("KORVELIN", "crc32", "N"));
    struct stat status {};
    // lstat examines the link itself, where stat would report the regular file it leads to.
    ASSERT_EQ(0, lstat(Real("korvelin.ini").c_str(), &status));
    EXPECT_FALSE(S_ISREG(status.st_mode));
    EXPECT_EQ(target, ReadBytes("target.ini"));
    EXPECT_FALSE(std::filesystem::exists(Real("korvelin.ini.tmp")));
    // The place must be free before the next kind is made there.
    std::filesystem::remove(Real("korvelin.ini"));
  }
}

}  // namespace
