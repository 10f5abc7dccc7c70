/*
 * Tests how the main dialog's path list is edited: redundant entries are removed, a browsed path
 * is added, a clicked one is deleted, and the list is expanded into its subdirectories when
 * recursion goes off. Each test fills the list control, sets state such as Recursive, BrowsePath
 * or Busy, calls the function under test, and reads back the list and, where they matter, the
 * message boxes and controls. Expected lists are in the control's own order, which need not be the
 * order of insertion. Faults set on the control make insertions fail, so the error paths run
 * without a huge list.
 */
#include "app/PathListDialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/BrowserDialog.h"
#include "platform/ui/WindowConstants.h"
#include "resources/ControlIds.h"
#include "tests/support/SelectionFixture.h"

namespace {

using Entries = std::vector<std::string>;

// ---- RemoveRedundantPaths ----------------------------------------------------------------

struct RedundancyCase {
  // Becomes the suffix of the test's name, so it must be unique in its suite and hold only
  // letters, digits and underscores.
  const char* name;
  Entries list;  // inserted in this order
  int recursive;
  // In the control's order, since the comparison is entry by entry.
  Entries expected;
};

// WithParamInterface rather than TestWithParam, because SelectionTest is already a test fixture
// and a second Test base would be ambiguous.
class RemoveRedundantPathsTest : public SelectionTest,
                                 public ::testing::WithParamInterface<RedundancyCase> {};

TEST_P(RemoveRedundantPathsTest, KeepsWhatNoOtherEntryRepeatsOrCovers) {
  FillPathList(GetParam().list);
  main.Recursive = GetParam().recursive;
  RemoveRedundantPaths(main);
  EXPECT_EQ(PathList(), GetParam().expected);
}

// The expected order ignores case, and entries equal but for case stay as inserted: Data, data,
// DATA, where byte order would put DATA first. Elsewhere the character after a common prefix
// decides: '-' comes before '2', '2' before the backslash, and the backslash before '_'. Removal,
// unlike the order, does respect case, so none of those three entries repeats or covers another.
INSTANTIATE_TEST_SUITE_P(
    Lists, RemoveRedundantPathsTest,
    ::testing::Values(
        RedundancyCase{"Empty", {}, 1, {}},
        RedundancyCase{"OneEntry", {"c:\\data\\"}, 1, {"c:\\data\\"}},
        RedundancyCase{"DuplicatesGoWithRecursiveOff",
                       {"c:\\a\\", "c:\\a\\b\\", "c:\\a\\", "c:\\a\\b\\", "c:\\a\\b\\"},
                       0,
                       {"c:\\a\\", "c:\\a\\b\\"}},
        RedundancyCase{"NestedStayWithRecursiveOff",
                       {"c:\\data\\", "c:\\data\\sub\\", "c:\\data2\\", "c:\\data-old\\"},
                       0,
                       {"c:\\data-old\\", "c:\\data2\\", "c:\\data\\", "c:\\data\\sub\\"}},
        RedundancyCase{"CoveredGoWithRecursiveOnButNotNeighboursWithLongerNames",
                       {"c:\\data\\sub\\x\\", "c:\\data\\", "c:\\data\\sub\\", "c:\\data2\\",
                        "c:\\data-old\\", "c:\\data_new\\", "c:\\data\\zz\\"},
                       1,
                       {"c:\\data-old\\", "c:\\data2\\", "c:\\data\\", "c:\\data_new\\"}},
        RedundancyCase{"DriveRootCoversItsDriveOnly",
                       {"c:\\a\\", "d:\\a\\", "c:\\", "c:\\z\\y\\", "d:\\a\\b\\"},
                       1,
                       {"c:\\", "d:\\a\\"}},
        RedundancyCase{"EntriesDifferingInCaseNeitherRepeatNorCover",
                       {"c:\\Data\\", "c:\\data\\", "c:\\DATA\\"},
                       1,
                       {"c:\\Data\\", "c:\\data\\", "c:\\DATA\\"}},
        RedundancyCase{"CaseMatters",
                       {"c:\\Data\\", "c:\\data\\sub\\"},
                       1,
                       {"c:\\Data\\", "c:\\data\\sub\\"}}),
    [](const ::testing::TestParamInfo<RedundancyCase>& info) { return info.param.name; });

// ---- AddPath and DeleteSelectedPath ------------------------------------------------------

struct AddCase {
  const char* name;
  Entries list;
  int recursive;
  // Placed in BrowsePath, from which AddPath takes the path to add.
  const char* added;
  Entries expected;
};

class AddPathTest : public SelectionTest, public ::testing::WithParamInterface<AddCase> {};

TEST_P(AddPathTest, AddsTheBrowsedPathAndRemovesWhatIsRedundant) {
  FillPathList(GetParam().list);
  main.Recursive = GetParam().recursive;
  // The path goes in as an argument of "%s", so a percent sign in it would not be read as a
  // format, and the size bounds the copy.
  std::snprintf(main.BrowsePath, sizeof main.BrowsePath, "%s", GetParam().added);
  AddPath(main);
  EXPECT_EQ(PathList(), GetParam().expected);
  // The browsed path stays as it was even when the entry just added is dropped as covered.
  EXPECT_STREQ(main.BrowsePath, GetParam().added);
  EXPECT_TRUE(main.MessageBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AddPathTest,
    ::testing::Values(
        AddCase{"ToAnEmptyList", {}, 1, "c:\\data\\", {"c:\\data\\"}},
        AddCase{"TwiceRecursive", {"c:\\data\\"}, 1, "c:\\data\\", {"c:\\data\\"}},
        AddCase{"TwiceNonRecursive", {"c:\\data\\"}, 0, "c:\\data\\", {"c:\\data\\"}},
        AddCase{"CoveredOneGoesAtOnce", {"c:\\data\\"}, 1, "c:\\data\\sub\\", {"c:\\data\\"}},
        AddCase{"CoveredOneStaysNonRecursive",
                {"c:\\data\\"},
                0,
                "c:\\data\\sub\\",
                {"c:\\data\\", "c:\\data\\sub\\"}},
        AddCase{"CoverReplacesWhatItCovers",
                {"c:\\data\\a\\", "c:\\data\\b\\", "c:\\other\\"},
                1,
                "c:\\data\\",
                {"c:\\data\\", "c:\\other\\"}},
        AddCase{"MissingDirectoryIsAddedAllTheSame", {}, 1, "c:\\no\\such\\", {"c:\\no\\such\\"}}),
    [](const ::testing::TestParamInfo<AddCase>& info) { return info.param.name; });

TEST_F(SelectionTest, FailedAdditionIsSilentAndStillRemovesDuplicates) {
  FillPathList({"c:\\a\\", "c:\\a\\", "c:\\b\\"});
  PathListControl().capacity = 3;
  main.Recursive = 1;
  Browse("c:\\");
  AddPath(main);
  EXPECT_EQ(PathList(), (Entries{"c:\\a\\", "c:\\b\\"}));
  EXPECT_TRUE(main.MessageBoxes().empty());
}

TEST_F(SelectionTest, ClickingAnEntryDeletesItUnlessBusy) {
  FillPathList({"c:\\a\\", "c:\\b\\", "c:\\c\\"});
  // Nothing is selected yet, so there is nothing to delete.
  DeleteSelectedPath(main);
  EXPECT_EQ(PathList().size(), 3u);
  main.window->SetSelIndex(kIdPathList, 1);
  main.Busy = 1;
  DeleteSelectedPath(main);
  EXPECT_EQ(PathList().size(), 3u);
  // Nothing stays selected, so that the next click on the same entry is a change of selection.
  EXPECT_EQ(main.window->GetSelIndex(kIdPathList), LB_ERR);
  // The refused click cleared the selection, so it has to be set again before the deletion can
  // work.
  main.Busy = 0;
  main.window->SetSelIndex(kIdPathList, 1);
  DeleteSelectedPath(main);
  EXPECT_EQ(PathList(), (Entries{"c:\\a\\", "c:\\c\\"}));
  EXPECT_EQ(main.window->GetSelIndex(kIdPathList), LB_ERR);
}

// ---- ToggleRecursive and ExpandPathList --------------------------------------------------

class ExpansionTest : public SelectionTest {
 protected:
  ExpansionTest() {
    // Names on disk have mixed case, while the list is expected to show them in lower case. The
    // link "up" leads from Tools/lib back to Tools, so an expansion that followed links would go
    // round in a loop, and bin-link would list Bin's tree a second time.
    MakeDirectories({"Tools/Bin/x/deep", "Tools/lib", "Tools/.git/objects", "Tools/Zeta",
                     "Other/one"});
    // A plain file, which must not turn up among the directories.
    root.WriteFile("Tools/readme.txt", "r");
    std::filesystem::create_directory_symlink("..", root.Path() / "Tools/lib/up");
    std::filesystem::create_directory_symlink("Bin", root.Path() / "Tools/bin-link");
    // A directory other than the one the tests mostly expand, so that a browse path left changed
    // by the expansion would show.
    Browse("c:\\other\\");
    main.Recursive = 1;
  }

  // An expansion, whether completed or cut short by an error, must leave these controls usable.
  void ExpectControlsEnabled(bool enabled) {
    for (int id : {kIdBegin, kIdAddPath, kIdDriveSelector, kIdDirectoryList, kIdAdvancedOptions}) {
      EXPECT_EQ(main.window->IsItemEnabled(id), enabled) << "control " << id;
    }
  }
};

TEST_F(ExpansionTest, SwitchingRecursiveOffListsTheWholeTreeAndOnAgainRestoresTheList) {
  FillPathList({"c:\\tools\\", "c:\\other\\one\\"});
  ToggleRecursive(main);
  EXPECT_EQ(main.Recursive, 0);
  EXPECT_EQ(main.window->GetCheck(kIdRecursive), 0);
  // Hidden directories and symbolic links to directories are not entered.
  EXPECT_EQ(PathList(), (Entries{"c:\\other\\one\\", "c:\\tools\\", "c:\\tools\\bin\\",
                                 "c:\\tools\\bin\\x\\", "c:\\tools\\bin\\x\\deep\\",
                                 "c:\\tools\\lib\\", "c:\\tools\\zeta\\"}));
  EXPECT_STREQ(main.BrowsePath, "c:\\other\\");
  EXPECT_EQ(main.window->ItemText(kIdBrowsePath), "c:\\other\\");
  EXPECT_EQ(DirectoryList(), (Entries{" <..>", "[one]"}));
  ExpectControlsEnabled(true);
  EXPECT_EQ(main.Busy, 0);
  EXPECT_EQ(main.pumpingLoops, 0);
  EXPECT_TRUE(main.MessageBoxes().empty());

  ToggleRecursive(main);
  EXPECT_EQ(main.Recursive, 1);
  EXPECT_EQ(main.window->GetCheck(kIdRecursive), 1);
  EXPECT_EQ(PathList(), (Entries{"c:\\other\\one\\", "c:\\tools\\"}));
  EXPECT_EQ(main.Busy, 0);
}

TEST_F(ExpansionTest, DriveRootIsExpandedWithoutAParentEntry) {
  FillPathList({"c:\\"});
  // ExpandPathList is called directly, without ToggleRecursive, so the flag that the fixture sets
  // to 1 is cleared by hand.
  main.Recursive = 0;
  ExpandPathList(main);
  EXPECT_EQ(PathList(), (Entries{"c:\\", "c:\\other\\", "c:\\other\\one\\", "c:\\tools\\",
                                 "c:\\tools\\bin\\", "c:\\tools\\bin\\x\\",
                                 "c:\\tools\\bin\\x\\deep\\", "c:\\tools\\lib\\",
                                 "c:\\tools\\zeta\\"}));
}

// Expansion does not look for duplicates: bin is expanded once as an entry of its own and once
// more below c:\tools\, so bin, x and deep each appear twice.
TEST_F(ExpansionTest, SubdirectoriesAlreadyListedAreInsertedAgain) {
  FillPathList({"c:\\tools\\bin\\", "c:\\tools\\"});
  main.Recursive = 0;
  ExpandPathList(main);
  EXPECT_EQ(PathList(), (Entries{"c:\\tools\\", "c:\\tools\\bin\\", "c:\\tools\\bin\\",
                                 "c:\\tools\\bin\\x\\", "c:\\tools\\bin\\x\\",
                                 "c:\\tools\\bin\\x\\deep\\", "c:\\tools\\bin\\x\\deep\\",
                                 "c:\\tools\\lib\\", "c:\\tools\\zeta\\"}));
}

// The entry for the missing directory itself stays in the list, and no message is shown.
TEST_F(ExpansionTest, DirectoriesThatCannotBeReadContributeNothing) {
  FillPathList({"c:\\gone\\", "c:\\other\\"});
  main.Recursive = 0;
  ExpandPathList(main);
  EXPECT_EQ(PathList(), (Entries{"c:\\gone\\", "c:\\other\\", "c:\\other\\one\\"}));
  EXPECT_TRUE(main.MessageBoxes().empty());
}

struct InsertionFailureCase {
  const char* name;
  // SIZE_MAX here means that the list never fills up, and in insertErrorAt that no insertion meets
  // an error.
  size_t capacity;
  size_t insertErrorAt;
  const char* message;
};

class InsertionFailureTest : public ExpansionTest,
                             public ::testing::WithParamInterface<InsertionFailureCase> {};

TEST_P(InsertionFailureTest, FailedInsertionIsReportedAndEndsTheExpansion) {
  FillPathList({"c:\\tools\\"});
  // Set after the list is filled, so that the faults strike the expansion and not the preparation.
  PathListControl().capacity = GetParam().capacity;
  PathListControl().insertErrorAt = GetParam().insertErrorAt;
  ToggleRecursive(main);
  // c:\tools\ lists bin, lib and zeta; the third insertion fails, and bin is not expanded.
  EXPECT_EQ(PathList(), (Entries{"c:\\tools\\", "c:\\tools\\bin\\", "c:\\tools\\lib\\"}));
  ASSERT_EQ(main.MessageBoxes().size(), 1u);
  EXPECT_EQ(main.MessageBoxes()[0].text, GetParam().message);
  EXPECT_EQ(main.MessageBoxes()[0].title, "Korvelin Error");
  // Recursion stays off although the expansion is incomplete.
  EXPECT_EQ(main.Recursive, 0);
  EXPECT_STREQ(main.BrowsePath, "c:\\other\\");
  ExpectControlsEnabled(true);
  EXPECT_EQ(main.Busy, 0);
}

// Both faults hit the insertion of zeta, so one expected list serves both: a capacity of 3 is used
// up by tools, bin and lib. Only the message tells a full list from any other error.
INSTANTIATE_TEST_SUITE_P(
    Failures, InsertionFailureTest,
    ::testing::Values(
        InsertionFailureCase{"OutOfSpace", 3, SIZE_MAX,
                             "Out of space in file list - not all paths shown\r"
                             "Make list Recursive again before you click Begin"},
        InsertionFailureCase{"Error", SIZE_MAX, 3, "Error writing to file list"}),
    [](const ::testing::TestParamInfo<InsertionFailureCase>& info) { return info.param.name; });

TEST_F(SelectionTest, PathsTooLongAreLeftOutAndReportedOncePerExpansion) {
  // c:\ + 200 characters + \ is 204 characters; subdirectories of 56 characters would make
  // 261, one of 55 exactly 260, one of 54 exactly 259.
  std::string longName(200, 'd');
  MakeDirectories({longName + "/" + std::string(56, 'b'), longName + "/" + std::string(55, 'c'),
                   longName + "/" + std::string(54, 'a'), "short/" + std::string(249, 'e')});
  std::string directory = "c:\\" + longName + "\\";
  FillPathList({directory, "c:\\short\\"});
  ExpandPathList(main);
  std::string fits = directory + std::string(54, 'a') + "\\";
  EXPECT_EQ(PathList(), (Entries{directory, fits, "c:\\short\\", "c:\\short\\" + std::string(249, 'e') + "\\"}));
  // Two paths are too long, the ones of 261 and 260 characters, but only one message appears.
  ASSERT_EQ(main.MessageBoxes().size(), 1u);
  std::string tooLong = directory + std::string(56, 'b') + "\\";
  EXPECT_EQ(main.MessageBoxes()[0].text, "Path too long - not added: " + tooLong.substr(0, 200));
  EXPECT_EQ(main.MessageBoxes()[0].title, "Korvelin Error");

  // A new expansion reports again.
  FillPathList({directory});
  ExpandPathList(main);
  // The message boxes add up over the test: one from each expansion.
  EXPECT_EQ(main.MessageBoxes().size(), 2u);
}

}  // namespace
