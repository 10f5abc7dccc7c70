/*
 * Checks how clicks, keys and list choices turn into commands and changes of control state. Each
 * test hands an input function to Deliver, which runs a short application loop so that the queued
 * commands reach RecordingDialog, and then compares the recorded list. Marks, selection and focus
 * stay in the fixture's dialog from one Deliver to the next within a test, so the order of the
 * inputs matters. Type-ahead is checked by calling it directly, since it answers an index and
 * sends nothing.
 */
#include "platform/ui/Input.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/renderers/headless/HeadlessRenderer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/WindowConstants.h"
#include "tests/platform/ui/TestTemplates.h"

namespace {

// A dialog that records every command it is sent.
class RecordingDialog : public TDialog {
 public:
  RecordingDialog() : TDialog(nullptr, (InstallTestTemplates(), "LayerTest")) {}
  // Answers each command as handled and does not call the base dialog, so OK and cancel are
  // recorded without closing the dialog and later inputs still find it open.
  bool DispatchCommand(int id, int notification) override {
    commands.emplace_back(id, notification);
    return true;
  }
  std::vector<std::pair<int, int>> commands;
};

// Input queues commands on the running application; this one runs only to collect them.
class InputTest : public ::testing::Test {
 protected:
  InputTest() {
    SetRenderer(&renderer);
    dialog.Create();
  }
  ~InputTest() override { SetRenderer(nullptr); }

  // Returns the commands one input caused. The first wait of the loop runs the input and returns,
  // which lets the loop deliver what was queued; the next wait finds no input left and destroys
  // the main window, ending the run. The parameter is a plain function pointer, so the lambdas
  // passed here cannot capture anything.
  std::vector<std::pair<int, int>> Deliver(void (*input)(RecordingDialog&)) {
    // Commands of an earlier input in the same test must not count towards this one.
    dialog.commands.clear();
    struct Collector : TApplication {
      RecordingDialog* dialog = nullptr;
      void (*input)(RecordingDialog&) = nullptr;
      void InitMainWindow() override {
        // The frame exists only to give the loop a main window. The dialog is not its client, so
        // destroying the frame leaves the dialog for the next input.
        auto* frame = new TFrameWindow(nullptr, "", nullptr, false);
        SetMainWindow(frame);
      }
    } application;
    application.dialog = &dialog;
    application.input = input;
    renderer.onWait = [&](TApplication& running) {
      if (application.input != nullptr) {
        application.input(dialog);
        // Null marks the input as given; without this it would run again at each wait and the loop
        // would not end.
        application.input = nullptr;
        return;
      }
      running.GetMainWindow()->Destroy();
    };
    application.Run();
    return dialog.commands;
  }

  // Declared before the dialog, so it is destroyed after it.
  HeadlessRenderer renderer;
  RecordingDialog dialog;
};

using Commands = std::vector<std::pair<int, int>>;

TEST_F(InputTest, ClicksSendClickedAndOnlyAutomaticBoxesChangeTheirOwnMarks) {
  EXPECT_EQ(Deliver([](RecordingDialog& d) { ClickControl(d, kTestCheck); }),
            (Commands{{kTestCheck, kNotifyClicked}}));
  // A plain check box reports the click and leaves its mark to the program; it still takes the
  // focus. The automatic one below goes from 0 to 1 and back to 0 by itself.
  EXPECT_EQ(dialog.GetCheck(kTestCheck), 0);
  EXPECT_EQ(dialog.FocusedItem(), kTestCheck);
  Deliver([](RecordingDialog& d) { ClickControl(d, kTestAutoCheck); });
  EXPECT_EQ(dialog.GetCheck(kTestAutoCheck), 1);
  Deliver([](RecordingDialog& d) { ClickControl(d, kTestAutoCheck); });
  EXPECT_EQ(dialog.GetCheck(kTestAutoCheck), 0);
  EXPECT_EQ(Deliver([](RecordingDialog& d) { ClickControl(d, kTestOwnerDrawn); }),
            (Commands{{kTestOwnerDrawn, kNotifyClicked}}));
  // A click on a static text sends nothing.
  EXPECT_EQ(Deliver([](RecordingDialog& d) { ClickControl(d, kTestStatic); }), Commands{});
}

TEST_F(InputTest, AutomaticRadioButtonsUncheckTheRestOfTheirGroupOnly) {
  // Marked by hand first, so that a click which cleared marks beyond its own group would show.
  dialog.SetCheck(kTestRadioOther, 1);
  Deliver([](RecordingDialog& d) { ClickControl(d, kTestRadioA); });
  EXPECT_EQ(dialog.GetCheck(kTestRadioA), 1);
  Deliver([](RecordingDialog& d) { ClickControl(d, kTestRadioB); });
  EXPECT_EQ(dialog.GetCheck(kTestRadioA), 0);
  EXPECT_EQ(dialog.GetCheck(kTestRadioB), 1);
  EXPECT_EQ(dialog.GetCheck(kTestRadioOther), 1);  // its own group
}

TEST_F(InputTest, HiddenAndDisabledControlsTakeNoInput) {
  EXPECT_EQ(Deliver([](RecordingDialog& d) { ClickControl(d, kTestHiddenButton); }), Commands{});
  dialog.EnableItem(kTestButton, false);
  EXPECT_EQ(Deliver([](RecordingDialog& d) { ClickControl(d, kTestButton); }), Commands{});
  // The disabled button is refused by its key as well as by the mouse.
  EXPECT_EQ(Deliver([](RecordingDialog& d) { PressMnemonic(d, 'g'); }), Commands{});
  EXPECT_EQ(Deliver([](RecordingDialog& d) { PressMnemonic(d, 'H'); }), Commands{});
}

TEST_F(InputTest, ListSelectionNotifiesOnlyForNotifyingListsAndDropDowns) {
  for (int id : {kTestSortedList, kTestPlainList, kTestCombo}) dialog.AddString(id, "entry");
  EXPECT_EQ(Deliver([](RecordingDialog& d) { ChooseListEntry(d, kTestSortedList, 0); }),
            (Commands{{kTestSortedList, kNotifySelectionChanged}}));
  // Without the notify style the selection still moves, as the next check shows; only the command
  // is left out.
  EXPECT_EQ(Deliver([](RecordingDialog& d) { ChooseListEntry(d, kTestPlainList, 0); }),
            Commands{});
  EXPECT_EQ(dialog.GetSelIndex(kTestPlainList), 0);
  EXPECT_EQ(Deliver([](RecordingDialog& d) { ChooseListEntry(d, kTestCombo, 0); }),
            (Commands{{kTestCombo, kNotifySelectionChanged}}));
  // The list has one entry, so index 5 does not exist and the choice is ignored.
  EXPECT_EQ(Deliver([](RecordingDialog& d) { ChooseListEntry(d, kTestCombo, 5); }), Commands{});
}

TEST_F(InputTest, EnterPressesTheFocusedPushButtonOtherwiseSendsOk) {
  EXPECT_EQ(Deliver([](RecordingDialog& d) { PressEnter(d); }),
            (Commands{{IDOK, kNotifyClicked}}));
  dialog.SetFocusItem(kTestButton);
  EXPECT_EQ(Deliver([](RecordingDialog& d) { PressEnter(d); }),
            (Commands{{kTestButton, kNotifyClicked}}));
  // A focused check box does not take Enter as a push button does, so OK is sent again. Escape
  // below sends cancel with the same focus.
  dialog.SetFocusItem(kTestCheck);
  EXPECT_EQ(Deliver([](RecordingDialog& d) { PressEnter(d); }),
            (Commands{{IDOK, kNotifyClicked}}));
  EXPECT_EQ(Deliver([](RecordingDialog& d) { PressEscape(d); }),
            (Commands{{IDCANCEL, kNotifyClicked}}));
}

TEST_F(InputTest, MnemonicsClickTheMarkedControlInEitherCase) {
  EXPECT_EQ(Deliver([](RecordingDialog& d) { PressMnemonic(d, 'G'); }),
            (Commands{{kTestButton, kNotifyClicked}}));
  EXPECT_EQ(Deliver([](RecordingDialog& d) { PressMnemonic(d, 'x'); }),
            (Commands{{kTestOwnerDrawn, kNotifyClicked}}));
  // No control is marked with this letter, so nothing is sent.
  EXPECT_EQ(Deliver([](RecordingDialog& d) { PressMnemonic(d, 'q'); }), Commands{});
}

TEST_F(InputTest, AMnemonicOfAPushButtonLeavesTheFocusWhereItWasOthersTakeIt) {
  // The focus starts on a list, so the test can tell a push button's key, which leaves it there,
  // from the check box's key, which moves it.
  dialog.SetFocusItem(kTestSortedList);
  EXPECT_EQ(Deliver([](RecordingDialog& d) { PressMnemonic(d, 'g'); }),
            (Commands{{kTestButton, kNotifyClicked}}));
  EXPECT_EQ(dialog.FocusedItem(), kTestSortedList);
  EXPECT_EQ(Deliver([](RecordingDialog& d) { PressMnemonic(d, 'm'); }),
            (Commands{{kTestCheck, kNotifyClicked}}));
  EXPECT_EQ(dialog.FocusedItem(), kTestCheck);
  // A click on the button itself takes the focus, as a click does.
  Deliver([](RecordingDialog& d) { ClickControl(d, kTestButton); });
  EXPECT_EQ(dialog.FocusedItem(), kTestButton);
}

TEST_F(InputTest, APressChoosesAnEntryOnceAndTheSecondPressOfADoubleClickNothing) {
  for (const char* text : {"alpha", "bravo", "charlie"}) dialog.AddString(kTestSortedList, text);
  EXPECT_EQ(Deliver([](RecordingDialog& d) { PressListEntry(d, kTestSortedList, 1, false); }),
            (Commands{{kTestSortedList, kNotifySelectionChanged}}));
  EXPECT_EQ(dialog.GetSelIndex(kTestSortedList), 1);
  // The second press of the double click, wherever it lands, and the selected entry again.
  EXPECT_EQ(Deliver([](RecordingDialog& d) { PressListEntry(d, kTestSortedList, 2, true); }), Commands{});
  EXPECT_EQ(Deliver([](RecordingDialog& d) { PressListEntry(d, kTestSortedList, 1, false); }), Commands{});
  EXPECT_EQ(dialog.GetSelIndex(kTestSortedList), 1);
  // The list has three entries, so a press at index 7 hits none of them.
  EXPECT_EQ(Deliver([](RecordingDialog& d) { PressListEntry(d, kTestSortedList, 7, false); }), Commands{});
}

// The text typed so far, the index of the marked entry (-1 for none) and the index expected as
// answer, where -1 means that no entry matches.
struct TypeAheadCase {
  const char* typed;
  int from;
  int expected;
};

// Built on InputTest, so each case gets a fresh dialog with empty lists and no selection.
class TypeAheadTest : public InputTest, public ::testing::WithParamInterface<TypeAheadCase> {};

// Entries as the three lists of the main window have them: bracketed names, the parent
// entry and drive-form paths.
TEST_P(TypeAheadTest, MovesTheMarkToTheMatchingEntryAndChoosesNothing) {
  // The cases below count on this order: indices 0 to 6, from the parent entry to the drive path.
  for (const char* text : {" <..>", "[bravo]", "[Beta]", "[charlie]", "c:\\alpha\\", "c:\\cab\\",
                           "d:\\"}) {
    dialog.AddString(kTestPlainList, text);
  }
  const TypeAheadCase& typed = GetParam();
  EXPECT_EQ(TypeAheadEntry(dialog, kTestPlainList, typed.from, typed.typed), typed.expected)
      << typed.typed << " from " << typed.from;
  // The call only answers where the mark should go; selecting that entry is left to the caller.
  EXPECT_EQ(dialog.GetSelIndex(kTestPlainList), LB_ERR);
  EXPECT_EQ(dialog.GetCount(kTestPlainList), 7);
}

// A repeated letter searches behind the mark: "bbb" from 2 finds no b at 3 to 6 and goes round to
// "[bravo]" at 1. A text of different letters begins at the mark itself: "be" from 1 fails on
// "[bravo]" and finds "[Beta]" at 2, while "br" stays at 1. A path matches by its drive or its
// first name, so "ca" from 4 passes "c:\alpha\" and finds "c:\cab\" at 5.
INSTANTIATE_TEST_SUITE_P(
    Entries, TypeAheadTest,
    ::testing::Values(TypeAheadCase{"b", -1, 1},        // the name in brackets
                      TypeAheadCase{"B", 1, 2},         // the next with that letter, any case
                      TypeAheadCase{"bb", 1, 2},        // the same letter again steps on
                      TypeAheadCase{"bbb", 2, 1},       // round to the start
                      TypeAheadCase{"be", 1, 2},        // a longer text narrows from the mark
                      TypeAheadCase{"br", 1, 1},        // the marked entry itself still matches
                      TypeAheadCase{"[c", -1, 3},       // the whole text
                      TypeAheadCase{"a", -1, 4},        // a path's first name after its drive
                      TypeAheadCase{"c", 3, 4},         // a path's drive letter or its name
                      TypeAheadCase{"ca", 4, 5},
                      TypeAheadCase{"d:", -1, 6},
                      TypeAheadCase{" <", 5, 0},
                      TypeAheadCase{"x", 2, -1},        // nothing matches: the mark stays
                      TypeAheadCase{"", 0, -1}));

}  // namespace
