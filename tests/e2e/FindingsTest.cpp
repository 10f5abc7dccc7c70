// What an unattended run tells of its findings: the lines on standard error (real paths, the
// journal's priorities) and the findings file of KORVELIN_REPORT (JSON Lines, read back by a
// strict parser), and that neither that file nor the metrics file is written through another
// user's link.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/ExpectedRecords.h"
#include "tests/support/ProgramProcess.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

constexpr int64_t kTime = 1614870368;  // 2021-03-04 15:06:08 UTC
constexpr int kManyBad = 55;

// Reads a JSON Lines file with Python's parser made strict: the bytes must be UTF-8, every line
// one object without duplicate keys, NaN or Infinity, with exactly the keys of a finding. Prints
// each as list, path, text, size, date, time and path_hex separated by tabs ("None" for null).
constexpr char kStrictReader[] = R"(
import json, sys
def constant(name): raise ValueError('not JSON: ' + name)
def pairs(items):
    keys = [key for key, _ in items]
    if len(keys) != len(set(keys)): raise ValueError('duplicate key')
    return dict(items)
data = open(sys.argv[1], 'rb').read()
if data and not data.endswith(b'\n'): raise SystemExit('no line feed at the end')
for line in data.decode('utf-8').split('\n')[:-1]:
    entry = json.loads(line, parse_constant=constant, object_pairs_hook=pairs)
    keys = {'list', 'path', 'text', 'size', 'date', 'time'}
    if set(entry) - {'path_hex'} != keys: raise SystemExit('keys: ' + line)
    fields = [entry[k] for k in ('list', 'path', 'text', 'size', 'date', 'time')] + [entry.get('path_hex', '-')]
    sys.stdout.buffer.write(('\t'.join(str(f) for f in fields) + '\n').encode('utf-8'))
)";

struct Finding {
  std::string list, path, text, size, date, time, pathHex;
};

class FindingsTest : public ::testing::Test {
 protected:
  FindingsTest() {
    std::filesystem::create_directories(root.Path() / "work");
    std::filesystem::create_directories(root.Path() / "out");
    Write("tree/Report.PDF", "report");
    Write("tree/gone.txt", "gone");
    Write(std::string("tree/caf\xff.txt"), "latin");
    for (int i = 0; i < kManyBad; ++i) Write("tree/many/f" + std::to_string(i), "one");
    tree = DriveFormOf(root.Path() / "tree");
    root.WriteFile("work/Daily.PTH", "Recursive One\r\n1\r\n" + tree + "\r\n");
    EXPECT_EQ(Run().exitCode, 0);
    // Same date, time and size, other content: Bad. One file gone, one new, a name that cannot
    // be stored (an Errors entry).
    Write("tree/Report.PDF", "REPORT");
    Write(std::string("tree/caf\xff.txt"), "LATIN");
    for (int i = 0; i < kManyBad; ++i) Write("tree/many/f" + std::to_string(i), "two");
    std::filesystem::remove(root.Path() / "tree/gone.txt");
    Write("tree/new \"quoted\".txt", "new");
    Write("tree/line\nfeed", "x");
  }
  void Write(const std::string& relative, const std::string& content) {
    SetFileTime(root.WriteFile(relative, content), kTime);
  }
  ProgramOutcome Run(std::vector<std::pair<std::string, std::string>> environment = {}) {
    ProgramRun run;
    run.arguments = {"Daily", "-a"};
    run.workingDirectory = root.Path() / "work";
    run.environment = std::move(environment);
    return RunProgram(run);
  }
  std::vector<Finding> Read(const std::filesystem::path& file) {
    ProgramRun run;
    run.executable = "/usr/bin/python3";
    run.arguments = {"-c", kStrictReader, file.string()};
    run.workingDirectory = root.Path();
    const ProgramOutcome read = RunProgram(run);
    EXPECT_EQ(read.exitCode, 0) << read.Describe();
    std::vector<Finding> findings;
    std::istringstream lines(read.standardOutput);
    for (std::string line; std::getline(lines, line);) {
      std::vector<std::string> fields;
      std::istringstream parts(line);
      for (std::string field; std::getline(parts, field, '\t');) fields.push_back(field);
      EXPECT_EQ(fields.size(), 7u) << line;
      if (fields.size() == 7) {
        findings.push_back({fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6]});
      }
    }
    return findings;
  }
  std::string Real(const std::string& relative) const { return (root.Path() / relative).string(); }
  TemporaryDirectory root;
  std::string tree;
};

TEST_F(FindingsTest, TheFindingsFileHoldsEveryEntryWithItsRealPathAndPassesAStrictParser) {
  const ProgramOutcome outcome = Run({{"KORVELIN_REPORT", Real("out/findings.jsonl")}});
  EXPECT_EQ(outcome.exitCode, 1) << outcome.Describe();  // the name that cannot be stored
  const std::vector<Finding> findings = Read(root.Path() / "out/findings.jsonl");
  std::map<std::string, int> perList;
  std::map<std::string, Finding> byText;
  for (const Finding& f : findings) {
    ++perList[f.list];
    byText[f.text] = f;
  }
  EXPECT_EQ(perList, (std::map<std::string, int>{{"bad", kManyBad + 2}, {"deleted", 1}, {"errors", 1}, {"new", 1}}));

  const Finding& report = byText[tree + "report.pdf"];
  EXPECT_EQ(report.list, "bad");
  EXPECT_EQ(report.path, Real("tree/Report.PDF"));  // the real name, case kept
  EXPECT_EQ(report.size, "6");
  EXPECT_EQ(report.date, "2021-03-04");
  EXPECT_EQ(report.time, "15:06:08");
  EXPECT_EQ(report.pathHex, "-");

  const Finding& latin = byText[tree + "caf\xef\xbf\xbd.txt"];
  EXPECT_EQ(latin.path, Real("tree/caf\xef\xbf\xbd.txt"));
  std::string hex;
  for (unsigned char c : Real(std::string("tree/caf\xff.txt"))) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02x", c);
    hex += digits;
  }
  EXPECT_EQ(latin.pathHex, hex);

  const Finding& gone = byText[tree + "gone.txt"];
  EXPECT_EQ(gone.list, "deleted");
  EXPECT_EQ(gone.path, "None");
  EXPECT_EQ(gone.size, "None");
  EXPECT_EQ(byText[tree + "new \"quoted\".txt"].path, Real("tree/new \"quoted\".txt"));
  EXPECT_EQ(byText[tree + "new \"quoted\".txt"].size, "3");

  // Put in place in one step, readable by its owner only, nothing else left beside it.
  struct stat status {};
  ASSERT_EQ(stat((root.Path() / "out/findings.jsonl").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root.Path() / "out"), {}), 1);

  // The program's own files are never replaced by it: the run says so and ends with 1.
  for (const char* own : {"Daily.ALL", "daily.pth", "korvelin.ini", "Other.log", "korvelin.LCK"}) {
    const std::string before = root.ReadFile(std::string("work/") + own);
    const ProgramOutcome refused = Run({{"KORVELIN_REPORT", own}});
    EXPECT_EQ(refused.exitCode, 1) << own;
    EXPECT_NE(refused.standardError.find("that is a file of the program's own"), std::string::npos) << own;
    EXPECT_EQ(root.ReadFile(std::string("work/") + own), before) << own;
  }
  const std::string check = Real("tree/KORVELIN.CHK");
  EXPECT_NE(Run({{"KORVELIN_REPORT", check}}).standardError.find("that is a file of the program's own"),
            std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(check));

  // A relative name is a file of the working directory.
  EXPECT_EQ(Run({{"KORVELIN_REPORT", "relative.jsonl"}}).exitCode, 1);
  EXPECT_EQ(Read(root.Path() / "work/relative.jsonl").size(), kManyBad + 3u);  // Bad stays Bad; the Errors entry
}

// Bad and Errors entries are told one a line with the real path, at most 50 of a list; the
// counts of the other lists follow. The journal's warning priority marks them only when
// standard error is the journal's stream.
TEST_F(FindingsTest, BadAndErrorsEntriesAreToldOnStandardErrorWithTheirRealPaths) {
  const std::string errorsFile = Real("out/stderr");
  struct Case {
    const char* name;
    bool journal;        // JOURNAL_STREAM names the file standard error goes to
    bool otherStream;    // JOURNAL_STREAM names another file
  };
  bool first = true;  // only the first run finds the new and the deleted file
  for (const Case& c : {Case{"plain", false, false}, Case{"journal", true, false}, Case{"other", false, true}}) {
    root.WriteFile("out/stderr", "");
    struct stat status {};
    ASSERT_EQ(stat(c.otherStream ? root.Path().c_str() : errorsFile.c_str(), &status), 0);
    ProgramRun run;
    run.executable = "/bin/sh";
    run.arguments = {"-c", "exec \"$0\" Daily -a 2>>\"$1\"", KORVELIN_EXECUTABLE, errorsFile};
    run.workingDirectory = root.Path() / "work";
    if (c.journal || c.otherStream) {
      run.environment = {{"JOURNAL_STREAM", std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino)}};
    }
    EXPECT_EQ(RunProgram(run).exitCode, 1) << c.name;
    const std::string warning = c.journal ? "<4>" : "";
    std::vector<std::string> lines;
    std::istringstream text(root.ReadFile("out/stderr"));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 50u + 1 + 1 + (first ? 2 : 0)) << c.name << "\n" << root.ReadFile("out/stderr");
    int bad = 0;
    for (size_t i = 0; i < 50; ++i) bad += lines[i].starts_with(warning + "Bad: " + Real("tree/"));
    EXPECT_EQ(bad, 50) << c.name;
    EXPECT_NE(root.ReadFile("out/stderr").find(warning + "Bad: " + Real("tree/Report.PDF") + "\n"), std::string::npos);
    EXPECT_NE(root.ReadFile("out/stderr").find(warning + "Bad: " + Real("tree/caf") + "\xff.txt\n"), std::string::npos);
    EXPECT_EQ(lines[50], warning + "... 7 more Bad entries (all of them in Daily.BAD with textout=Y)") << c.name;
    EXPECT_EQ(lines[51], warning + "Error: File name can't be stored - " + tree + "line?feed") << c.name;
    if (first) {
      EXPECT_EQ(lines[52], "New entries: 1");
      EXPECT_EQ(lines[53], "Deleted entries: 1");
    }
    first = false;
  }
}

// An Errors entry names its directory in the lower-cased drive form; the lines and the findings
// file give its real path, found as the run finds names. Here a user may not write the check file
// of a directory whose name has capitals.
TEST(FindingsErrorsTest, AnErrorsEntryIsToldWithTheRealPathOfItsDirectory) {
  uid_t nobody = 0;
  gid_t nogroup = 0;
  ASSERT_TRUE(NobodyIds(&nobody, &nogroup));
  TemporaryDirectory root;
  chmod(root.Path().c_str(), 0755);
  std::filesystem::create_directories(root.Path() / "work");
  ASSERT_EQ(chown((root.Path() / "work").c_str(), nobody, nogroup), 0);
  SetFileTime(root.WriteFile("Tree/Read Only/file.txt", "x"), kTime);
  chmod((root.Path() / "Tree/Read Only").c_str(), 0555);
  const std::string directory = DriveFormOf(root.Path() / "Tree/Read Only");
  ASSERT_EQ(directory, DriveFormOf(root.Path()) + "tree\\read only\\");
  // Only the default profile keeps a check file in every directory (Every Path).
  root.WriteFile("work/KORVELIN.PTH", "Recursive\r\n1\r\n" + directory + "\r\n");
  ASSERT_EQ(chown((root.Path() / "work/KORVELIN.PTH").c_str(), nobody, nogroup), 0);
  ProgramRun run;
  run.arguments = {"KORVELIN", "-a"};
  run.workingDirectory = root.Path() / "work";
  run.user = nobody;
  run.group = nogroup;
  run.environment = {{"KORVELIN_REPORT", "findings.jsonl"}};
  const ProgramOutcome outcome = RunProgram(run);
  EXPECT_EQ(outcome.exitCode, 1) << outcome.Describe();
  const std::string real = (root.Path() / "Tree/Read Only").string() + "/";
  EXPECT_NE(outcome.standardError.find("Error at " + real + ": Can't write to KORVELIN.CHK - " + directory + "\n"),
            std::string::npos)
      << outcome.standardError;
  EXPECT_NE(root.ReadFile("work/findings.jsonl").find("{\"list\":\"errors\",\"path\":\"" + real + "\""),
            std::string::npos)
      << root.ReadFile("work/findings.jsonl");
}

struct LinkCase {
  const char* variable;
  const char* below;  // the file's path below the link; "" for a directory variable
  const char* written;  // the file that the run would write into the target
};

class OutputThroughLinkTest : public ::testing::TestWithParam<LinkCase> {};

// As root: a directory of another user holds her link to a root-only directory. The run writes
// nothing through it, says so on standard error and ends with 1; root's own link is followed.
TEST_P(OutputThroughLinkTest, AnotherUsersLinkIsNotFollowed) {
  ASSERT_EQ(geteuid(), 0u) << "this test runs as root";
  uid_t nobody = 0;
  gid_t nogroup = 0;
  ASSERT_TRUE(NobodyIds(&nobody, &nogroup));
  TemporaryDirectory root;
  std::filesystem::create_directories(root.Path() / "work");
  SetFileTime(root.WriteFile("tree/a.txt", "a"), kTime);
  root.WriteFile("work/Daily.PTH", "Recursive One\r\n1\r\n" + DriveFormOf(root.Path() / "tree") + "\r\n");
  std::filesystem::create_directories(root.Path() / "secret");
  chmod((root.Path() / "secret").c_str(), 0700);
  std::filesystem::create_directories(root.Path() / "hers");
  ASSERT_EQ(chown((root.Path() / "hers").c_str(), nobody, nogroup), 0);
  for (const char* owner : {"hers", "root"}) {
    const std::filesystem::path link = root.Path() / "hers" / (std::string("link-") + owner);
    ASSERT_EQ(symlink((root.Path() / "secret").c_str(), link.c_str()), 0);
    if (owner == std::string("hers")) {
      ASSERT_EQ(lchown(link.c_str(), nobody, nogroup), 0);
    }
  }
  const LinkCase& c = GetParam();
  for (const char* owner : {"hers", "root"}) {
    std::filesystem::remove_all(root.Path() / "secret");
    std::filesystem::create_directories(root.Path() / "secret");
    const std::string value = (root.Path() / "hers" / (std::string("link-") + owner)).string() + c.below;
    const ProgramOutcome outcome =
        RunProgram({.arguments = {"Daily", "-a"}, .workingDirectory = root.Path() / "work", .environment = {{c.variable, value}}});
    const bool followed = owner == std::string("root");
    EXPECT_EQ(outcome.exitCode, followed ? 0 : 1) << owner << " " << outcome.Describe();
    EXPECT_EQ(root.Exists(std::string("secret/") + c.written), followed) << owner;
    EXPECT_EQ(outcome.standardError.find(c.variable) != std::string::npos, !followed) << outcome.standardError;
    if (!followed) {
      EXPECT_TRUE(std::filesystem::is_empty(root.Path() / "secret"));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Variables, OutputThroughLinkTest,
                         ::testing::Values(LinkCase{"KORVELIN_METRICS_DIR", "", "korvelin_Daily.prom"},
                                           LinkCase{"KORVELIN_REPORT", "/findings.jsonl", "findings.jsonl"}));

}  // namespace
