/*
 * Checks the state a dialog keeps for its controls, mostly without any input or message loop:
 * building from a template, list contents and selection, focus, the base commands and lookup by
 * id. The fixture installs the shared templates and a headless renderer, then creates one dialog
 * that the tests change through its id-based calls. Bulk additions are held against the result of
 * adding the same texts singly. The lookup test installs templates of its own and puts the shared
 * ones back at the end.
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
  // The comma expression installs the templates before the dialog's constructor gets the name, and
  // the renderer is set before Create runs. The lower-case name is deliberate: the first test
  // relies on it being matched without regard to case.
  DialogControlsTest() : dialog(nullptr, (InstallTestTemplates(), "layertest")) {
    SetRenderer(&renderer);
    dialog.Create();
  }
  // This body runs before the members are destroyed, so the renderer is no longer set when the
  // dialog and the renderer object go.
  ~DialogControlsTest() override { SetRenderer(nullptr); }

  // Reads the list back through the public calls, in list order. A failing count is LB_ERR, which
  // is negative, so the loop does not run and the result is empty.
  std::vector<std::string> Entries(int id) {
    std::vector<std::string> texts;
    for (int i = 0; i < dialog.GetCount(id); ++i) texts.push_back(dialog.GetText(id, i));
    return texts;
  }

  // Declared before the dialog so that it is destroyed after it.
  HeadlessRenderer renderer;
  TDialog dialog;
};

TEST_F(DialogControlsTest, TemplateIsFoundWithoutRegardToCaseAndBuildsEveryControlInOrder) {
  ASSERT_EQ(dialog.Controls().size(), std::size(kTestControls));
  for (size_t i = 0; i < dialog.Controls().size(); ++i) {
    const Control& control = dialog.Controls()[i];
    EXPECT_EQ(control.id, kTestControls[i].id);
    EXPECT_EQ(control.text, kTestControls[i].text);
    // Controls without the visible style are still built and keep their place in the order; they
    // only start hidden.
    EXPECT_EQ(control.visible, (kTestControls[i].style & kStyleVisible) != 0);
    EXPECT_EQ(control.placement,
              RectFromPosition(kTestControls[i].x, kTestControls[i].y, kTestControls[i].width,
                               kTestControls[i].height));
  }
  EXPECT_EQ(dialog.Caption(), "Layer test");
}

TEST_F(DialogControlsTest, SortedListsInsertCaseInsensitivelyAndPlainListsAppend) {
  for (const char* text : {"[b]", " <..>", "[A]", "[a]", "[c]"}) {
    dialog.AddString(kTestSortedList, text);
    dialog.AddString(kTestPlainList, text);
  }
  // The space sorts before the bracket, so the parent entry leads. "[A]" and "[a]" count as equal
  // and stay in the order they were added.
  EXPECT_EQ(Entries(kTestSortedList),
            (std::vector<std::string>{" <..>", "[A]", "[a]", "[b]", "[c]"}));
  EXPECT_EQ(Entries(kTestPlainList),
            (std::vector<std::string>{"[b]", " <..>", "[A]", "[a]", "[c]"}));
}

TEST_F(DialogControlsTest, SelectionFollowsItsEntryThroughInsertionsAndDeletions) {
  for (const char* text : {"b", "d", "f"}) dialog.AddString(kTestSortedList, text);
  ASSERT_EQ(dialog.SetSelIndex(kTestSortedList, 1), 1);  // "d"
  // "a" goes in front of the selected "d", which moves from index 1 to 2. The "z" added next lands
  // behind it and moves nothing.
  dialog.AddString(kTestSortedList, "a");
  EXPECT_EQ(dialog.GetSelIndex(kTestSortedList), 2);
  dialog.AddString(kTestSortedList, "z");
  EXPECT_EQ(dialog.GetSelIndex(kTestSortedList), 2);
  // The answer is the number of entries left: a, b, d, f, z less one makes 4. "d" moves back to
  // index 1.
  EXPECT_EQ(dialog.DeleteString(kTestSortedList, 0), 4);
  EXPECT_EQ(dialog.GetSelIndex(kTestSortedList), 1);
  // Deleting the selected entry itself clears the selection instead of passing it to a neighbour.
  dialog.DeleteString(kTestSortedList, 1);
  EXPECT_EQ(dialog.GetSelIndex(kTestSortedList), LB_ERR);
  EXPECT_EQ(dialog.SetSelIndex(kTestSortedList, 10), LB_ERR);
  dialog.ResetContent(kTestSortedList);
  EXPECT_EQ(dialog.GetCount(kTestSortedList), 0);
}

TEST_F(DialogControlsTest, ListsReportBothInsertionFailuresAndQueryFailures) {
  Control* list = dialog.FindControl(kTestPlainList);
  // The limits and failure switches are fields of the control, so a test sets them directly to
  // provoke each error. With a capacity of 2, the third addition answers LB_ERRSPACE.
  list->capacity = 2;
  EXPECT_EQ(dialog.AddString(kTestPlainList, "one"), 0);
  EXPECT_EQ(dialog.AddString(kTestPlainList, "two"), 1);
  EXPECT_EQ(dialog.AddString(kTestPlainList, "three"), LB_ERRSPACE);
  list->capacity = SIZE_MAX;
  // The list already holds 2 entries, so the next insertion meets this size and fails with LB_ERR,
  // a different answer from a full list, and the count stays at 2.
  list->insertErrorAt = 2;
  EXPECT_EQ(dialog.AddString(kTestPlainList, "three"), LB_ERR);
  EXPECT_EQ(dialog.GetCount(kTestPlainList), 2);

  char buffer[4];
  // The answer is the text's length without the terminator; "two" and its terminator fill the four
  // bytes exactly.
  EXPECT_EQ(dialog.GetText(kTestPlainList, 1, buffer, sizeof buffer), 3);
  EXPECT_STREQ(buffer, "two");
  EXPECT_EQ(dialog.GetText(kTestPlainList, 0, buffer, 3), 3);  // cut, full length answered
  EXPECT_STREQ(buffer, "on");
  list->textFailsAt = 1;
  EXPECT_EQ(dialog.GetText(kTestPlainList, 1, buffer, sizeof buffer), LB_ERR);
  list->countFails = true;
  EXPECT_EQ(dialog.GetCount(kTestPlainList), LB_ERR);
  EXPECT_EQ(dialog.AddString(kTestStatic, "x"), LB_ERR);  // not a list
  EXPECT_EQ(dialog.AddString(999, "x"), LB_ERR);          // no such control
}

// Adding many texts at once gives the list that adding them one by one gives: in name order
// with equal names in the order they came (entries already there first), and only as many as
// the list's limits let one-by-one additions take, the first ones.
TEST_F(DialogControlsTest, AddingManyTextsAtOnceGivesTheListOfAddingThemOneByOne) {
  // One bulk addition: what the list holds before, its limits while the texts are added, and the
  // entries and number of additions expected after.
  struct Case {
    const char* name;
    int id;
    std::vector<std::string> present;  // added one by one before
    std::vector<std::string> texts;
    size_t capacity;
    size_t insertErrorAt;
    std::vector<std::string> entries;
    size_t added;
  };
  // The limits count the entries already present. With a capacity of 4 and "m" there, "z", "a" and
  // "y" fit and "b" is left out, though it would sort before "y". With an insertion error at size
  // 2, "z" brings the list from 1 to 2 and "a" then fails. An error at size 1 is not met by a list
  // that starts with 2.
  const std::vector<Case> cases = {
      {"into an empty list, equal names in their order", kTestSortedList, {},
       {"b\\", "A\\", "c\\", "a\\", "B\\"}, SIZE_MAX, SIZE_MAX,
       {"A\\", "a\\", "b\\", "B\\", "c\\"}, 5},
      {"among entries, after the equal ones there", kTestSortedList, {"b", "D"},
       {"e", "a", "d", "c", "B"}, SIZE_MAX, SIZE_MAX, {"a", "b", "B", "c", "D", "d", "e"}, 5},
      {"already in order behind the entries", kTestSortedList, {"a"}, {"b", "c", "c"},
       SIZE_MAX, SIZE_MAX, {"a", "b", "c", "c"}, 3},
      {"a drop-down list sorts as well", kTestCombo, {"m"}, {"z", "a"}, SIZE_MAX, SIZE_MAX,
       {"a", "m", "z"}, 2},
      {"a plain list appends in their order", kTestPlainList, {"m"}, {"b", "a"}, SIZE_MAX,
       SIZE_MAX, {"m", "b", "a"}, 2},
      {"a full list takes the first ones", kTestSortedList, {"m"}, {"z", "a", "y", "b"}, 4,
       SIZE_MAX, {"a", "m", "y", "z"}, 3},
      {"a list already full takes none", kTestSortedList, {"m", "n"}, {"a"}, 2, SIZE_MAX,
       {"m", "n"}, 0},
      {"an insertion error ends the additions", kTestSortedList, {"m"}, {"z", "a", "b"},
       SIZE_MAX, 2, {"m", "z"}, 1},
      {"an error at a size already passed never comes", kTestSortedList, {"m", "n"}, {"b", "a"},
       SIZE_MAX, 1, {"a", "b", "m", "n"}, 2},
  };
  for (const Case& c : cases) {
    dialog.ResetContent(c.id);
    Control* list = dialog.FindControl(c.id);
    // The cases share one dialog, so limits left by the case before must be lifted before the
    // present entries are added; this case's own limits follow only after that.
    list->capacity = SIZE_MAX;
    list->insertErrorAt = SIZE_MAX;
    for (const std::string& text : c.present) dialog.AddString(c.id, text.c_str());
    list->capacity = c.capacity;
    list->insertErrorAt = c.insertErrorAt;
    EXPECT_EQ(dialog.AddStrings(c.id, c.texts), c.added) << c.name;
    EXPECT_EQ(Entries(c.id), c.entries) << c.name;
  }
  EXPECT_EQ(dialog.AddStrings(kTestStatic, {"x"}), 0u);  // not a list
  EXPECT_EQ(dialog.AddStrings(999, {"x"}), 0u);          // no such control
}

// Thousands of texts in no order, many of equal names, into a list that holds some already and
// grows past the size of its storage blocks; the selection stays on its entry.
TEST_F(DialogControlsTest, AManyTextsAdditionOfALongListMatchesOneByOneAdditions) {
  // The reference list: it gets the same texts one at a time. The fixture has already installed
  // the templates and the renderer it needs.
  TDialog single(nullptr, "layertest");
  single.Create();
  std::vector<std::string> texts;
  // A fixed start value gives the same texts on each run; the unsigned arithmetic wraps by
  // definition.
  unsigned state = 12345;
  for (int i = 0; i < 3000; ++i) {
    state = state * 1103515245u + 12345u;
    // 3000 texts share at most 700 directory numbers, so names must repeat. The capital drive
    // letter given to some of them makes equal names tell apart, which lets the comparison see a
    // wrong order among equals.
    std::string text = "c:\\dir" + std::to_string((state >> 16) % 700) + "\\";
    if ((state >> 8) % 3 == 0) text[0] = 'C';
    texts.push_back(text);
  }
  for (const char* text : {"c:\\dir350\\", "C:\\dir1\\", "c:\\zzz\\"}) {
    dialog.AddString(kTestSortedList, text);
    single.AddString(kTestSortedList, text);
  }
  ASSERT_EQ(dialog.SetSelIndex(kTestSortedList, 1), 1);  // "c:\dir350\"
  for (const std::string& text : texts) single.AddString(kTestSortedList, text.c_str());
  EXPECT_EQ(dialog.AddStrings(kTestSortedList, texts), texts.size());
  std::vector<std::string> expected;
  for (int i = 0; i < single.GetCount(kTestSortedList); ++i) expected.push_back(single.GetText(kTestSortedList, i));
  EXPECT_EQ(Entries(kTestSortedList), expected);
  // Equal names added later go behind the entry that was there first, so the selection must still
  // read with the small drive letter.
  EXPECT_EQ(dialog.GetText(kTestSortedList, dialog.GetSelIndex(kTestSortedList)), "c:\\dir350\\");
}

TEST_F(DialogControlsTest, HidingOrDisablingTheFocusedControlTakesTheFocusAway) {
  dialog.SetFocusItem(kTestButton);
  EXPECT_EQ(dialog.FocusedItem(), kTestButton);
  dialog.ShowItem(kTestButton, false);
  EXPECT_EQ(dialog.FocusedItem(), 0);
  // Shown and focused again, so that disabling is tested from a focused button as hiding was.
  dialog.ShowItem(kTestButton, true);
  dialog.SetFocusItem(kTestButton);
  dialog.EnableItem(kTestButton, false);
  EXPECT_EQ(dialog.FocusedItem(), 0);
}

TEST_F(DialogControlsTest, BaseCommandTableClosesOnOkAndCancelOnly) {
  // False means the command was not handled. An OK id with a notification other than a click does
  // not close the dialog either.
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
  for (const int spread : {1, 1000000}) {
    SCOPED_TRACE(spread);
    // 9 in the first round and 9000000 in the second, so the ids run from -1 up to either value.
    const int other = 9 * spread;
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
      const TDialog& constant = dialog;
      const struct {
        // The ids without a control lie between and just beyond the existing ones. With a spread
        // of 1, other - 1 is 8 again; with the large spread it is 8999999.
        int id;
        int index;  // -1: none
      } expected[] = {{7, 0}, {-1, 1}, {other, 2}, {8, -1}, {-2, -1}, {0, -1}, {other + 1, -1}, {other - 1, -1}};
      for (const auto& test : expected) {
        SCOPED_TRACE(test.id);
        const Control* want = test.index < 0 ? nullptr : &dialog.Controls()[static_cast<size_t>(test.index)];
        EXPECT_EQ(dialog.FindControl(test.id), want);
        EXPECT_EQ(constant.FindControl(test.id), want);
      }
      // Changes by id reach the first control of that id alone: index 0 changes, while index 4,
      // which also has id 7, keeps its text.
      dialog.SetItemText(7, "Changed");
      EXPECT_EQ(dialog.Controls()[0].text, "Changed");
      EXPECT_EQ(dialog.Controls()[4].text, "Second");
      EXPECT_EQ(dialog.AddString(other, "entry"), 0);
      EXPECT_EQ(dialog.GetCount(other), 1);
      EXPECT_EQ(dialog.GetCount(8), LB_ERR);
    }
    SetRenderer(nullptr);
  }
  // The templates installed above are locals of the loop, so the shared ones are put back for
  // later tests.
  InstallTestTemplates();
}
