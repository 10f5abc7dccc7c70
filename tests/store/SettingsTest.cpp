/*
 * Checks how a profile's options are read from and written to its section of korvelin.ini in a
 * real work directory. Most tests write the file, load it into fresh process values and compare
 * the flags, or save and compare the file byte for byte, since text that is not an option must
 * survive. The yes/no flags go both ways, whereas readers and listingmemory are only read. Every
 * test begins with its own empty directory and process values.
 */
#include "store/Settings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/files/InstalledDrives.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/Unprivileged.h"

namespace {

// A working directory c:\work dir\ on a drive c: that is a fresh temporary directory.
class SettingsTest : public ::testing::Test {
 protected:
  // The directory name holds a blank, so every test also runs with a path that contains one. The
  // drive table has to be installed before anything is loaded or saved, because the work directory
  // is given as a path on c:.
  SettingsTest() {
    std::filesystem::create_directories(root.Path() / "work dir");
    InstallDriveTable(DriveTable::FromMounts({MountEntry{root.Path().string(), "ext4", "", false}},
                                             root.Path().string()));
    std::snprintf(process.WorkDirectory, sizeof process.WorkDirectory, "c:\\work dir\\");
  }

  void WriteIni(const std::string& content) { root.WriteFile("work dir/korvelin.ini", content); }
  std::string ReadIni() const { return root.ReadFile("work dir/korvelin.ini"); }

  void SetProfile(const char* name) {
    std::snprintf(process.ProfileName, sizeof process.ProfileName, "%s", name);
  }

  // Loads into new process values and takes over only the profile and the work directory. The
  // options left in process, often the ones just saved, cannot hide a value the load failed to
  // set.
  Settings Loaded() {
    ProcessValues fresh;
    std::snprintf(fresh.ProfileName, sizeof fresh.ProfileName, "%s", process.ProfileName);
    std::snprintf(fresh.WorkDirectory, sizeof fresh.WorkDirectory, "%s", process.WorkDirectory);
    LoadSettings(fresh);
    return fresh.settings;
  }

  TemporaryDirectory root;
  ProcessValues process;
};

// Compares just the flags listed in kSettingsKeys. The numbers readers and listingMemoryMiB are
// not among them and need checks of their own.
void ExpectSettings(const Settings& actual, const Settings& expected) {
  for (const SettingsKey& key : kSettingsKeys) {
    EXPECT_EQ(actual.*key.flag, expected.*key.flag) << key.name;
  }
}

TEST_F(SettingsTest, WithoutAFileEveryOptionIsOff) {
  // Everything starts as on, so the load must actively clear the flags. Loading must not create
  // the file either.
  process.settings = Settings{1, 1, 1, 1, 1};
  LoadSettings(process);
  ExpectSettings(process.settings, Settings{});
  EXPECT_FALSE(root.Exists("work dir/korvelin.ini"));
}

// A save writes all five keys, those that are off as N, and not only the one that was changed.
TEST_F(SettingsTest, FirstSaveCreatesTheSectionWithTheFiveKeysInOrder) {
  process.settings.timeignore = 1;
  EXPECT_TRUE(SaveSettings(process));
  EXPECT_EQ(ReadIni(),
            "[KORVELIN]\r\ncrc32=N\r\ntextout=N\r\ntimeignore=Y\r\nbadignore=N\r\nlogfile=N\r\n");
}

struct ValueCase {
  const char* value;
  int set;
};

class SettingsValueTest : public SettingsTest, public ::testing::WithParamInterface<ValueCase> {};

// Tries each value with each key in turn. The other four keys are absent from the file and must
// come out as off, so a value credited to the wrong flag is noticed.
TEST_P(SettingsValueTest, OnlyAnUpperCaseYAtTheStartSetsTheFlag) {
  for (const SettingsKey& key : kSettingsKeys) {
    WriteIni(std::string("[KORVELIN]\r\n") + key.name + "=" + GetParam().value + "\r\n");
    Settings expected;
    expected.*key.flag = GetParam().set;
    ExpectSettings(Loaded(), expected);
  }
}

// Blanks around the value are ignored, so " Y " is on. Only the first character after them counts:
// Yes is on, while yes and xY are off.
INSTANTIATE_TEST_SUITE_P(Values, SettingsValueTest,
                         ::testing::Values(ValueCase{"Y", 1}, ValueCase{"Yes", 1},
                                           ValueCase{"YES", 1}, ValueCase{" Y ", 1},
                                           ValueCase{"Yxxxxxxxxxxxxxxxxxxxxxxxxxx", 1},
                                           ValueCase{"N", 0}, ValueCase{"y", 0},
                                           ValueCase{"yes", 0}, ValueCase{"1", 0},
                                           ValueCase{"true", 0}, ValueCase{"", 0},
                                           ValueCase{"xY", 0}));

TEST_F(SettingsTest, EachFlagRoundTripsOnItsOwn) {
  for (const SettingsKey& key : kSettingsKeys) {
    process.settings = Settings{};
    process.settings.*key.flag = 1;
    ASSERT_TRUE(SaveSettings(process));
    ExpectSettings(Loaded(), process.settings);
    // The line break before the name ties the match to a whole line, so a longer key with the same
    // ending cannot satisfy it.
    EXPECT_NE(ReadIni().find(std::string("\r\n") + key.name + "=Y\r\n"), std::string::npos)
        << key.name;
  }
}

// Keys already in the section are rewritten where they stand, and missing ones go in after its
// last key. Here crc32 and logfile keep their places around colour, and textout, timeignore and
// badignore follow logfile, ahead of the trailing comment. The crc32 in [Other], the blank after
// "this" and the missing final line break must stay.
TEST_F(SettingsTest, WritingKeepsEveryOtherSectionKeyAndLineByteForByte) {
  WriteIni(
      "; Korvelin settings\r\n"
      "[Other]\r\n"
      "crc32=Y\r\n"
      "keep = this \r\n"
      "\r\n"
      "[korvelin]\r\n"
      "CRC32 = yes\r\n"
      "colour=blue\r\n"
      "logfile=Yes please\r\n"
      "; trailing comment\r\n"
      "[Third]\r\n"
      "x=1");
  // A lower-case yes is off, a Yes with an upper-case Y is on.
  ExpectSettings(Loaded(), Settings{0, 0, 0, 0, 1});

  process.settings = Settings{1, 0, 1, 0, 1};
  EXPECT_TRUE(SaveSettings(process));
  EXPECT_EQ(ReadIni(),
            "; Korvelin settings\r\n"
            "[Other]\r\n"
            "crc32=Y\r\n"
            "keep = this \r\n"
            "\r\n"
            "[korvelin]\r\n"
            "crc32=Y\r\n"
            "colour=blue\r\n"
            "logfile=Y\r\n"
            "textout=N\r\n"
            "timeignore=Y\r\n"
            "badignore=N\r\n"
            "; trailing comment\r\n"
            "[Third]\r\n"
            "x=1");
  ExpectSettings(Loaded(), process.settings);
}

TEST_F(SettingsTest, ProfilesKeepIndependentOptions) {
  SetProfile("daily");
  process.settings = Settings{1, 0, 0, 0, 0};
  ASSERT_TRUE(SaveSettings(process));
  SetProfile("weekly");
  process.settings = Settings{0, 0, 0, 0, 1};
  ASSERT_TRUE(SaveSettings(process));

  SetProfile("DAILY");  // section names match without regard to case
  ExpectSettings(Loaded(), Settings{1, 0, 0, 0, 0});
  SetProfile("weekly");
  ExpectSettings(Loaded(), Settings{0, 0, 0, 0, 1});
  // No section has this name, so all options are off, although the file exists and other profiles
  // have options in it.
  SetProfile("KORVELIN");
  ExpectSettings(Loaded(), Settings{});
}

TEST_F(SettingsTest, FileNameIsFoundWithoutRegardToCase) {
  root.WriteFile("work dir/Korvelin.INI", "[KORVELIN]\r\ncrc32=Y\r\n");
  ExpectSettings(Loaded(), Settings{1, 0, 0, 0, 0});
  // The save must go to the file found under its other spelling and create no second one.
  process.settings = Settings{0, 1, 0, 0, 0};
  ASSERT_TRUE(SaveSettings(process));
  EXPECT_FALSE(root.Exists("work dir/korvelin.ini"));
  EXPECT_EQ(root.ReadFile("work dir/Korvelin.INI"),
            "[KORVELIN]\r\ncrc32=N\r\ntextout=Y\r\ntimeignore=N\r\nbadignore=N\r\nlogfile=N\r\n");
}

TEST_F(SettingsTest, FileThatCannotBeWrittenIsAnsweredFalseAndLoadsAsDefaults) {
  // A directory of that name blocks the file for root as well, which a read-only mode would not
  // do.
  std::filesystem::create_directories(root.Path() / "work dir/korvelin.ini");
  process.settings = Settings{1, 1, 1, 1, 1};
  EXPECT_FALSE(SaveSettings(process));
  ExpectSettings(Loaded(), Settings{});
}

// An editor's byte order mark before the first section does not hide it, and stays in front.
TEST_F(SettingsTest, AByteOrderMarkIsIgnoredAndKept) {
  WriteIni("\xEF\xBB\xBF[KORVELIN]\r\ncrc32=Y\r\nlogfile=Yes\r\n");
  ExpectSettings(Loaded(), Settings{1, 0, 0, 0, 1});
  // The mark must not make the section look missing, or the save would add a second [KORVELIN]
  // instead of changing this one.
  process.settings = Settings{0, 1, 0, 0, 1};
  ASSERT_TRUE(SaveSettings(process));
  EXPECT_EQ(ReadIni(),
            "\xEF\xBB\xBF[KORVELIN]\r\ncrc32=N\r\nlogfile=Y\r\ntextout=Y\r\ntimeignore=N\r\nbadignore=N\r\n");
}

// A settings file the user may not write stays as it is, without a word (the run goes on with
// the options in memory), although the directory would let a replacement through; root writes
// it as a plain open would let it, and it keeps its mode.
TEST_F(SettingsTest, ASettingsFileTheUserMayNotWriteIsLeftAsItIs) {
  const std::string original = "[KORVELIN]\r\ncrc32=Y\r\n";
  WriteIni(original);
  const std::filesystem::path ini = root.Path() / "work dir/korvelin.ini";
  // Both directories are opened to everyone, so the other user can reach the file and could create
  // or replace files beside it. Only the file's own mode, 0444, stands in the way.
  ASSERT_EQ(0, chmod(root.Path().c_str(), 0777));
  ASSERT_EQ(0, chmod((root.Path() / "work dir").c_str(), 0777));
  ASSERT_EQ(0, chmod(ini.c_str(), 0444));
  process.settings = Settings{0, 1, 0, 0, 0};
  {
    Unprivileged asNobody;
    // Skips when the identity could not be taken on, since the save might then succeed with the
    // rights of the user running the tests.
    if (!asNobody.Holds()) GTEST_SKIP() << "cannot act as a user the file's permissions hold for";
    EXPECT_FALSE(SaveSettings(process));
    ExpectSettings(Loaded(), Settings{1, 0, 0, 0, 0});
  }
  EXPECT_EQ(ReadIni(), original);
  EXPECT_FALSE(root.Exists("work dir/korvelin.ini.tmp"));
  // The guard has ended and the first identity is back. Only root can write a file of mode 0444,
  // so the rest is left out for others.
  if (geteuid() == 0) {
    EXPECT_TRUE(SaveSettings(process));
    ExpectSettings(Loaded(), process.settings);
    struct stat status {};
    ASSERT_EQ(0, stat(ini.c_str(), &status));
    // The mask drops the file type bits, leaving the permissions to compare.
    EXPECT_EQ(status.st_mode & 07777, 0444u);
  }
}

}  // namespace

namespace {

// Numbers above 64 become 64, even one too large for 32 bits, as 100000000000 is. Zero, an empty
// value, a negative number or text such as 4x gives 0, the same as a missing key.
TEST_F(SettingsTest, TheReadersKeyIsReadAndNeverWritten) {
  struct Case {
    const char* value;
    unsigned readers;
  };
  const Case cases[] = {{"1", 1}, {"2", 2}, {" 64 ", 64}, {"65", 64}, {"100000000000", 64},
                        {"0", 0}, {"", 0},  {"-3", 0},    {"4x", 0},  {"auto", 0}};
  for (const Case& c : cases) {
    const std::string text = std::string("[KORVELIN]\r\ncrc32=Y\r\nreaders=") + c.value + "\r\n";
    WriteIni(text);
    EXPECT_EQ(Loaded().readers, c.readers) << c.value;
  }
  // Two sections hold the key with different values, so the number must come from the current
  // profile's section.
  WriteIni("[KORVELIN]\r\nreaders=8\r\n[OTHER]\r\nreaders=2\r\n");
  EXPECT_EQ(Loaded().readers, 8u);
  SetProfile("OTHER");
  EXPECT_EQ(Loaded().readers, 2u);
  SetProfile("KORVELIN");

  // Saving writes the five flags and leaves the key as the user wrote it.
  process.settings = Loaded();
  EXPECT_TRUE(SaveSettings(process));
  EXPECT_EQ(ReadIni(),
            "[KORVELIN]\r\nreaders=8\r\ncrc32=N\r\ntextout=N\r\ntimeignore=N\r\nbadignore=N\r\nlogfile=N\r\n"
            "[OTHER]\r\nreaders=2\r\n");
  WriteIni("[KORVELIN]\r\ncrc32=Y\r\n");
  EXPECT_EQ(Loaded().readers, 0u);
}

// The bounds are 16 and 65536. A proper number is moved to the nearer one, so 0 becomes 16 here,
// while an empty, negative or otherwise unusable value such as 1G gives 0.
TEST_F(SettingsTest, TheListingMemoryKeyIsReadWithinItsBoundsAndNeverWritten) {
  struct Case {
    const char* value;
    unsigned mib;
  };
  // 0: the default budget. A value outside the bounds is taken as the nearest bound (a value of
  // 15 digits in a cut buffer of 14 stays a number).
  const Case cases[] = {{"256", 256}, {" 1024 ", 1024}, {"16", 16},     {"1", 16},   {"0", 16},
                        {"99999999999999", 65536}, {"", 0}, {"-5", 0}, {"1G", 0}, {"big", 0}};
  for (const Case& c : cases) {
    WriteIni(std::string("[KORVELIN]\r\nlistingmemory=") + c.value + "\r\n");
    EXPECT_EQ(Loaded().listingMemoryMiB, c.mib) << c.value;
  }
  WriteIni("[KORVELIN]\r\nlistingmemory=64\r\n");
  // The loaded value 64 is in the settings being saved, yet its line must stay single and in
  // place, with the flags added after it.
  process.settings = Loaded();
  EXPECT_TRUE(SaveSettings(process));
  EXPECT_EQ(ReadIni(),
            "[KORVELIN]\r\nlistingmemory=64\r\ncrc32=N\r\ntextout=N\r\ntimeignore=N\r\nbadignore=N\r\nlogfile=N\r\n");
}

}  // namespace
