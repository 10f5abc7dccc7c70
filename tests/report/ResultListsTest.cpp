/*
 * Exercises how entries enter the dialog's result lists, what happens when a list can take no
 * more, and how one list is enlarged over the others. Trouble moves in one direction: a failing
 * file list is switched off and reported in the Errors list, while a failing Errors list shows a
 * message box and stops the run. The tests provoke this by limiting a control's capacity or by
 * making a chosen insert fail. The enlarge tests rely on the placements that the fixture captures
 * before each test.
 */
#include "report/ResultLists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/WindowConstants.h"
#include "resources/ControlIds.h"
#include "tests/support/ListItems.h"
#include "tests/support/MainDialogFixture.h"

namespace {

using Texts = std::vector<std::string>;

class ResultListsTest : public ::testing::Test {
 protected:
  ResultListsTest() {
    // Abort starts visible, so a test can tell whether a failure hid it or left it alone.
    dialog.Dialog().ShowItem(kIdAbort, true);
    // Records the lists' own rectangles while nothing is enlarged; ToggleEnlargedList is later
    // expected to bring them back.
    CaptureListPlacements(dialog);
  }
  Control& List(int category) { return *dialog.Dialog().FindControl(ResultListIds[category]); }

  MainDialogFixture dialog;
};

TEST_F(ResultListsTest, EntriesKeepTheirOrderAndTheNewestIsSelected) {
  AddResultEntry(dialog, ResultChanged, "c:\\b.txt");
  AddResultEntry(dialog, ResultChanged, "c:\\a.txt");
  EXPECT_EQ(dialog.Entries(kIdChangedList), (Texts{"c:\\b.txt", "c:\\a.txt"}));
  EXPECT_EQ(dialog.Dialog().GetSelIndex(kIdChangedList), 1);
  EXPECT_TRUE(dialog.Entries(kIdNewList).empty());
}

TEST_F(ResultListsTest, EveryListHoldsAHundredThousandEntriesAndThenIsFull) {
  // Both lists are filled exactly to capacity, which must not yet count as a failure:
  // StopRequested is still 0 afterwards.
  for (int category : {ResultBad, ResultErrors}) {
    for (int k = 0; k < kResultListCapacity; ++k) AddResultEntry(dialog, category, "entry", "/real/entry");
  }
  EXPECT_EQ(dialog.Dialog().GetCount(kIdBadList), kResultListCapacity);
  EXPECT_EQ(ItemFilePath(dialog.Dialog(), kIdBadList, kResultListCapacity - 1), "/real/entry");
  EXPECT_EQ(dialog.StopRequested, 0);

  // A full file list says so where the Errors list has no room either: nothing is added, the run
  // goes on. Then the full Errors list itself stops the run.
  AddResultEntry(dialog, ResultBad, "one more");
  EXPECT_EQ(dialog.listEnabled[ResultBad], 0);
  EXPECT_EQ(dialog.StopRequested, 1);
  EXPECT_EQ(dialog.listEnabled[ResultErrors], 0);
  ASSERT_EQ(dialog.MessageBoxes().size(), 1u);
  EXPECT_EQ(dialog.MessageBoxes()[0].text, "Error list full - too many errors - program aborted.");
  EXPECT_EQ(dialog.Dialog().GetCount(kIdBadList), kResultListCapacity);
  EXPECT_EQ(dialog.Dialog().GetCount(kIdErrorsList), kResultListCapacity);
}

TEST_F(ResultListsTest, AFileListAtItsCapacityTellsTheErrorsList) {
  for (int k = 0; k < kResultListCapacity; ++k) AddResultEntry(dialog, ResultNew, "entry");
  AddResultEntry(dialog, ResultNew, "one more");
  EXPECT_EQ(dialog.Entries(kIdErrorsList), Texts{"New file list is full, some New files not shown"});
  EXPECT_EQ(dialog.StopRequested, 0);
}

struct FileListFailure {
  int category;
  // True limits the control's capacity, false makes an insert fail with a general error; the two
  // lead to different messages.
  bool outOfSpace;
  const char* message;
};

class FileListFailureTest : public ResultListsTest,
                            public ::testing::WithParamInterface<FileListFailure> {};

TEST_P(FileListFailureTest, ReportsOnceInTheErrorsListAndDropsLaterEntries) {
  const FileListFailure& failure = GetParam();
  if (failure.outOfSpace) {
    List(failure.category).capacity = 1;
  } else {
    // Counted from 0, so "first" goes in and "second" fails, just as with a capacity of 1 in the
    // other branch.
    List(failure.category).insertErrorAt = 1;
  }
  AddResultEntry(dialog, failure.category, "first");
  AddResultEntry(dialog, failure.category, "second");
  // The list is already off by now. A second report here would show up as an extra line in the
  // Errors list.
  AddResultEntry(dialog, failure.category, "third");
  EXPECT_EQ(dialog.Entries(ResultListIds[failure.category]), Texts{"first"});
  EXPECT_EQ(dialog.Entries(kIdErrorsList), Texts{failure.message});
  EXPECT_EQ(dialog.listEnabled[failure.category], 0);
  EXPECT_EQ(dialog.listEnabled[ResultErrors], 1);
  EXPECT_EQ(dialog.StopRequested, 0);
  EXPECT_TRUE(dialog.MessageBoxes().empty());
  EXPECT_TRUE(dialog.Dialog().IsItemVisible(kIdAbort));
}

INSTANTIATE_TEST_SUITE_P(
    EveryFileList, FileListFailureTest,
    ::testing::Values(
        FileListFailure{ResultNew, true, "New file list is full, some New files not shown"},
        FileListFailure{ResultDeleted, true,
                        "Deleted file list is full, some Deleted files not shown"},
        FileListFailure{ResultChanged, false, "Error writing to Changed file list"},
        FileListFailure{ResultBad, false, "Error writing to Bad file list"},
        FileListFailure{ResultBad, true, "Bad file list is full, some Bad files not shown"}));

struct ErrorsListFailure {
  bool outOfSpace;
  const char* message;
};

class ErrorsListFailureTest : public ResultListsTest,
                              public ::testing::WithParamInterface<ErrorsListFailure> {};

TEST_P(ErrorsListFailureTest, ShowsOneMessageBoxStopsTheRunAndHidesAbort) {
  if (GetParam().outOfSpace) {
    List(ResultErrors).capacity = 2;
  } else {
    List(ResultErrors).insertErrorAt = 2;
  }
  // "e3" is the entry that fails in both variants. "e4" meets a list already switched off and must
  // not bring up a second message box.
  for (const char* text : {"e1", "e2", "e3", "e4"}) AddResultEntry(dialog, ResultErrors, text);
  EXPECT_EQ(dialog.Entries(kIdErrorsList), (Texts{"e1", "e2"}));
  ASSERT_EQ(dialog.MessageBoxes().size(), 1u);
  EXPECT_EQ(dialog.MessageBoxes()[0].text, GetParam().message);
  EXPECT_EQ(dialog.MessageBoxes()[0].title, "Korvelin Error");
  EXPECT_EQ(dialog.StopRequested, 1);
  EXPECT_EQ(dialog.listEnabled[ResultErrors], 0);
  EXPECT_FALSE(dialog.Dialog().IsItemVisible(kIdAbort));

  // A file list failing now has nowhere to report and does not stop anything more.
  dialog.StopRequested = 0;
  // With no room at all, the very first entry fails. StopRequested was reset just above, so a new
  // stop request would be noticed.
  List(ResultNew).capacity = 0;
  AddResultEntry(dialog, ResultNew, "lost");
  EXPECT_EQ(dialog.listEnabled[ResultNew], 0);
  EXPECT_EQ(dialog.Entries(kIdErrorsList), (Texts{"e1", "e2"}));
  EXPECT_EQ(dialog.MessageBoxes().size(), 1u);
  EXPECT_EQ(dialog.StopRequested, 0);
}

INSTANTIATE_TEST_SUITE_P(
    BothFailures, ErrorsListFailureTest,
    ::testing::Values(
        ErrorsListFailure{true, "Error list full - too many errors - program aborted."},
        ErrorsListFailure{false, "Error writing to error list - program aborted."}));

TEST_F(ResultListsTest, CapturedPlacementsAreTheTemplateRectangles) {
  EXPECT_EQ(dialog.areaTop, 0);
  EXPECT_EQ(dialog.areaBottom, 219);
  // Each list is placed 44 below the one before, and the last bottom, 219, is also the bottom of
  // the whole area.
  EXPECT_EQ(std::vector<int>(dialog.listTop, dialog.listTop + 5),
            (std::vector<int>{0, 44, 88, 132, 176}));
  EXPECT_EQ(std::vector<int>(dialog.listBottom, dialog.listBottom + 5),
            (std::vector<int>{43, 87, 131, 175, 219}));
  EXPECT_EQ(dialog.enlargedList, 0);
}

TEST_F(ResultListsTest, EnlargeSwitchAndRestoreMoveListsAndGreyLabels) {
  TDialog& window = dialog.Dialog();
  // The checks below read visibility, so the lists are all made visible first and do not depend on
  // how the dialog starts.
  for (int id : ResultListIds) window.ShowItem(id, true);
  AddResultEntry(dialog, ResultNew, "kept while hidden");

  ToggleEnlargedList(dialog, ResultBad);
  // The field holds the category plus one, because 0 means that no list is enlarged. Without the
  // offset, an enlarged New list, category 0, could not be told from none.
  EXPECT_EQ(dialog.enlargedList, ResultBad + 1);
  // An enlarged list keeps its left and right edges, 36 and 388, and takes the captured area's top
  // and bottom, 0 and 219.
  EXPECT_EQ(window.GetPlacement(kIdBadList), (Rect{36, 0, 388, 219}));
  for (int k = 0; k < kResultCategoryCount; ++k) {
    EXPECT_EQ(window.IsItemVisible(ResultListIds[k]), k == ResultBad) << k;
    EXPECT_EQ(window.IsItemEnabled(ResultLabelIds[k]), k == ResultBad) << k;
    // The label buttons stay enabled while the other labels are grey.
    EXPECT_TRUE(window.IsItemEnabled(ResultLabelButtonIds[k]));
  }

  // Another label switches at once; the list hidden before keeps its enlarged rectangle.
  ToggleEnlargedList(dialog, ResultNew);
  EXPECT_EQ(dialog.enlargedList, ResultNew + 1);
  EXPECT_EQ(window.GetPlacement(kIdNewList), (Rect{36, 0, 388, 219}));
  EXPECT_EQ(window.GetPlacement(kIdBadList), (Rect{36, 0, 388, 219}));
  EXPECT_FALSE(window.IsItemVisible(kIdBadList));
  AddResultEntry(dialog, ResultBad, "added while hidden");

  // Toggling the list that is already enlarged restores the normal view; toggling a different one,
  // as above, switches.
  ToggleEnlargedList(dialog, ResultNew);
  EXPECT_EQ(dialog.enlargedList, 0);
  // Tops and bottoms are those captured by the fixture. The Bad list, still at its enlarged size
  // while hidden, must return to its own place too.
  const Rect own[] = {{36, 0, 388, 43},
                      {36, 44, 388, 87},
                      {36, 88, 388, 131},
                      {36, 132, 388, 175},
                      {36, 176, 388, 219}};
  for (int k = 0; k < kResultCategoryCount; ++k) {
    EXPECT_EQ(window.GetPlacement(ResultListIds[k]), own[k]) << k;
    EXPECT_TRUE(window.IsItemVisible(ResultListIds[k]));
    EXPECT_TRUE(window.IsItemEnabled(ResultLabelIds[k]));
  }
  // Entries added while a list was hidden must survive the moving, hiding and showing.
  EXPECT_EQ(dialog.Entries(kIdNewList), Texts{"kept while hidden"});
  EXPECT_EQ(dialog.Entries(kIdBadList), Texts{"added while hidden"});
}

}  // namespace
