/*
 * Checks that the entries of the result lists reach disk as text files, one per list, with CR LF
 * line ends. The fixture maps drive c: to a temporary directory, so WriteReportFiles is given
 * Windows paths while the tests read the real files under work. Entries go in through
 * AddResultEntry, the report is written, and then files and recorded message boxes are compared.
 * The parameterised suite breaks one list's output at a time and expects the others complete.
 * Injected I/O failures are process-wide state, so the tests take them back right after the call
 * under test.
 */
#include "report/ReportFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/InstalledDrives.h"
#include "platform/files/FailureInjection.h"
#include "platform/files/PathMapping.h"
#include "platform/system/TestHooks.h"
#include "report/ResultLists.h"
#include "tests/support/MainDialogFixture.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

using Texts = std::vector<std::string>;

// Indexed by result category, so the order must follow the category values: ResultBad is 3 and
// finds KORVELIN.BAD. Tests that leave ProfileName alone expect these names.
const char* const kFileNames[] = {"KORVELIN.NEW", "KORVELIN.DEL", "KORVELIN.CHG", "KORVELIN.BAD",
                                  "KORVELIN.ERR"};

// The main dialog's result lists, with the working directory c:\work\ on a temporary drive.
class ReportFilesTest : public ::testing::Test {
 protected:
  ReportFilesTest() {
    InstallDriveTable(DriveTable::FromMounts({MountEntry{root.Path().string(), "ext4", "", false}},
                                             root.Path().string()));
    // Mappings cached by an earlier test could still point into that test's directory, so the
    // cache is emptied here and again in the destructor.
    ClearPathMappingCache();
    std::filesystem::create_directory(root.Path() / "work");
    std::snprintf(dialog.processValues.WorkDirectory, sizeof dialog.processValues.WorkDirectory,
                  "c:\\work\\");
    dialog.processValues.settings.textout = 1;
  }
  ~ReportFilesTest() override { ClearPathMappingCache(); }

  // Goes through AddResultEntry instead of filling the control directly, so capacity limits and
  // switched-off lists take effect here too.
  void Add(int category, const Texts& entries) {
    for (const std::string& entry : entries) AddResultEntry(dialog, category, entry.c_str());
  }
  std::string Read(const std::string& name) const { return root.ReadFile("work/" + name); }
  Control& List(int category) { return *dialog.Dialog().FindControl(ResultListIds[category]); }
  // Checks the title of each box on the way, so callers compare texts alone. Comparing with a
  // one-element list also proves that no second box came up.
  Texts MessageTexts() const {
    Texts texts;
    for (const MessageBoxRecord& box : dialog.MessageBoxes()) {
      EXPECT_EQ(box.title, "Korvelin Report Output");
      texts.push_back(box.text);
    }
    return texts;
  }

  TemporaryDirectory root;
  MainDialogFixture dialog;
};

TEST_F(ReportFilesTest, WritesEveryListWholeInItsOrderAndEmptiesTheFilesOfEmptyLists) {
  // 5012 characters in all, to show that a long entry is written without being cut.
  const std::string longEntry = "c:\\deep\\" + std::string(5000, 'n') + ".txt";
  Add(ResultNew, {"c:\\data\\*.*", "c:\\data\\b.txt", "c:\\data\\a.txt"});
  Add(ResultChanged, {"L!:c:\\data\\c.txt", longEntry});
  Add(ResultErrors, {"KORVELIN bad line 3 path c:\\data\\"});
  // The Deleted list stays empty in this test, yet its file must be emptied and not skipped, or
  // results of an earlier run would pass for current ones.
  root.WriteFile("work/KORVELIN.DEL", "from an earlier run\r\n");
  WriteReportFiles(dialog);
  EXPECT_EQ(Read("KORVELIN.NEW"), "c:\\data\\*.*\r\nc:\\data\\b.txt\r\nc:\\data\\a.txt\r\n");
  EXPECT_EQ(Read("KORVELIN.DEL"), "");
  EXPECT_TRUE(root.Exists("work/KORVELIN.DEL"));
  EXPECT_EQ(Read("KORVELIN.CHG"), "L!:c:\\data\\c.txt\r\n" + longEntry + "\r\n");
  EXPECT_EQ(Read("KORVELIN.BAD"), "");
  EXPECT_TRUE(root.Exists("work/KORVELIN.BAD"));
  EXPECT_EQ(Read("KORVELIN.ERR"), "KORVELIN bad line 3 path c:\\data\\\r\n");
  EXPECT_TRUE(dialog.MessageBoxes().empty());
}

TEST_F(ReportFilesTest, WithoutTheSettingNoFileIsCreatedOrChanged) {
  dialog.processValues.settings.textout = 0;
  Add(ResultNew, {"c:\\data\\*.*"});
  root.WriteFile("work/KORVELIN.NEW", "kept\r\n");
  WriteReportFiles(dialog);
  EXPECT_EQ(Read("KORVELIN.NEW"), "kept\r\n");
  // Starts at ResultDeleted because the file for ResultNew was put there above.
  for (int category = ResultDeleted; category < kResultCategoryCount; ++category) {
    EXPECT_FALSE(root.Exists(std::string("work/") + kFileNames[category])) << category;
  }
}

TEST_F(ReportFilesTest, TheFilesAreNamedAfterTheProfileAsTyped) {
  std::snprintf(dialog.processValues.ProfileName, sizeof dialog.processValues.ProfileName,
                "Daily");
  Add(ResultBad, {"C!:c:\\data\\x.bin"});
  WriteReportFiles(dialog);
  for (const char* extension : {"NEW", "DEL", "CHG", "BAD", "ERR"}) {
    EXPECT_TRUE(root.Exists(std::string("work/Daily.") + extension)) << extension;
  }
  EXPECT_EQ(Read("Daily.BAD"), "C!:c:\\data\\x.bin\r\n");
}

TEST_F(ReportFilesTest, AListSwitchedOffKeepsTheEntriesItTookAndErrorsNameTheFailedList) {
  // The third entry does not fit: it switches the list off and puts one message in the Errors
  // list. The fourth is dropped silently, so DEL ends with two lines and ERR with one.
  List(ResultDeleted).capacity = 2;
  Add(ResultDeleted, {"c:\\a\\1", "c:\\a\\2", "c:\\a\\3", "c:\\a\\4"});
  WriteReportFiles(dialog);
  EXPECT_EQ(Read("KORVELIN.DEL"), "c:\\a\\1\r\nc:\\a\\2\r\n");
  EXPECT_EQ(Read("KORVELIN.ERR"), "Deleted file list is full, some Deleted files not shown\r\n");
}

// Each failure touches one file only, shows one message, and the other files are written.
struct FailureCase {
  // Selects the setup branch in the test body and also becomes the suffix of the test's name, so
  // it must be unique and hold only characters GoogleTest accepts there.
  const char* name;
  int category;
  const char* message;
  const char* content;  // what the failed file holds afterwards; nullptr: it does not exist
};

class ReportFileFailureTest : public ReportFilesTest,
                              public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ReportFileFailureTest, ShowsOneMessageAndGoesOnWithTheNextFile) {
  const FailureCase& failure = GetParam();
  if (std::string(failure.name) == "write" && !kTestHooksBuilt) GTEST_SKIP() << "this build has no test hooks: no write can be made to fail on purpose";
  for (int category = 0; category < kResultCategoryCount; ++category) {
    Add(category, {"first " + std::to_string(category), "second " + std::to_string(category)});
  }
  const std::string failed = kFileNames[failure.category];
  if (std::string(failure.name) == "create") {
    // A directory that already has the file's name makes opening it for writing fail.
    std::filesystem::create_directory(root.Path() / "work" / failed);
  } else if (std::string(failure.name) == "count") {
    List(failure.category).countFails = true;
  } else if (std::string(failure.name) == "text") {
    // The index counts from 0: the first entry is still written and the second fails, which leaves
    // "first 3" in the BAD file.
    List(failure.category).textFailsAt = 1;
  } else if (std::string(failure.name) == "link") {
    // Writing through the link would fail with a full device and give "Error writing to". The
    // expected "Can't write to" shows that the link is refused before any write.
    std::filesystem::create_symlink("/dev/full", root.Path() / "work" / failed);
  } else if (std::string(failure.name) == "pipe") {
    // Opening a pipe for writing normally blocks until a reader appears, and there is none here,
    // so a plain open would hang the test.
    ASSERT_EQ(mkfifo((root.Path() / "work" / failed).c_str(), 0600), 0);
  } else {
    // The injected failure hits the first write, which belongs to the New list's file. The "write"
    // case must therefore name ResultNew.
    setenv("KORVELIN_FAIL_IO", "write:1:ENOSPC", 1);
    ReloadFailureInjection();
  }
  WriteReportFiles(dialog);
  unsetenv("KORVELIN_FAIL_IO");
  ReloadFailureInjection();
  EXPECT_EQ(MessageTexts(), Texts{failure.message});
  // A link or pipe in a report file's place is left as it is, never written through.
  if (std::string(failure.name) == "link") {
    EXPECT_TRUE(std::filesystem::is_symlink(root.Path() / "work" / failed));
  }
  if (std::string(failure.name) == "pipe") {
    EXPECT_TRUE(std::filesystem::is_fifo(root.Path() / "work" / failed));
  }
  for (int category = 0; category < kResultCategoryCount; ++category) {
    if (category == failure.category) continue;
    const std::string number = std::to_string(category);
    EXPECT_EQ(Read(kFileNames[category]), "first " + number + "\r\nsecond " + number + "\r\n");
  }
  // A null content skips this check, as for "create", where a directory sits in the file's place.
  if (failure.content != nullptr) {
    EXPECT_EQ(Read(failed), failure.content);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ReportFileFailureTest,
    ::testing::Values(
        FailureCase{"create", ResultDeleted, "Can't write to KORVELIN.DEL", nullptr},
        FailureCase{"count", ResultChanged, "Error getting count from CHG list box.", ""},
        FailureCase{"text", ResultBad, "Error getting text from BAD list box.", "first 3\r\n"},
        FailureCase{"write", ResultNew, "Error writing to KORVELIN.NEW", nullptr},
        FailureCase{"link", ResultNew, "Can't write to KORVELIN.NEW", nullptr},
        FailureCase{"pipe", ResultBad, "Can't write to KORVELIN.BAD", nullptr}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(ReportFilesTest, AWriteFailureToldOnlyAtClosingIsShown) {
  if (!kTestHooksBuilt) GTEST_SKIP() << "this build has no test hooks";
  Add(ResultNew, {"one", "two"});
  // The file layer's seam makes the first close of a written file fail, as a network file
  // system may report a lost write.
  setenv("KORVELIN_FAIL_IO", "close:1:EIO", 1);
  ReloadFailureInjection();
  // Writes a single file, so the first close is certain to be the one for KORVELIN.NEW.
  WriteReportFile(dialog, ResultNew, "NEW");
  unsetenv("KORVELIN_FAIL_IO");
  ReloadFailureInjection();
  EXPECT_EQ(MessageTexts(), Texts{"Error writing to KORVELIN.NEW"});
}

}  // namespace
