/*
 * Runs the loading and saving of a profile's path list against real files in a temporary work
 * directory. The fixture gives the dialog known start values, a test then puts a file in place or
 * fills the list control, and LoadPathList or SavePathList carries data between the two. Results
 * are read back from the dialog's switches, the control's entries, the bytes on disk and the
 * recorded message boxes. The boxes pile up in the dialog for the length of a test, so a test that
 * loads more than once has to tell old messages from new ones.
 */
#include "store/PathListFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/PathListDialog.h"
#include "resources/ControlIds.h"
#include "tests/support/SelectionFixture.h"
#include "tests/support/Unprivileged.h"

namespace {

using Entries = std::vector<std::string>;

// Compared character for character, so the run of blanks inside the text counts.
constexpr char kImproperFormat[] =
    "KORVELIN.PTH file improper format - it will be          overwritten if Save Paths is set";

// The main dialog with the start values of the set-up, working directory c:\work\.
class PathListFileTest : public SelectionTest {
 protected:
  // The directory has to exist on disk before a test saves, because saving into a missing one
  // fails.
  PathListFileTest() {
    MakeDirectories({"work"});
    std::snprintf(main.processValues.WorkDirectory, sizeof main.processValues.WorkDirectory,
                  "c:\\work\\");
    UseProfile("KORVELIN", EveryPath);
  }

  // Puts the switches back to their start values as well as changing the profile. Tests call it
  // again between a save and a load, so that the values seen afterwards come from the file and not
  // from what was set before saving.
  void UseProfile(const char* profile, int startMode) {
    std::snprintf(main.processValues.ProfileName, sizeof main.processValues.ProfileName, "%s",
                  profile);
    // Must follow the copy of the profile name, since the file name is built from it: daily gives
    // daily.PTH.
    BuildPathFileName(main);
    main.Recursive = 1;
    main.StorageMode = startMode;
    main.SavePaths = 1;
  }

  // Writes KORVELIN.PTH whatever the current profile is. A test of another profile or another
  // spelling of the name writes through root instead.
  void WriteFile(const std::string& content) { root.WriteFile("work/KORVELIN.PTH", content); }
  std::string ReadFile() const { return root.ReadFile("work/KORVELIN.PTH"); }

  // The texts of the boxes shown since the test began, oldest first, without their titles.
  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const MessageBoxRecord& box : main.MessageBoxes()) texts.push_back(box.text);
    return texts;
  }
};

TEST_F(PathListFileTest, FileNameIsTheProfileNameWithPth) {
  EXPECT_STREQ(main.PathFileName, "KORVELIN.PTH");
  UseProfile("daily", OneFile);
  EXPECT_STREQ(main.PathFileName, "daily.PTH");
}

// One file content and the state expected after loading it. The switches start as 1 and EveryPath,
// so a row expecting exactly these shows either that the file says the same or that it changed
// nothing.
struct LoadCase {
  const char* name;
  const char* content;  // nullptr: no file
  int recursive;
  int storageMode;
  Entries paths;
  // True when the format message must appear. It does not imply an empty list: paths read before
  // the fault stay.
  bool improper;
};

class LoadPathListTest : public PathListFileTest, public ::testing::WithParamInterface<LoadCase> {};

// Each row gets a new fixture, so the control is empty and no box has been shown before the load.
TEST_P(LoadPathListTest, LoadsSwitchesAndPaths) {
  const LoadCase& load = GetParam();
  if (load.content != nullptr) WriteFile(load.content);
  LoadPathList(main);
  EXPECT_EQ(main.Recursive, load.recursive);
  EXPECT_EQ(main.StorageMode, load.storageMode);
  // The file has no say over SavePaths, so the load must leave the flag on even after an improper
  // list.
  EXPECT_EQ(main.SavePaths, 1);
  EXPECT_EQ(PathList(), load.paths);
  if (load.improper) {
    ASSERT_EQ(main.MessageBoxes().size(), 1u);
    EXPECT_EQ(main.MessageBoxes()[0].text, kImproperFormat);
    EXPECT_EQ(main.MessageBoxes()[0].title, "KORVELIN.PTH Error");
  } else {
    EXPECT_TRUE(main.MessageBoxes().empty());
  }
}

// The mode line takes effect before the count is read: CountMissing is improper and still leaves 0
// and OneFile. The count bounds the reading, so "  +2 paths" takes c:\b and c:\a and leaves c:\c,
// while a count without digits acts as zero and is no error. Running out of lines is one: the huge
// count keeps its single path and reports. Entries come out sorted without regard to case, with
// equal names in file order, so B, b, a, A gives a, A, B, b.
INSTANTIATE_TEST_SUITE_P(
    Contents, LoadPathListTest,
    ::testing::Values(
        LoadCase{"NoFile", nullptr, 1, EveryPath, {}, false},
        LoadCase{"EmptyFile", "", 1, EveryPath, {}, false},
        LoadCase{"Recursive", "Recursive\r\n1\r\nc:\\data\r\n", 1, EveryPath, {"c:\\data\\"}, false},
        LoadCase{"NonRecursive", "Non-recursive\r\n1\r\nc:\\data\r\n", 0, EveryPath,
                 {"c:\\data\\"}, false},
        LoadCase{"RecursiveOne", "Recursive One\r\n1\r\nc:\\data\r\n", 1, OneFile,
                 {"c:\\data\\"}, false},
        LoadCase{"NonRecursiveOne", "Non-recursive One\r\n2\r\nc:\\\r\nc:\\data\r\n", 0, OneFile,
                 {"c:\\", "c:\\data\\"}, false},
        LoadCase{"PlainLineFeeds", "Non-recursive\n1\nc:\\data\n", 0, EveryPath, {"c:\\data\\"},
                 false},
        LoadCase{"ModeInOtherCase", "recursive\r\n1\r\nc:\\data\r\n", 1, EveryPath, {}, true},
        LoadCase{"ModeWithTrailingBlank", "Non-recursive \r\n1\r\nc:\\data\r\n", 1, EveryPath, {},
                 true},
        LoadCase{"ModeWithoutLineFeed", "Non-recursive", 1, EveryPath, {}, true},
        LoadCase{"UnknownMode", "Recursive Two\r\n1\r\nc:\\data\r\n", 1, EveryPath, {}, true},
        LoadCase{"CountMissing", "Non-recursive One\r\n", 0, OneFile, {}, true},
        LoadCase{"CountZero", "Non-recursive\r\n0\r\nc:\\data\r\n", 0, EveryPath, {}, false},
        LoadCase{"CountNegative", "Recursive One\r\n-2\r\nc:\\data\r\n", 1, OneFile, {}, false},
        LoadCase{"CountWithoutDigits", "Non-recursive\r\nmany\r\nc:\\data\r\n", 0, EveryPath, {},
                 false},
        LoadCase{"CountWithBlanksAndText", "Recursive\r\n  +2 paths\r\nc:\\b\r\nc:\\a\r\nc:\\c\r\n",
                 1, EveryPath, {"c:\\a\\", "c:\\b\\"}, false},
        LoadCase{"FewerPathsThanAnnounced", "Non-recursive\r\n3\r\nc:\\b\r\nc:\\a\r\n", 0,
                 EveryPath, {"c:\\a\\", "c:\\b\\"}, true},
        LoadCase{"HugeCount", "Recursive\r\n99999999999999999999\r\nc:\\a\r\n", 1, EveryPath,
                 {"c:\\a\\"}, true},
        LoadCase{"PathWithItsBackslash", "Recursive\r\n1\r\nc:\\data\\\r\n", 1, EveryPath,
                 {"c:\\data\\"}, false},
        LoadCase{"LastLineWithoutLineFeed", "Recursive\r\n2\r\nc:\\b\r\nc:\\data", 1, EveryPath,
                 {"c:\\b\\", "c:\\data\\"}, false},
        LoadCase{"ByteOrderMarkBeforeTheModeLine", "\xEF\xBB\xBFRecursive One\r\n1\r\nc:\\data\r\n", 1,
                 OneFile, {"c:\\data\\"}, false},
        LoadCase{"ByteOrderMarkTwice", "\xEF\xBB\xBF\xEF\xBB\xBFRecursive\r\n1\r\nc:\\data\r\n", 1, EveryPath,
                 {}, true},
        LoadCase{"CarriageReturnsOnly", "Recursive One\r1\rc:\\data\r", 1, EveryPath, {}, true},
        LoadCase{"EqualNamesInTheOrderOfTheFile", "Recursive\r\n4\r\nc:\\B\r\nc:\\b\r\nc:\\a\r\nc:\\A\r\n",
                 1, EveryPath, {"c:\\a\\", "c:\\A\\", "c:\\B\\", "c:\\b\\"}, false},
        LoadCase{"NeitherCheckedNorReduced",
                 "Recursive\r\n4\r\nC:\\Data\r\nc:\\a\r\nc:\\a\r\nc:\\a\\b\r\n", 1, EveryPath,
                 {"c:\\a\\", "c:\\a\\", "c:\\a\\b\\", "C:\\Data\\"}, false}),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return info.param.name; });

// A text with the NUL bytes it holds.
template <size_t N>
std::string Bytes(const char (&text)[N]) {
  // N counts the terminator the compiler appends, so N - 1 keeps the embedded NUL bytes and drops
  // only that one. A std::string made from the pointer alone would end at the first NUL.
  return std::string(text, N - 1);
}

// What the load answers, for the unattended run that must not start on a list it could not use.
TEST_F(PathListFileTest, TheLoadTellsAMissingAnImproperAndAnUnreadableList) {
  // Here the returned PathListLoad is checked next to the entries and messages. An empty file
  // counts as Missing, but a proper file announcing zero paths is Loaded, although both leave the
  // list empty without a message.
  struct Case {
    const char* name;
    std::string content;  // "<none>": no file; "<directory>": a directory of that name
    PathListLoad result;
    Entries paths;
    std::vector<std::string> messages;
  };
  const std::vector<Case> cases = {
      {"none", "<none>", PathListLoad::Missing, {}, {}},
      {"empty", "", PathListLoad::Missing, {}, {}},
      {"zero", "Recursive\r\n0\r\n", PathListLoad::Loaded, {}, {}},
      {"two", "Recursive\r\n2\r\nc:\\a\r\nc:\\c\r\n", PathListLoad::Loaded, {"c:\\a\\", "c:\\c\\"}, {}},
      {"improper", "Recursive Two\r\n", PathListLoad::Improper, {}, {kImproperFormat}},
      // A NUL byte makes the list improper instead of joining a path with the next line.
      {"nul in a path", Bytes("Recursive\r\n2\r\nc:\\a\0b\r\nc:\\c\r\n"), PathListLoad::Improper, {},
       {kImproperFormat}},
      // The paths before the faulty line are in the list, as they were when the message came.
      {"nul in a later path", Bytes("Recursive\r\n3\r\nc:\\c\r\nc:\\a\r\nc:\\b\0\r\n"),
       PathListLoad::Improper, {"c:\\a\\", "c:\\c\\"}, {kImproperFormat}},
      {"nul in the count", Bytes("Recursive\r\n1\0\r\nc:\\a\r\n"), PathListLoad::Improper, {}, {kImproperFormat}},
      {"nul in the mode line", Bytes("Recursive\0\r\n1\r\nc:\\a\r\n"), PathListLoad::Improper, {},
       {kImproperFormat}},
      {"directory", "<directory>", PathListLoad::Unreadable, {}, {"Can't read KORVELIN.PTH"}},
  };
  for (const Case& c : cases) {
    // All cases share one fixture, so the file or directory of the case before is removed and the
    // control emptied. Otherwise the case "none" would depend on its place in the table.
    std::filesystem::remove_all(root.Path() / "work/KORVELIN.PTH");
    FillPathList({});
    // Boxes of earlier cases are still recorded. Only those from this position on belong to the
    // current case.
    const size_t shown = main.MessageBoxes().size();
    if (c.content == "<directory>") {
      std::filesystem::create_directory(root.Path() / "work/KORVELIN.PTH");
    } else if (c.content != "<none>") {
      WriteFile(c.content);
    }
    EXPECT_EQ(LoadPathList(main), c.result) << c.name;
    EXPECT_EQ(PathList(), c.paths) << c.name;
    const std::vector<std::string> texts = MessageTexts();
    // Comparing the whole tail also catches an extra message, and for the silent cases any message
    // at all.
    EXPECT_EQ(std::vector<std::string>(texts.begin() + static_cast<long>(shown), texts.end()), c.messages) << c.name;
  }
}

// A link in the list's place is not written through, and stays as it is.
TEST_F(PathListFileTest, ALinkInTheListsPlaceIsNotWrittenThrough) {
  root.WriteFile("target", "other\n");
  // The link leads to an existing, writable file, so a plain open for writing would succeed and
  // overwrite target.
  std::filesystem::create_symlink(root.Path() / "target", root.Path() / "work/KORVELIN.PTH");
  FillPathList({"c:\\new\\"});
  EXPECT_FALSE(SavePathList(main));
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"Can't write to KORVELIN.PTH"}));
  EXPECT_EQ(root.ReadFile("target"), "other\n");
  EXPECT_TRUE(std::filesystem::is_symlink(root.Path() / "work/KORVELIN.PTH"));
}

// The mode line here lacks the word One. For the profile daily this must not turn OneFile into
// EveryPath, while the recursion switch and the paths are still taken from the file.
TEST_F(PathListFileTest, ModeLineNeverSelectsEveryPathForAnotherProfile) {
  UseProfile("daily", OneFile);
  root.WriteFile("work/daily.PTH", "Recursive\r\n1\r\nc:\\data\r\n");
  LoadPathList(main);
  EXPECT_EQ(main.StorageMode, OneFile);
  EXPECT_EQ(main.Recursive, 1);
  EXPECT_EQ(PathList(), (Entries{"c:\\data\\"}));
}

TEST_F(PathListFileTest, LinesTooLongForAPathArePassedOver) {
  // The limit is 259 characters with the closing backslash. The line of q has 3 + 256 = 259 before
  // the backslash is added and so comes to 260, one too many.
  std::string longest = "c:\\" + std::string(255, 'p');  // 258 characters, 259 with backslash
  WriteFile("Recursive\r\n3\r\nc:\\" + std::string(256, 'q') + "\r\n" + longest +
            "\r\nc:\\" + std::string(400, 'r') + "\r\n");
  LoadPathList(main);
  EXPECT_EQ(PathList(), (Entries{longest + "\\"}));
  // Three paths are announced and one is kept. No message appears, so the lines passed over still
  // count towards the three.
  EXPECT_TRUE(main.MessageBoxes().empty());
}

// The line starts with a valid mode word but runs to 9 + 300 = 309 characters. It must be refused,
// not cut to a length at which it might pass, and the message must come exactly once.
TEST_F(PathListFileTest, OverlongModeLineIsImproper) {
  WriteFile("Recursive" + std::string(300, ' ') + "\r\n0\r\n");
  LoadPathList(main);
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{kImproperFormat}));
}

// ---- Saving ------------------------------------------------------------------------------

TEST_F(PathListFileTest, SavesTheExampleAndLoadsItBack) {
  FillPathList({"c:\\data\\", "c:\\"});
  main.Recursive = 0;
  main.StorageMode = OneFile;
  EXPECT_TRUE(SavePathList(main));
  EXPECT_EQ(ReadFile(), "Non-recursive One\r\n2\r\nc:\\\r\nc:\\data\r\n");
  EXPECT_TRUE(main.MessageBoxes().empty());

  // Start values and an empty control again, all different from what was saved, so the checks
  // below can pass only through the file.
  UseProfile("KORVELIN", EveryPath);
  main.window->ResetContent(kIdPathList);
  LoadPathList(main);
  EXPECT_EQ(main.Recursive, 0);
  EXPECT_EQ(main.StorageMode, OneFile);
  EXPECT_EQ(PathList(), (Entries{"c:\\", "c:\\data\\"}));
  EXPECT_TRUE(main.MessageBoxes().empty());
}

// A pair of switches and the first line they must produce. The four rows cover both values of each
// switch.
struct SaveCase {
  int recursive;
  int storageMode;
  const char* modeLine;
};

class SaveModeTest : public PathListFileTest, public ::testing::WithParamInterface<SaveCase> {};

// An empty list is still written, with a count of 0, so the switches survive without any path.
// Loading it must not be mistaken for a damaged file.
TEST_P(SaveModeTest, EmptyListIsSavedAsModeAndZeroAndLoadsSilently) {
  main.Recursive = GetParam().recursive;
  main.StorageMode = GetParam().storageMode;
  EXPECT_TRUE(SavePathList(main));
  EXPECT_EQ(ReadFile(), std::string(GetParam().modeLine) + "\r\n0\r\n");

  UseProfile("KORVELIN", EveryPath);
  LoadPathList(main);
  EXPECT_EQ(main.Recursive, GetParam().recursive);
  EXPECT_EQ(main.StorageMode, GetParam().storageMode);
  EXPECT_TRUE(PathList().empty());
  EXPECT_TRUE(main.MessageBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, SaveModeTest,
                         ::testing::Values(SaveCase{1, EveryPath, "Recursive"},
                                           SaveCase{0, EveryPath, "Non-recursive"},
                                           SaveCase{1, OneFile, "Recursive One"},
                                           SaveCase{0, OneFile, "Non-recursive One"}));

TEST_F(PathListFileTest, LongestPathsAndMixedCaseRoundTrip) {
  std::string longest = "c:\\" + std::string(255, 'p') + "\\";
  ASSERT_EQ(longest.size(), 259u);
  FillPathList({longest, "C:\\Data\\", "d:\\", "c:\\a\\"});
  ASSERT_TRUE(SavePathList(main));
  main.window->ResetContent(kIdPathList);
  LoadPathList(main);
  EXPECT_EQ(PathList(), (Entries{"c:\\a\\", "C:\\Data\\", longest, "d:\\"}));
  EXPECT_TRUE(main.MessageBoxes().empty());
}

// Having nothing to do counts as success: the answer is true although the control and the file
// differ.
TEST_F(PathListFileTest, WithSavePathsOffTheFileIsLeftAlone) {
  WriteFile("Recursive\r\n1\r\nc:\\old\r\n");
  FillPathList({"c:\\new\\"});
  main.SavePaths = 0;
  EXPECT_TRUE(SavePathList(main));
  EXPECT_EQ(ReadFile(), "Recursive\r\n1\r\nc:\\old\r\n");
}

TEST_F(PathListFileTest, FileThatCannotBeCreatedIsReported) {
  // This directory is never created, so there is no place for the file. PathFileName stays as it
  // was, and the message names the file without its directory.
  std::snprintf(main.processValues.WorkDirectory, sizeof main.processValues.WorkDirectory,
                "c:\\missing\\");
  FillPathList({"c:\\new\\"});
  EXPECT_FALSE(SavePathList(main));
  ASSERT_EQ(main.MessageBoxes().size(), 1u);
  EXPECT_EQ(main.MessageBoxes()[0].text, "Can't write to KORVELIN.PTH");
  EXPECT_EQ(main.MessageBoxes()[0].title, "Korvelin Error");
}

TEST_F(PathListFileTest, FailedWriteLeavesTheOldFileWhole) {
  WriteFile("Recursive\r\n1\r\nc:\\old\r\n");
  FillPathList({"c:\\a\\", "c:\\b\\", "c:\\c\\"});
  // Makes the list control fail during the save, after the work has begun, so the disk itself is
  // not the cause.
  PathListControl().textFailsAt = 2;
  EXPECT_FALSE(SavePathList(main));
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"Can't write to KORVELIN.PTH"}));
  EXPECT_EQ(ReadFile(), "Recursive\r\n1\r\nc:\\old\r\n");
  // The old file must be the only entry in the directory: a half-written temporary file left
  // behind would make it two.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root.Path() / "work"),
                          std::filesystem::directory_iterator()),
            1);
}

// Saving must respect the mode of the file itself. The other user owns the directory too and could
// replace the file there, so a save that only swapped files would get past the read-only mode.
TEST_F(PathListFileTest, AReadOnlyFileIsLeftAsItIsForWhoMayNotWriteIt) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  namespace fs = std::filesystem;
  const fs::path file = root.Path() / "work" / "KORVELIN.PTH";
  WriteFile("Recursive\r\n1\r\nc:\\old\r\n");
  // Only root may give files away, which is one reason for the skip above.
  for (const fs::path& owned : {root.Path() / "work", file}) ASSERT_EQ(chown(owned.c_str(), 65534, 65534), 0);
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  FillPathList({"c:\\new\\"});
  {
    // The other identity lasts for this block only. The save after it runs as root again.
    Unprivileged nobody;
    // Without this check a failed switch of user would leave root saving, and the refusal expected
    // next would be tested for nobody.
    ASSERT_TRUE(nobody.Holds());
    EXPECT_FALSE(SavePathList(main));
  }
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"Can't write to KORVELIN.PTH"}));
  EXPECT_EQ(ReadFile(), "Recursive\r\n1\r\nc:\\old\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(root.Path() / "work"), fs::directory_iterator()), 1);
  // Root writes it, as a plain open would let it, and the file keeps its mode.
  EXPECT_TRUE(SavePathList(main));
  EXPECT_EQ(ReadFile(), "Recursive\r\n1\r\nc:\\new\r\n");
  // The mode must still be read-only after root's save, so new content may not bring a new file's
  // default mode with it.
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

TEST_F(PathListFileTest, ReplacesAnOlderFileOfAnyCaseCompletely) {
  // The old list is longer than the new one, so a file overwritten without being cut or replaced
  // would show leftover paths.
  root.WriteFile("work/Korvelin.pth", "Recursive\r\n5\r\nc:\\1\r\nc:\\2\r\nc:\\3\r\nc:\\4\r\nc:\\5\r\n");
  FillPathList({"c:\\x\\"});
  ASSERT_TRUE(SavePathList(main));
  EXPECT_EQ(root.ReadFile("work/Korvelin.pth"), "Recursive\r\n1\r\nc:\\x\r\n");
  // A second file differing only in case would leave it open which of the two a later load finds.
  EXPECT_FALSE(root.Exists("work/KORVELIN.PTH"));
}

TEST_F(PathListFileTest, SavePathsCheckBoxFollowsTheFlag) {
  // The box and the flag both start as on, and each toggle must move them together. A second
  // toggle shows that the way back works too.
  main.window->SetCheck(kIdSavePaths, 1);
  ToggleSavePaths(main);
  EXPECT_EQ(main.SavePaths, 0);
  EXPECT_EQ(main.window->GetCheck(kIdSavePaths), 0);
  ToggleSavePaths(main);
  EXPECT_EQ(main.SavePaths, 1);
  EXPECT_EQ(main.window->GetCheck(kIdSavePaths), 1);
}

}  // namespace
