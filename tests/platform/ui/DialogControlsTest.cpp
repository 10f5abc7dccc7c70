/*
 * Calls a dialog's control functions directly, without an event loop, and reads the resulting
 * state back. The fixture creates the dialog from the shared test templates for each test, so
 * changes to lists, focus and fault settings do not reach the next one. The lookup test stands
 * outside the fixture because it installs templates of its own, and it puts the shared ones back
 * when it is done.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/renderers/headless/HeadlessRenderer.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/WindowConstants.h"
#include "tests/platform/ui/TestTemplates.h"

namespace {

class DialogControlsTest : public ::testing::Test {
 protected:
  // The name is in lower case on purpose of the lookup: the template test relies on this spelling
  // to show that case does not matter.
  DialogControlsTest() : dialog(nullptr, (InstallTestTemplates(), "layertest")) {
    SetRenderer(&renderer);
    dialog.Create();
  }
  ~DialogControlsTest() override { SetRenderer(nullptr); }

  std::vector<std::string> Entries(int id) {
    std::vector<std::string> texts;
    for (int i = 0; i < dialog.GetCount(id); ++i) texts.push_back(dialog.GetText(id, i));
    return texts;
  }

  HeadlessRenderer renderer;
  TDialog dialog;
};

TEST_F(DialogControlsTest, TemplateIsFoundWithoutRegardToCaseAndBuildsEveryControlInOrder) {
  // This has to be an ASSERT, since the loop uses one index for both the dialog's controls and the
  // template's table.
  ASSERT_EQ(dialog.Controls().size(), std::size(kTestControls));
  for (size_t i = 0; i < dialog.Controls().size(); ++i) {
    const Control& control = dialog.Controls()[i];
    EXPECT_EQ(control.id, kTestControls[i].id);
    EXPECT_EQ(control.text, kTestControls[i].text);
    EXPECT_EQ(control.visible, (kTestControls[i].style & kStyleVisible) != 0);
    EXPECT_EQ(control.placement,
              RectFromPosition(kTestControls[i].x, kTestControls[i].y, kTestControls[i].width,
                               kTestControls[i].height));
  }
  EXPECT_EQ(dialog.Caption(), "Layer test");
}

TEST_F(DialogControlsTest, SortedListsInsertCaseInsensitivelyAndPlainListsAppend) {
  // "[A]" and "[a]" are equal without regard to case and keep the order in which they were added,
  // so a new entry goes behind its equals.
  for (const char* text : {"[b]", " <..>", "[A]", "[a]", "[c]"}) {
    dialog.AddString(kTestSortedList, text);
    dialog.AddString(kTestPlainList, text);
  }
  EXPECT_EQ(Entries(kTestSortedList),
            (std::vector<std::string>{" <..>", "[A]", "[a]", "[b]", "[c]"}));
  EXPECT_EQ(Entries(kTestPlainList),
            (std::vector<std::string>{"[b]", " <..>", "[A]", "[a]", "[c]"}));
}

TEST_F(DialogControlsTest, SelectionFollowsItsEntryThroughInsertionsAndDeletions) {
  // With "d" selected at 1, adding "a" in front moves it to 2 and adding "z" behind leaves it
  // there. Deleting entry 0 leaves four entries, which is the answer, and brings "d" back to 1.
  // Deleting "d" itself leaves no selection.
  for (const char* text : {"b", "d", "f"}) dialog.AddString(kTestSortedList, text);
  ASSERT_EQ(dialog.SetSelIndex(kTestSortedList, 1), 1);  // "d"
  dialog.AddString(kTestSortedList, "a");
  EXPECT_EQ(dialog.GetSelIndex(kTestSortedList), 2);
  dialog.AddString(kTestSortedList, "z");
  EXPECT_EQ(dialog.GetSelIndex(kTestSortedList), 2);
  EXPECT_EQ(dialog.DeleteString(kTestSortedList, 0), 4);
  EXPECT_EQ(dialog.GetSelIndex(kTestSortedList), 1);
  dialog.DeleteString(kTestSortedList, 1);
  EXPECT_EQ(dialog.GetSelIndex(kTestSortedList), LB_ERR);
  EXPECT_EQ(dialog.SetSelIndex(kTestSortedList, 10), LB_ERR);
  dialog.ResetContent(kTestSortedList);
  EXPECT_EQ(dialog.GetCount(kTestSortedList), 0);
}

TEST_F(DialogControlsTest, ListsReportBothInsertionFailuresAndQueryFailures) {
  Control* list = dialog.FindControl(kTestPlainList);
  // Two entries fill the list, so the third is refused with LB_ERRSPACE.
  list->capacity = 2;
  EXPECT_EQ(dialog.AddString(kTestPlainList, "one"), 0);
  EXPECT_EQ(dialog.AddString(kTestPlainList, "two"), 1);
  EXPECT_EQ(dialog.AddString(kTestPlainList, "three"), LB_ERRSPACE);
  list->capacity = SIZE_MAX;
  // With the capacity lifted, the failure can only come from this setting: "three" would go in at
  // position 2. It answers LB_ERR, not LB_ERRSPACE, and the count stays at 2.
  list->insertErrorAt = 2;
  EXPECT_EQ(dialog.AddString(kTestPlainList, "three"), LB_ERR);
  EXPECT_EQ(dialog.GetCount(kTestPlainList), 2);

  char buffer[4];
  EXPECT_EQ(dialog.GetText(kTestPlainList, 1, buffer, sizeof buffer), 3);
  EXPECT_STREQ(buffer, "two");
  // A size of 3 leaves room for two characters and the terminator. A caller can notice the cut
  // because the answer, 3, is not less than the size it passed.
  EXPECT_EQ(dialog.GetText(kTestPlainList, 0, buffer, 3), 3);  // cut, full length answered
  EXPECT_STREQ(buffer, "on");
  // The fault settings stay on once set, so they come after the reads that must succeed.
  list->textFailsAt = 1;
  EXPECT_EQ(dialog.GetText(kTestPlainList, 1, buffer, sizeof buffer), LB_ERR);
  list->countFails = true;
  EXPECT_EQ(dialog.GetCount(kTestPlainList), LB_ERR);
  EXPECT_EQ(dialog.AddString(kTestStatic, "x"), LB_ERR);  // not a list
  EXPECT_EQ(dialog.AddString(999, "x"), LB_ERR);          // no such control
}

TEST_F(DialogControlsTest, HidingOrDisablingTheFocusedControlTakesTheFocusAway) {
  dialog.SetFocusItem(kTestButton);
  EXPECT_EQ(dialog.FocusedItem(), kTestButton);
  dialog.ShowItem(kTestButton, false);
  EXPECT_EQ(dialog.FocusedItem(), 0);
  // The button must be visible and focused again, or the disabling below would prove nothing.
  dialog.ShowItem(kTestButton, true);
  dialog.SetFocusItem(kTestButton);
  dialog.EnableItem(kTestButton, false);
  EXPECT_EQ(dialog.FocusedItem(), 0);
}

TEST_F(DialogControlsTest, BaseCommandTableClosesOnOkAndCancelOnly) {
  // False means the command was not handled. IDOK is refused here too, because it comes with a
  // notification other than a click.
  EXPECT_FALSE(dialog.DispatchCommand(kTestButton, kNotifyClicked));
  EXPECT_FALSE(dialog.DispatchCommand(IDOK, kNotifySelectionChanged));
  EXPECT_TRUE(dialog.IsWindow());
  EXPECT_TRUE(dialog.DispatchCommand(IDCANCEL, kNotifyClicked));
  EXPECT_FALSE(dialog.IsWindow());
  EXPECT_EQ(dialog.ResultCode(), IDCANCEL);
}

}  // namespace

// Lookups by id answer the first control of that id, as the template lists them, also where ids
// repeat (static texts commonly share one); ids the template lacks find nothing. The same for
// close ids (looked up in a table) and for ids spread too wide for one.
TEST(DialogControlLookupTest, EveryIdFindsItsFirstControlAndOtherIdsNothing) {
  // With spread 1 the ids lie between -1 and 9; with 1000000 the largest is 9000000.
  for (const int spread : {1, 1000000}) {
    SCOPED_TRACE(spread);
    const int other = 9 * spread;
    // The installed template table points to these locals, so they must live as long as a dialog
    // built from them.
    const ControlTemplate controls[] = {
        {7, ControlKind::PushButton, "First", 0, 0, 40, 12, kStyleVisible},
        {-1, ControlKind::StaticText, "Label", 0, 14, 40, 8, kStyleVisible},
        {other, ControlKind::ListBox, "", 0, 24, 40, 40, kStyleVisible},
        {-1, ControlKind::StaticText, "Other label", 0, 66, 40, 8, kStyleVisible},
        {7, ControlKind::PushButton, "Second", 0, 76, 40, 12, kStyleVisible},
    };
    const DialogTemplate lookupTemplate = {"LookupTest", "Lookup", 0, 0, 100, 100, 0, "Sans", 8, controls};
    const DialogTemplate* const templates[] = {&lookupTemplate};
    InstallDialogTemplates(templates);
    HeadlessRenderer renderer;
    SetRenderer(&renderer);
    {
      TDialog dialog(nullptr, "LookupTest");
      EXPECT_EQ(dialog.FindControl(7), nullptr) << "no controls before the dialog is created";
      dialog.Create();
      // Reading through a const reference selects the const overload of FindControl, which must
      // agree with the other one.
      const TDialog& constant = dialog;
      const struct {
        int id;
        int index;  // -1: none
      } expected[] = {{7, 0}, {-1, 1}, {other, 2}, {8, -1}, {-2, -1}, {0, -1}, {other + 1, -1}, {other - 1, -1}};
      // Id 7 sits at 0 and 4 and must give 0; -1 sits at 1 and 3 and must give 1. The ids just
      // beside other must find nothing.
      for (const auto& test : expected) {
        SCOPED_TRACE(test.id);
        const Control* want = test.index < 0 ? nullptr : &dialog.Controls()[static_cast<size_t>(test.index)];
        EXPECT_EQ(dialog.FindControl(test.id), want);
        EXPECT_EQ(constant.FindControl(test.id), want);
      }
      dialog.SetItemText(7, "Changed");
      EXPECT_EQ(dialog.Controls()[0].text, "Changed");
      EXPECT_EQ(dialog.Controls()[4].text, "Second");
      EXPECT_EQ(dialog.AddString(other, "entry"), 0);
      EXPECT_EQ(dialog.GetCount(other), 1);
      EXPECT_EQ(dialog.GetCount(8), LB_ERR);
    }
    SetRenderer(nullptr);
  }
  // The templates installed in the loop were local to it, so the shared ones replace them before
  // another test looks a name up.
  InstallTestTemplates();
}
