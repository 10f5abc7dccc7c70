/*
 * Checks the five statistics lines shown in the dialog at the end of a run and the block appended
 * to the log when that setting is on. Both clocks are replaced by functions that read globals, so
 * a test fixes the elapsed time through fixedTick and the header's date through localTimes before
 * calling ShowRunStatistics. The fixture's counters feed both outputs, and kLines holds the
 * expected text for one elapsed time. The remaining tests make the log fail at opening, writing or
 * closing, and expect one message while the dialog still shows the lines.
 */
#include "report/RunStatistics.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/RunCounters.h"
#include "platform/files/InstalledDrives.h"
#include "platform/files/FailureInjection.h"
#include "platform/files/PathMapping.h"
#include "platform/system/SystemTime.h"
#include "platform/system/TestHooks.h"
#include "resources/ControlIds.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/MainDialogFixture.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

using Texts = std::vector<std::string>;

// The clocks the statistics read, fixed by each test.
uint32_t fixedTick = 0;
// The clock source is installed as a plain function pointer and can carry no state of its own,
// hence the global behind it.
uint32_t FixedTick() { return fixedTick; }

// Successive readings of the local clock. The list must not be empty, since the last element is
// repeated once the readings run out.
std::vector<LocalDateTime> localTimes;
// Goes on counting past the end of the list, so a test can check exactly how often the clock was
// read.
size_t localTimeReads = 0;
LocalDateTime NextLocalTime() {
  LocalDateTime now = localTimes[localTimeReads < localTimes.size() ? localTimeReads
                                                                     : localTimes.size() - 1];
  ++localTimeReads;
  return now;
}

// A grouping of 0 writes digits without separators, while 3 gives groups such as 1,234. Both
// separators are strings and may be longer than one character.
LocaleNumberFormat Format(unsigned grouping, const char* decimalSep, const char* thousandSep) {
  LocaleNumberFormat format;
  format.Grouping = grouping;
  std::snprintf(format.decimalSep, sizeof format.decimalSep, "%s", decimalSep);
  std::snprintf(format.thousandSep, sizeof format.thousandSep, "%s", thousandSep);
  return format;
}

// Gives the lines the CR LF ends they have in the log, the last line included.
std::string OnDisk(const std::vector<std::string>& lines) {
  std::string disk;
  for (const std::string& line : lines) disk += line + "\r\n";
  return disk;
}

// The main dialog over drive c: (a temporary directory) that is also the working directory.
class RunStatisticsTest : public ::testing::Test {
 protected:
  // Drive c: is the temporary directory itself, so the log appears directly under root. The clocks
  // are reset as well, because their globals outlive a single test.
  RunStatisticsTest() {
    InstallDriveTable(DriveTable::FromMounts({MountEntry{root.Path().string(), "ext4", "", false}},
                                             root.Path().string()));
    ClearPathMappingCache();
    std::snprintf(dialog.processValues.WorkDirectory, sizeof dialog.processValues.WorkDirectory,
                  "c:\\");
    SetTickCountSource(&FixedTick);
    SetLocalTimeSource(&NextLocalTime);
    localTimes = {{2024, 3, 9, 14, 5, 7}};
    localTimeReads = 0;
    // The values agree with each other: 1234 correct, 60 added, 5 changed and 1 bad make the 1300
    // current files.
    counters.correct = 1234;
    counters.current = 1300;
    counters.added = 60;
    counters.deleted = 2;
    counters.changed = 5;
    counters.bad = 1;
    counters.pathsChecked = 17;
    counters.bytesChecked = 56789012;
    counters.startTick = 1000;
  }
  // The clock sources are cleared so that later tests in the same process are not left with these
  // fixed clocks.
  ~RunStatisticsTest() override {
    SetTickCountSource(nullptr);
    SetLocalTimeSource(nullptr);
    ClearPathMappingCache();
  }

  // Reads the controls in the order of kStatisticsIds, which must be the order of the lines in
  // kLines.
  Texts Shown() {
    Texts shown;
    for (int id : kStatisticsIds) shown.push_back(dialog.Dialog().ItemText(id));
    return shown;
  }

  TemporaryDirectory root;
  MainDialogFixture dialog;
  RunCounters counters;
  LocaleNumberFormat classic = Format(3, ".", ",");
};

// The five lines for the counters of the fixture after 3725.5 seconds, groups of three.
const Texts kLines = {
    "Number of files compared correctly:1,234   Total number of current files:1,300",
    "Number of New files added:60    Number of Old files deleted:2",
    "Number of Changed files updated:5    Number of bad files:1",
    "Time elapsed:1 hrs 2 mins 5.50 secs.  Number of bytes checked:56,789,012",
    "Paths checked:17   Number of bytes per second:15,243",
};

TEST_F(RunStatisticsTest, ShowsTheFiveLinesWithTheirBlanksAndGroups) {
  // Ticks are milliseconds and startTick is 1000, so 3725500 ms have passed: 1 hour, 2 minutes and
  // 5.50 seconds. 56789012 bytes over 3725.5 seconds give the rate of 15,243.
  fixedTick = 1000 + 3725500;
  ShowRunStatistics(dialog, counters, classic);
  EXPECT_EQ(Shown(), kLines);
  EXPECT_TRUE(dialog.MessageBoxes().empty());
  EXPECT_TRUE(std::filesystem::is_empty(root.Path())) << "no log file without the setting";
}

TEST_F(RunStatisticsTest, LinesFollowTheLocaleRecord) {
  struct Case {
    LocaleNumberFormat format;
    uint32_t elapsed;
    Texts lines;
  } cases[] = {
      {Format(0, ",", "."), 5435,
       {"Number of files compared correctly:1234   Total number of current files:1300",
        "Number of New files added:60    Number of Old files deleted:2",
        "Number of Changed files updated:5    Number of bad files:1",
        "Time elapsed:0 hrs 0 mins 5,44 secs.  Number of bytes checked:56789012",
        "Paths checked:17   Number of bytes per second:10448760"}},
      {Format(3, " dec ", "<sep>"), 60000,
       {"Number of files compared correctly:1<sep>234   Total number of current files:1<sep>300",
        "Number of New files added:60    Number of Old files deleted:2",
        "Number of Changed files updated:5    Number of bad files:1",
        "Time elapsed:0 hrs 1 mins 0 dec 00 secs.  Number of bytes checked:56<sep>789<sep>012",
        "Paths checked:17   Number of bytes per second:946<sep>484"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.elapsed);
    fixedTick = counters.startTick + test.elapsed;
    ShowRunStatistics(dialog, counters, test.format);
    EXPECT_EQ(Shown(), test.lines);
  }
}

TEST_F(RunStatisticsTest, ARunShorterThanATickShowsNoRate) {
  RunCounters empty;
  // Start and end are the same tick, so the elapsed time is 0 and a rate would mean dividing by
  // zero. The last line then ends after the path count.
  empty.startTick = fixedTick = 77;
  ShowRunStatistics(dialog, empty, Format(3, ",", "."));
  EXPECT_EQ(Shown(), (Texts{
                         "Number of files compared correctly:0   Total number of current files:0",
                         "Number of New files added:0    Number of Old files deleted:0",
                         "Number of Changed files updated:0    Number of bad files:0",
                         "Time elapsed:0 hrs 0 mins 0,00 secs.  Number of bytes checked:0",
                         "Paths checked:0",
                     }));
}

TEST_F(RunStatisticsTest, BytesBeyondFourGibibytesAreShownWhole) {
  // Six files of 8 GiB in two seconds.
  counters.bytesChecked = static_cast<long double>(uint64_t{6} << 33);
  fixedTick = counters.startTick + 2000;
  ShowRunStatistics(dialog, counters, classic);
  EXPECT_EQ(dialog.Dialog().ItemText(kIdStatistics4),
            "Time elapsed:0 hrs 0 mins 2.00 secs.  Number of bytes checked:51,539,607,552");
  EXPECT_EQ(dialog.Dialog().ItemText(kIdStatistics5),
            "Paths checked:17   Number of bytes per second:25,769,803,776");
}

TEST_F(RunStatisticsTest, TheElapsedTimeSurvivesTheTickCountWrapping) {
  counters.startTick = 0xFFFFFF00u;
  // Unsigned 32-bit subtraction carries across the wrap: 0x100 - 0xFFFFFF00 is 0x200. The seconds
  // show 0.51, but the rate is computed from 0.512, which gives 110,916,039.
  fixedTick = 0x100;  // 512 ms later
  ShowRunStatistics(dialog, counters, classic);
  EXPECT_EQ(dialog.Dialog().ItemText(kIdStatistics4),
            "Time elapsed:0 hrs 0 mins 0.51 secs.  Number of bytes checked:56,789,012");
  EXPECT_EQ(dialog.Dialog().ItemText(kIdStatistics5),
            "Paths checked:17   Number of bytes per second:110,916,039");
}

TEST_F(RunStatisticsTest, EachRunAppendsOneBlockToTheLog) {
  dialog.processValues.settings.logfile = 1;
  fixedTick = 1000 + 3725500;
  ShowRunStatistics(dialog, counters, classic);
  // A different date for the second run tells the two blocks apart and puts two-digit and
  // zero-padded fields in the headers.
  localTimes = {{2024, 12, 31, 9, 0, 59}};
  localTimeReads = 0;
  ShowRunStatistics(dialog, counters, classic);

  Texts expected = {"Korvelin Run Finished: 2024.03.09 14:05:07"};
  expected.insert(expected.end(), kLines.begin(), kLines.end());
  expected.push_back("=======================================");
  expected.push_back("Korvelin Run Finished: 2024.12.31 09:00:59");
  expected.insert(expected.end(), kLines.begin(), kLines.end());
  expected.push_back("=======================================");
  EXPECT_EQ(root.ReadFile("KORVELIN.log"), OnDisk(expected));
  // A successful log leaves the setting on, unlike the failure tests below, where it drops to 0.
  EXPECT_EQ(dialog.processValues.settings.logfile, 1);
  EXPECT_TRUE(dialog.MessageBoxes().empty());
}

TEST_F(RunStatisticsTest, AHeaderReadAtMidnightShowsTheNewDay) {
  dialog.processValues.settings.logfile = 1;
  std::snprintf(dialog.processValues.ProfileName, sizeof dialog.processValues.ProfileName,
                "Daily");
  // The date is read just before midnight, the time just after it.
  localTimes = {{2023, 12, 31, 23, 59, 59}, {2024, 1, 1, 0, 0, 0}, {2024, 1, 1, 0, 0, 0},
                {2024, 1, 1, 0, 0, 1}};
  ShowRunStatistics(dialog, counters, classic);
  std::string log = root.ReadFile("Daily.log");
  // Cuts the log at the first CR, which leaves the header line alone.
  EXPECT_EQ(log.substr(0, log.find('\r')), "Korvelin Run Finished: 2024.01.01 00:00:01");
  EXPECT_EQ(localTimeReads, 4u);
}

TEST_F(RunStatisticsTest, ALogThatCannotBeOpenedIsReportedAndTheLinesAreStillShown) {
  dialog.processValues.settings.logfile = 1;
  // A directory with the log's name makes opening the log fail, whatever the permissions are.
  std::filesystem::create_directory(root.Path() / "KORVELIN.log");
  fixedTick = 1000 + 3725500;
  ShowRunStatistics(dialog, counters, classic);
  ASSERT_EQ(dialog.MessageBoxes().size(), 1u);
  EXPECT_EQ(dialog.MessageBoxes()[0].text, "Can't write to KORVELIN.log");
  EXPECT_EQ(dialog.MessageBoxes()[0].title, "Korvelin Report Output");
  // The setting is switched off after the failure, so another call would not try the log again
  // unless it is turned back on.
  EXPECT_EQ(dialog.processValues.settings.logfile, 0);
  EXPECT_EQ(Shown(), kLines);
}

TEST_F(RunStatisticsTest, AFailingWriteIsReportedOnceAndEndsTheLogging) {
  if (!kTestHooksBuilt) GTEST_SKIP() << "this build has no test hooks: no write can be made to fail on purpose";
  dialog.processValues.settings.logfile = 1;
  // Only the first write fails. Exactly one box may appear, although the rest of the block was
  // still to come.
  setenv("KORVELIN_FAIL_IO", "write:1:ENOSPC", 1);
  ReloadFailureInjection();
  fixedTick = 1000 + 3725500;
  ShowRunStatistics(dialog, counters, classic);
  unsetenv("KORVELIN_FAIL_IO");
  ReloadFailureInjection();
  ASSERT_EQ(dialog.MessageBoxes().size(), 1u);
  EXPECT_EQ(dialog.MessageBoxes()[0].text, "Error writing to KORVELIN.log");
  EXPECT_EQ(dialog.MessageBoxes()[0].title, "Korvelin Report Output");
  EXPECT_EQ(dialog.processValues.settings.logfile, 0);
  EXPECT_EQ(Shown(), kLines);
}

TEST_F(RunStatisticsTest, ALogThatIsALinkOrAPipeIsNotWrittenThrough) {
  size_t shown = 0;
  for (const bool link : {true, false}) {
    SCOPED_TRACE(link ? "link" : "pipe");
    const std::filesystem::path log = root.Path() / "KORVELIN.log";
    // Clears the link of the first round so that the pipe can take its name. It removes the link
    // itself and not its target, and on the first pass there is nothing to remove.
    std::filesystem::remove(log);
    if (link) {
      // If the link were followed, the full device would lead to "Error writing to"; the message
      // expected below is the one for a log that was not opened.
      std::filesystem::create_symlink("/dev/full", log);
    } else {
      // With no reader on the pipe, an ordinary open for writing would wait forever.
      ASSERT_EQ(mkfifo(log.c_str(), 0600), 0);
    }
    // Needed in each round, because the refused log of the first one has set it back to 0.
    dialog.processValues.settings.logfile = 1;
    fixedTick = 1000 + 3725500;
    ShowRunStatistics(dialog, counters, classic);
    // The boxes of both rounds pile up in the same dialog, so one is expected after the link and
    // two after the pipe.
    ASSERT_EQ(dialog.MessageBoxes().size(), ++shown);
    EXPECT_EQ(dialog.MessageBoxes().back().text, "Can't write to KORVELIN.log");
    EXPECT_EQ(dialog.processValues.settings.logfile, 0);
    EXPECT_TRUE(link ? std::filesystem::is_symlink(log) : std::filesystem::is_fifo(log));
  }
}

TEST_F(RunStatisticsTest, AWriteFailureToldOnlyAtClosingIsReported) {
  if (!kTestHooksBuilt) GTEST_SKIP() << "this build has no test hooks";
  dialog.processValues.settings.logfile = 1;
  fixedTick = 1000 + 3725500;
  // The file layer's seam makes the first close of a written file fail, as a network file
  // system may report a lost write.
  setenv("KORVELIN_FAIL_IO", "close:1:EIO", 1);
  ReloadFailureInjection();
  ShowRunStatistics(dialog, counters, classic);
  unsetenv("KORVELIN_FAIL_IO");
  ReloadFailureInjection();
  ASSERT_EQ(dialog.MessageBoxes().size(), 1u);
  EXPECT_EQ(dialog.MessageBoxes()[0].text, "Error writing to KORVELIN.log");
  EXPECT_EQ(dialog.processValues.settings.logfile, 0);
  // The failure shows up only after the whole block was handed over, and the dialog's lines must
  // not suffer from it.
  EXPECT_EQ(Shown(), kLines);
}

TEST_F(RunStatisticsTest, ALogFullInTheMiddleOfTheBlockKeepsWhatWasWrittenBeforeIt) {
  dialog.processValues.settings.logfile = 1;
  // Content of an earlier run, 1002 bytes with its line end, which must survive the failed append.
  const std::string earlier = std::string(1000, 'x') + "\r\n";
  root.WriteFile("KORVELIN.log", earlier);
  fixedTick = 1000 + 3725500;
  // The file may grow to just past the header and the first line: the second line fails.
  const size_t header = std::string("Korvelin Run Finished: 2024.03.09 14:05:07\r\n").size();
  // 1002 bytes of earlier text, 44 of header and 80 of first line, plus 10 more, make 1136. The
  // second line can therefore begin but not finish.
  const rlim_t limit = earlier.size() + header + kLines[0].size() + 2 + 10;
  {
    // The limit is confined to this block, so that the checks after it run without it.
    const FileSizeLimit sizeLimit(limit);
    ASSERT_TRUE(sizeLimit.Active());
    ShowRunStatistics(dialog, counters, classic);
  }

  ASSERT_EQ(dialog.MessageBoxes().size(), 1u);
  EXPECT_EQ(dialog.MessageBoxes()[0].text, "Error writing to KORVELIN.log");
  EXPECT_EQ(Shown(), kLines);
  const std::string log = root.ReadFile("KORVELIN.log");
  // The 10 bytes of the second line that still fitted stay in the file; the log is not cut back to
  // the last whole line.
  EXPECT_EQ(log.size(), limit);
  EXPECT_EQ(log.substr(0, earlier.size() + header + kLines[0].size() + 2),
            earlier + OnDisk({"Korvelin Run Finished: 2024.03.09 14:05:07", kLines[0]}));
  // The closing separator is missing because nothing more of the block was written after the
  // failed line.
  EXPECT_EQ(log.find("===="), std::string::npos);
}

}  // namespace
