#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/ExpectedRecords.h"
#include "tests/support/ProgramProcess.h"
#include "tests/support/SplitLines.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

using Texts = std::vector<std::string>;

// 2021-03-04 15:06:08 and 2022-01-01 00:00:06, UTC.
constexpr int64_t kTime0 = 1614870368;
constexpr int64_t kTime1 = 1640995206;

// Whether text is "<hours> hrs <minutes> mins <seconds with two decimals>", as the C locale
// shows an elapsed time.
bool IsElapsedTime(const std::string& text) {
  // The scan counts four conversions, as %n does not add to the result. For "0 hrs 0 mins 1.25" it
  // sets consumed to 17, the full length. "1.2" fails because the second fraction digit is
  // missing, and "1.250" because one character is left over.
  unsigned hours = 0;
  unsigned minutes = 0;
  unsigned whole = 0;
  char fraction[3] = "";
  int consumed = 0;
  return std::sscanf(text.c_str(), "%u hrs %u mins %u.%2[0-9]%n", &hours, &minutes, &whole,
                     fraction, &consumed) == 4 &&
         static_cast<size_t>(consumed) == text.size() && fraction[1] != '\0';
}

// Whether text is a whole number with groups of three digits.
bool IsGroupedNumber(const std::string& text) {
  if (text.empty()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    // size - i is the number of characters from here to the end, so commas belong where it is a
    // multiple of four. In "1,234" that is index 1, with 4 characters left. "1234" fails, since
    // its first character would have to be a comma.
    const bool separatorPlace = (text.size() - i) % 4 == 0;
    if (separatorPlace ? text[i] != ',' : (text[i] < '0' || text[i] > '9')) return false;
  }
  // Text such as ",123" passes the loop, because its comma stands at a separator place, and is
  // rejected here.
  return text.front() != ',';
}

// Turns the time-dependent parts of statistics and log lines into fixed marks: the date and
// time of a log header, the elapsed time of line 4 and the rate of line 5.
std::string Masked(const std::string& line) {
  // A line is masked only when its variable part has the expected form. A malformed time or rate
  // stays in the text and makes the comparison fail.
  const std::string header = "Korvelin Run Finished: ";
  if (line.rfind(header, 0) == 0 && line.size() == header.size() + 19) return header + "<when>";
  const std::string elapsed = "Time elapsed:";
  const size_t secs = line.find(" secs.");
  if (line.rfind(elapsed, 0) == 0 && secs != std::string::npos &&
      IsElapsedTime(line.substr(elapsed.size(), secs - elapsed.size()))) {
    // Skips the 6 characters of " secs." and keeps the rest, so the number of bytes checked is
    // still compared.
    return elapsed + "<time>" + line.substr(secs + 6);
  }
  const std::string rateText = "   Number of bytes per second:";
  const size_t rate = line.find(rateText);
  if (line.rfind("Paths checked:", 0) == 0 && rate != std::string::npos &&
      IsGroupedNumber(line.substr(rate + rateText.size()))) {
    // The rate is cut off together with its label, which is why the expected fifth line ends after
    // the number of paths.
    return line.substr(0, rate);
  }
  return line;
}

// Drops the line ends, so callers that care about CR LF have to check it separately.
Texts MaskedLines(const std::string& text) {
  Texts lines;
  for (const std::string& line : SplitLines(text, LineEnds::Removed)) lines.push_back(Masked(line));
  return lines;
}

// Builds the exact bytes of a text file, in which the last line is terminated too.
std::string OnDisk(const Texts& lines) {
  std::string disk;
  for (const std::string& line : lines) disk += line + "\r\n";
  return disk;
}

// A count with groups of three digits, as the C locale shows it.
std::string Grouped(size_t value) {
  std::string digits = std::to_string(value);
  // Works from the right so that positions further left stay valid: "1234567" becomes "1234,567"
  // and then "1,234,567". The limit of 3 prevents a leading comma in "123".
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

// The five statistics lines, as printed after masking.
Texts Statistics(unsigned correct, unsigned current, unsigned added, unsigned deleted,
                 unsigned changed, unsigned bad, const std::string& bytes, unsigned paths) {
  // bytes comes as finished text because it may need separators; callers pass a short literal or
  // the result of Grouped. The other counts are written plainly.
  return {"Number of files compared correctly:" + std::to_string(correct) +
              "   Total number of current files:" + std::to_string(current),
          "Number of New files added:" + std::to_string(added) +
              "    Number of Old files deleted:" + std::to_string(deleted),
          "Number of Changed files updated:" + std::to_string(changed) +
              "    Number of bad files:" + std::to_string(bad),
          "Time elapsed:<time>  Number of bytes checked:" + bytes,
          "Paths checked:" + std::to_string(paths)};
}

// A temporary directory with the working directory work/ and the trees to check beside it.
class EndToEndTest : public ::testing::Test {
 protected:
  EndToEndTest() { std::filesystem::create_directories(root.Path() / "work"); }

  void Write(const std::string& relative, const std::string& content, int64_t time) {
    // The time is set after writing, since writing a file gives it the current time.
    SetFileTime(root.WriteFile(relative, content), time);
  }
  // Changes the time alone, which lets a test tell a touched file from one with new content.
  void Touch(const std::string& relative, int64_t time) { SetFileTime(root.Path() / relative, time); }
  // The result ends in a backslash, so a file name can be appended directly; lines of a path list
  // need it removed.
  std::string DriveForm(const std::string& relative) { return DriveFormOf(root.Path() / relative); }
  std::string Work(const std::string& name) const { return root.ReadFile("work/" + name); }

  // Runs `korvelin profile -a` in work/ and checks that it ended well, saying on standard error
  // nothing but its findings (the Bad files by their real paths, the counts of the other lists).
  ProgramOutcome Run(const std::string& profile) {
    ProgramOutcome result = RunProgram({{profile, "-a"}, root.Path() / "work", {}});
    EXPECT_EQ(result.exitCode, 0);
    std::istringstream lines(result.standardError);
    for (std::string line; std::getline(lines, line);) {
      const bool finding = line.starts_with("Bad: " + root.Path().string() + "/") ||
                           line.starts_with("Bad (CRC-32 only): " + root.Path().string() + "/") ||
                           line.starts_with("New entries: ") || line.starts_with("Deleted entries: ") ||
                           line.starts_with("Changed entries: ");
      EXPECT_TRUE(finding) << line;
    }
    return result;
  }

  // The report files of a run: NEW, DEL, CHG, BAD and ERR, their lines.
  std::vector<Texts> Reports(const std::string& profile) {
    // The result always has five elements in this fixed order, with an empty one for a report
    // without lines. The settings must contain textout=Y, as both tests here have it.
    std::vector<Texts> reports;
    for (const char* extension : {"NEW", "DEL", "CHG", "BAD", "ERR"}) {
      const std::string name = profile + "." + extension;
      EXPECT_TRUE(root.Exists("work/" + name)) << name;
      const std::string content = Work(name);
      Texts lines;
      for (std::string line : SplitLines(content, LineEnds::Kept)) {
        EXPECT_TRUE(line.ends_with("\r\n")) << name << ": " << line;
        // LF has to go before CR, because only the last character is looked at.
        if (line.ends_with('\n')) line.pop_back();
        if (line.ends_with('\r')) line.pop_back();
        lines.push_back(line);
      }
      // Putting the lines together again must give the file byte for byte, which catches a line
      // end that the stripping above would have hidden.
      EXPECT_EQ(OnDisk(lines), content) << name;
      reports.push_back(lines);
    }
    return reports;
  }

  TemporaryDirectory root;
};

// Four runs over one tree, each starting from the check files the previous one left. The expected
// statistics are collected along the way and compared with the log at the end.
TEST_F(EndToEndTest, EveryPathRunsOverATreeReportEachKindOfChange) {
  Write("tree/keep.txt", "keep", kTime0);
  Write("tree/touch.txt", "touch", kTime0);
  Write("tree/resize.txt", "resize", kTime0);
  Write("tree/bad.txt", "bad content", kTime0);
  // The later content "ba12" has the same length, time and byte values in another order. That
  // change is reported with the mark "C!:", unlike the one in bad.txt.
  Write("tree/swap.txt", "ab12", kTime0);
  Write("tree/gone.txt", "gone", kTime0);
  Write("tree/Readme.TXT", "read me", kTime0);
  Write("tree/.hidden", "not listed", kTime0);
  Write("tree/sub/deep.txt", "deep", kTime1);
  Write("tree/vanish/v.txt", "v", kTime0);
  const std::string tree = DriveForm("tree");
  const std::string treeLine = tree.substr(0, tree.size() - 1);
  // The first line lacks "One", so every directory with files gets a KORVELIN.CHK of its own. The
  // run writes the list back with CR LF in place of the bare LF used here.
  root.WriteFile("work/KORVELIN.PTH", "Recursive\n1\n" + treeLine + "\n");
  root.WriteFile("work/korvelin.ini", "[KORVELIN]\ncrc32=Y\ntextout=Y\nlogfile=Y\n");

  // First run: every directory with files is new.
  ProgramOutcome first = Run("KORVELIN");
  // Records are ordered by their lower-case names, after a line with their number. The last
  // argument of RecordLineOf goes with crc32=Y in the settings.
  const std::string treeCheck1 =
      "korvelin1.5\r\n\t7\r\n" + RecordLineOf("bad.txt", "bad content", kTime0, true) +
      RecordLineOf("gone.txt", "gone", kTime0, true) +
      RecordLineOf("keep.txt", "keep", kTime0, true) +
      RecordLineOf("readme.txt", "read me", kTime0, true) +
      RecordLineOf("resize.txt", "resize", kTime0, true) +
      RecordLineOf("swap.txt", "ab12", kTime0, true) +
      RecordLineOf("touch.txt", "touch", kTime0, true);
  const std::string subCheck =
      "korvelin1.5\r\n\t1\r\n" + RecordLineOf("deep.txt", "deep", kTime1, true);
  EXPECT_EQ(root.ReadFile("tree/KORVELIN.CHK"), treeCheck1);
  EXPECT_EQ(root.ReadFile("tree/sub/KORVELIN.CHK"), subCheck);
  EXPECT_EQ(root.ReadFile("tree/vanish/KORVELIN.CHK"),
            "korvelin1.5\r\n\t1\r\n" + RecordLineOf("v.txt", "v", kTime0, true));
  // Nine files are counted, without .hidden: 41 bytes in tree, 4 in sub and 1 in vanish make 46.
  // No check file exists yet that could add to the bytes.
  std::vector<Texts> statistics = {Statistics(0, 9, 9, 0, 0, 0, "46", 3)};
  Texts expected = {"Done"};
  expected.insert(expected.end(), statistics[0].begin(), statistics[0].end());
  EXPECT_EQ(MaskedLines(first.standardOutput), expected);
  EXPECT_EQ(Reports("KORVELIN"),
            (std::vector<Texts>{{tree + "*.*", tree + "sub\\*.*", tree + "vanish\\*.*"}, {}, {}, {}, {}}));
  EXPECT_EQ(Work("KORVELIN.PTH"), "Recursive\r\n1\r\n" + treeLine + "\r\n");
  EXPECT_FALSE(root.Exists("work/KORVELIN.ALL"));

  // Second run: one change of every kind; the vanished directory is not reported.
  Write("tree/new.txt", "new", kTime0);
  std::filesystem::remove(root.Path() / "tree/gone.txt");
  Touch("tree/touch.txt", kTime1);
  Write("tree/resize.txt", "resize!", kTime0);
  Write("tree/bad.txt", "BAD content", kTime0);
  Write("tree/swap.txt", "ba12", kTime0);
  // Its check file disappears with it, so nothing is left that could report the directory as
  // deleted.
  std::filesystem::remove_all(root.Path() / "tree/vanish");
  ProgramOutcome second = Run("KORVELIN");
  EXPECT_EQ(Reports("KORVELIN"), (std::vector<Texts>{{tree + "new.txt"},
                                                     {tree + "gone.txt"},
                                                     {"L!:" + tree + "resize.txt", tree + "touch.txt"},
                                                     {tree + "bad.txt", "C!:" + tree + "swap.txt"},
                                                     {}}));
  // Bad files keep their stored checksum and CRC; the others are stored as they are now.
  const std::string treeCheck2 =
      "korvelin1.5\r\n\t7\r\n" + RecordLineOf("bad.txt", "bad content", kTime0, true) +
      RecordLineOf("keep.txt", "keep", kTime0, true) +
      RecordLineOf("new.txt", "new", kTime0, true) +
      RecordLineOf("readme.txt", "read me", kTime0, true) +
      RecordLineOf("resize.txt", "resize!", kTime0, true) +
      RecordLineOf("swap.txt", "ab12", kTime0, true) +
      RecordLineOf("touch.txt", "touch", kTime1, true);
  EXPECT_EQ(root.ReadFile("tree/KORVELIN.CHK"), treeCheck2);
  EXPECT_EQ(root.ReadFile("tree/sub/KORVELIN.CHK"), subCheck) << "nothing changed: not rewritten";
  // The first seven numbers are the file sizes in the order of the records, followed by the check
  // file of tree, deep.txt and the check file of sub. treeCheck1 is right here because the run
  // reads the old check file before replacing it.
  const size_t bytes2 = 11 + 4 + 3 + 7 + 7 + 4 + 5 + treeCheck1.size() + 4 + subCheck.size();
  // Correct are keep, readme and deep. With 1 new, 2 changed and 2 bad files they make the 8
  // current ones; the deleted file is outside that sum.
  statistics.push_back(Statistics(3, 8, 1, 1, 2, 2, Grouped(bytes2), 2));
  expected = {"Done"};
  expected.insert(expected.end(), statistics[1].begin(), statistics[1].end());
  EXPECT_EQ(MaskedLines(second.standardOutput), expected);

  // Third run with timeignore and badignore: a touched file is correct, bad files are stored
  // as they are now.
  root.WriteFile("work/korvelin.ini",
                 "[KORVELIN]\ncrc32=Y\ntextout=Y\nlogfile=Y\ntimeignore=Y\nbadignore=Y\n");
  // The file counts as correct under timeignore, yet its new time is stored, as the record in
  // treeCheck3 shows.
  Touch("tree/keep.txt", kTime1);
  ProgramOutcome third = Run("KORVELIN");
  // Both bad files appear again, because the second run kept their old records. This run reports
  // them and then stores their present content, which lets the fourth run find 8 correct files.
  EXPECT_EQ(Reports("KORVELIN"),
            (std::vector<Texts>{{}, {}, {}, {tree + "bad.txt", "C!:" + tree + "swap.txt"}, {}}));
  const std::string treeCheck3 =
      "korvelin1.5\r\n\t7\r\n" + RecordLineOf("bad.txt", "BAD content", kTime0, true) +
      RecordLineOf("keep.txt", "keep", kTime1, true) +
      RecordLineOf("new.txt", "new", kTime0, true) +
      RecordLineOf("readme.txt", "read me", kTime0, true) +
      RecordLineOf("resize.txt", "resize!", kTime0, true) +
      RecordLineOf("swap.txt", "ba12", kTime0, true) +
      RecordLineOf("touch.txt", "touch", kTime1, true);
  EXPECT_EQ(root.ReadFile("tree/KORVELIN.CHK"), treeCheck3);
  const size_t bytes3 = 11 + 4 + 3 + 7 + 7 + 4 + 5 + treeCheck2.size() + 4 + subCheck.size();
  statistics.push_back(Statistics(6, 8, 0, 0, 0, 2, Grouped(bytes3), 2));
  expected = {"Done"};
  expected.insert(expected.end(), statistics[2].begin(), statistics[2].end());
  EXPECT_EQ(MaskedLines(third.standardOutput), expected);

  // Fourth run: everything checks good and no check file is rewritten.
  ProgramOutcome fourth = Run("KORVELIN");
  EXPECT_EQ(Reports("KORVELIN"), (std::vector<Texts>{{}, {}, {}, {}, {}}));
  EXPECT_EQ(root.ReadFile("tree/KORVELIN.CHK"), treeCheck3);
  const size_t bytes4 = 11 + 4 + 3 + 7 + 7 + 4 + 5 + treeCheck3.size() + 4 + subCheck.size();
  statistics.push_back(Statistics(8, 8, 0, 0, 0, 0, Grouped(bytes4), 2));
  expected = {"Done"};
  expected.insert(expected.end(), statistics[3].begin(), statistics[3].end());
  EXPECT_EQ(MaskedLines(fourth.standardOutput), expected);

  // The log holds one block per run, each line ending in CR LF, nothing between the blocks.
  Texts log;
  for (const Texts& block : statistics) {
    // A block has 7 lines: this header, five statistics lines and the rule. Four runs therefore
    // give 28 lines, the number of CR LF pairs counted below.
    log.push_back("Korvelin Run Finished: <when>");
    log.insert(log.end(), block.begin(), block.end());
    log.push_back("=======================================");
  }
  const std::string logFile = Work("KORVELIN.log");
  EXPECT_EQ(MaskedLines(logFile), log);
  size_t lineEnds = 0;
  // Counted on the raw text, since MaskedLines has already removed the line ends.
  for (size_t at = logFile.find("\r\n"); at != std::string::npos; at = logFile.find("\r\n", at + 2)) {
    ++lineEnds;
  }
  EXPECT_EQ(lineEnds, log.size());
  EXPECT_EQ(logFile.substr(logFile.size() - 2), "\r\n");
}

// Covers the combined file, first filled from nothing and then read against a shorter path list
// and a smaller tree.
TEST_F(EndToEndTest, OneFileRunsWalkTheCombinedFileInStepWithThePaths) {
  Write("alpha/a.txt", "a", kTime0);
  Write("alpha/sub/s.txt", "s", kTime0);
  // A directory with only a hidden file gets no section and no report line, but it is still one of
  // the 4 paths checked.
  Write("alpha/empty/.only-hidden", "h", kTime0);
  Write("beta/b.txt", "b", kTime1);
  const std::string alpha = DriveForm("alpha");
  const std::string beta = DriveForm("beta");
  const std::string alphaLine = alpha.substr(0, alpha.size() - 1);
  root.WriteFile("work/Daily.PTH",
                 "Recursive\n2\n" + alphaLine + "\n" + beta.substr(0, beta.size() - 1) + "\n");
  root.WriteFile("work/korvelin.ini", "[Daily]\ntextout=Y\n");

  ProgramOutcome first = Run("Daily");
  // Each section starts with its number of files and its directory, and the sections follow the
  // order in which the paths are walked. The records carry no CRC, as the settings do not ask for
  // it.
  EXPECT_EQ(Work("Daily.ALL"), "korvelin1.5\r\n"
                               "\t1\t" + alpha + "\r\n" + RecordLineOf("a.txt", "a", kTime0, false) +
                               "\t1\t" + alpha + "sub\\\r\n" + RecordLineOf("s.txt", "s", kTime0, false) +
                               "\t1\t" + beta + "\r\n" + RecordLineOf("b.txt", "b", kTime1, false));
  EXPECT_EQ(Reports("Daily"),
            (std::vector<Texts>{{alpha + "*.*", alpha + "sub\\*.*", beta + "*.*"}, {}, {}, {}, {}}));
  // A profile of its own always keeps one combined file.
  EXPECT_EQ(Work("Daily.PTH"), "Recursive One\r\n2\r\n" + alphaLine + "\r\n" +
                                   beta.substr(0, beta.size() - 1) + "\r\n");
  EXPECT_FALSE(root.Exists("alpha/KORVELIN.CHK"));
  EXPECT_FALSE(root.Exists("work/KORVELIN.TMP"));
  Texts expected = {"Done"};
  for (const std::string& line : Statistics(0, 3, 3, 0, 0, 0, "3", 4)) expected.push_back(line);
  EXPECT_EQ(MaskedLines(first.standardOutput), expected);

  // The path beta is taken off the list and the directory sub vanishes from the tree: their
  // sections are listed once and dropped; a changed file is found as before.
  root.WriteFile("work/Daily.PTH", "Recursive One\n1\n" + alphaLine + "\n");
  std::filesystem::remove_all(root.Path() / "alpha/sub");
  // Same length and same time with other content makes the file bad, not changed.
  Write("alpha/a.txt", "A", kTime0);
  ProgramOutcome second = Run("Daily");
  EXPECT_EQ(Reports("Daily"), (std::vector<Texts>{{}, {alpha + "sub\\*.*", beta + "*.*"}, {},
                                                  {alpha + "a.txt"}, {}}));
  // The record still describes "a" and not "A": without badignore the stored value of a bad file
  // is kept.
  EXPECT_EQ(Work("Daily.ALL"), "korvelin1.5\r\n\t1\t" + alpha + "\r\n" +
                                   RecordLineOf("a.txt", "a", kTime0, false));
  expected = {"Done"};
  // The two dropped sections are not counted as deleted files. The byte count is 1 for a.txt
  // alone, so reading the combined file adds nothing, unlike the check files in the other test.
  // The 2 paths are alpha and its directory empty.
  for (const std::string& line : Statistics(0, 1, 0, 0, 0, 1, "1", 2)) expected.push_back(line);
  EXPECT_EQ(MaskedLines(second.standardOutput), expected);
  // The settings for this profile do not switch on logfile, so no log may appear.
  EXPECT_FALSE(root.Exists("work/Daily.log"));
  EXPECT_FALSE(root.Exists("work/KORVELIN.TMP"));
}

}  // namespace
