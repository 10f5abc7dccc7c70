/*
 * Drives a real Qt window around a layer dialog and checks both directions of the link between
 * them. Clicks and keys sent to widgets have to arrive as entries in the recorded commands, and
 * changes made through the dialog or frame have to show in the widgets. A test hands its steps to
 * Drive(), and an effect that needs the message loop is checked in a later step or after Drive()
 * has returned. Steps that change the layer directly call Synchronize() before they read or click
 * the widgets concerned. The later tests cover nested modal loops, sleeping while idle and the
 * limit on repaints.
 */
#include "platform/renderers/qt/QtRenderer.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <ctime>
#include <string>
#include <thread>

#include "platform/renderers/qt/DialogFont.h"
#include "platform/ui/Input.h"
#include "tests/platform/renderers/qt/QtTestSupport.h"

namespace {

// Counts processor time of all threads of the process, not elapsed time, so sleeping adds almost
// nothing. Only the difference of two calls is of use: 2 s and 500000000 ns read as 2.5.
double ProcessSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The point is in the widget's own coordinates and has to be mapped before it is used in a parent
// or window.
QPoint CentreOf(QWidget* widget) { return widget->rect().center(); }

void ClickAt(QWidget* window, QWidget* control) {
  // Through the window, so that the widget on top at that point takes the click; static texts
  // and icons let it through to what lies beneath (here: the dialog itself).
  QPoint inWindow = control->mapTo(window, CentreOf(control));
  // The result can be a different widget from the one aimed at, and it is null where no child
  // takes the point.
  QWidget* hit = window->childAt(inWindow);
  if (hit == nullptr) hit = window;
  // mouseClick() expects coordinates of the receiving widget, so the window point is mapped once
  // more, this time into the widget that was hit.
  QTest::mouseClick(hit, Qt::LeftButton, Qt::NoModifier, hit->mapFrom(window, inWindow));
}

class QtRendererTest : public ::testing::Test, public QtWindowRun {};

// ---- clicks ----------------------------------------------------------------------------------

struct ClickCase {
  // Becomes the suffix of the test's name, so it has to be unique in the suite and made of
  // letters, digits and underscores.
  const char* name;
  // The control aimed at, which need not be the one that receives the click.
  int id;
  // The complete record in order; an empty list states that the click must cause no command at
  // all.
  Commands expected;
};

class ClickTest : public ::testing::TestWithParam<ClickCase>, public QtWindowRun {};

TEST_P(ClickTest, AClickOnTheWidgetReachesTheCommandTable) {
  const ClickCase& c = GetParam();
  Drive({[&] { ClickAt(DialogWidget(), Widget(c.id)); }});
  // Compared only after Drive() has returned, because a click made in the last step may still have
  // to pass through the loop.
  EXPECT_EQ(commands, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    EachKind, ClickTest,
    ::testing::Values(ClickCase{"PushButton", kQtButton, {{kQtButton, kNotifyClicked}}},
                      ClickCase{"CheckBox", kQtCheck, {{kQtCheck, kNotifyClicked}}},
                      ClickCase{"AutoCheckBox", kQtAutoCheck, {{kQtAutoCheck, kNotifyClicked}}},
                      ClickCase{"RadioButton", kQtRadioTwo, {{kQtRadioTwo, kNotifyClicked}}},
                      // The label lies under the owner-drawn button, which takes the click.
                      ClickCase{"LabelUnderOwnerDrawnButton", kQtUnderLabel,
                                {{kQtOwnerDrawn, kNotifyClicked}}},
                      ClickCase{"StaticText", kQtGroupLabel, {}},
                      ClickCase{"Icon", kQtIcon, {}}),
    [](const ::testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

// Each click is judged in the following step, after the loop has had a turn to handle it. The
// first check box shows that Qt's own toggling must not survive, the others that the layer's new
// state is copied to the widgets.
TEST_F(QtRendererTest, MarksFollowTheLayerNotTheWidget) {
  Drive({[&] { ClickAt(DialogWidget(), Widget(kQtCheck)); },
       [&] {
         // A check box set by the program keeps its mark until the program sets it.
         EXPECT_EQ(dialog->GetCheck(kQtCheck), 0);
         // A checkable Qt button would normally toggle itself on the click; here it has to agree
         // with the layer's 0.
         EXPECT_FALSE(static_cast<QAbstractButton*>(Widget(kQtCheck))->isChecked());
         ClickAt(DialogWidget(), Widget(kQtAutoCheck));
       },
       [&] {
         renderer.Synchronize();
         EXPECT_EQ(dialog->GetCheck(kQtAutoCheck), 1);
         EXPECT_TRUE(static_cast<QAbstractButton*>(Widget(kQtAutoCheck))->isChecked());
         // The first radio button is chosen beforehand so that its 0 at the end proves that
         // choosing the second one cleared it.
         ClickAt(DialogWidget(), Widget(kQtRadioOne));
       },
       [&] {
         ClickAt(DialogWidget(), Widget(kQtRadioTwo));
       },
       [&] {
         renderer.Synchronize();
         EXPECT_EQ(dialog->GetCheck(kQtRadioOne), 0);
         EXPECT_EQ(dialog->GetCheck(kQtRadioTwo), 1);
         EXPECT_FALSE(static_cast<QAbstractButton*>(Widget(kQtRadioOne))->isChecked());
         EXPECT_TRUE(static_cast<QAbstractButton*>(Widget(kQtRadioTwo))->isChecked());
       }});
}

TEST_F(QtRendererTest, ChoosingListEntriesSendsSelectionChangesOnlyForNotifyingLists) {
  Drive({[&] {
         // The same unsorted texts go into all three controls. The sorted list orders them alpha,
         // bravo, charlie, delta, so row 2 is "charlie" although it was also the third one added.
         for (const char* text : {"delta", "alpha", "charlie", "bravo"}) {
           dialog->AddString(kQtSortedList, text);
           dialog->AddString(kQtPlainList, text);
           dialog->AddString(kQtCombo, text);
         }
         // Without this the widgets would not yet have the new rows, and visualRect() below would
         // have no row to locate.
         renderer.Synchronize();
         auto* list = static_cast<QListView*>(Widget(kQtSortedList));
         QRect row = list->visualRect(list->model()->index(2, 0));
         // Item views take mouse input on their viewport, and visualRect() is given in viewport
         // coordinates, so the two fit together without mapping.
         QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
       },
       [&] {
         EXPECT_EQ(dialog->GetSelIndex(kQtSortedList), 2);
         EXPECT_EQ(dialog->GetText(kQtSortedList, 2), "charlie");
         auto* plain = static_cast<QListView*>(Widget(kQtPlainList));
         QRect row = plain->visualRect(plain->model()->index(1, 0));
         QTest::mouseClick(plain->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
         // The plain list reports nothing, but its selection is the layer's.
         EXPECT_EQ(dialog->GetSelIndex(kQtPlainList), 1);
         auto* combo = static_cast<QComboBox*>(Widget(kQtCombo));
         combo->setFocus();
         // Nothing is selected in the combo box yet, so one step down lands on entry 0.
         QTest::keyClick(combo, Qt::Key_Down);
       },
       [&] {
         EXPECT_EQ(dialog->GetSelIndex(kQtCombo), 0);
       }});
  // Three controls were changed but only two commands are recorded, in the order of the actions;
  // the plain list is the silent one.
  EXPECT_EQ(commands, (Commands{{kQtSortedList, kNotifySelectionChanged},
                                {kQtCombo, kNotifySelectionChanged}}));
}

TEST_F(QtRendererTest, ANotifyingListIsChosenByALeftClickSpaceOrEnterButNotByArrowsOrARightClick) {
  // Samples of the layer's selection, one before anything is chosen and one after each of the
  // three choices.
  std::vector<int> selections;
  Drive({[&] {
         for (const char* text : {"alpha", "bravo", "charlie", "delta"}) {
           dialog->AddString(kQtSortedList, text);
         }
         renderer.Synchronize();
         FrameWidget()->activateWindow();
         auto* list = static_cast<QListView*>(Widget(kQtSortedList));
         list->setFocus(Qt::TabFocusReason);
         // Moves only the widget's current row. The layer's selection must stay empty, which the
         // first sample taken below confirms.
         for (Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}) {
           QTest::keyClick(list, key);
         }
         QRect last = list->visualRect(list->model()->index(3, 0));
         // A right click moves only the mark (to the last entry).
         QTest::mouseClick(list->viewport(), Qt::RightButton, Qt::NoModifier, last.center());
         EXPECT_EQ(list->currentIndex().row(), 3);
         QTest::keyClick(list, Qt::Key_Delete);  // this list does not take Delete
         selections.push_back(dialog->GetSelIndex(kQtSortedList));
         // Chooses the row that the right click marked, so the next sample is 3.
         QTest::keyClick(list, Qt::Key_Space);
       },
       [&] {
         selections.push_back(dialog->GetSelIndex(kQtSortedList));
         auto* list = static_cast<QListView*>(Widget(kQtSortedList));
         // Up moves the mark from row 3 to row 2, and Enter then chooses it. Since this list takes
         // Enter itself, no IDOK appears among the commands.
         QTest::keyClick(list, Qt::Key_Up);
         QTest::keyClick(list, Qt::Key_Return);
       },
       [&] {
         selections.push_back(dialog->GetSelIndex(kQtSortedList));
         auto* list = static_cast<QListView*>(Widget(kQtSortedList));
         QRect first = list->visualRect(list->model()->index(0, 0));
         QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, first.center());
       },
       [&] { selections.push_back(dialog->GetSelIndex(kQtSortedList)); }});
  // LB_ERR stands for no selection after the arrows, right click and Delete; then come 3 by Space,
  // 2 by Enter and 0 by the left click.
  EXPECT_EQ(selections, (std::vector<int>{LB_ERR, 3, 2, 0}));
  EXPECT_EQ(commands, (Commands{{kQtSortedList, kNotifySelectionChanged},
                                {kQtSortedList, kNotifySelectionChanged},
                                {kQtSortedList, kNotifySelectionChanged}}));
}

TEST_F(QtRendererTest, FocusingAListDoesNotChooseAnEntry) {
  Drive({[&] {
    dialog->AddString(kQtSortedList, "only");
    renderer.Synchronize();
    // An item view can make an entry current when it gains the focus; that must not be taken for a
    // choice by the user.
    Widget(kQtSortedList)->setFocus(Qt::TabFocusReason);
    // Handles events queued by the focus change inside this step, so that a command caused by them
    // would be recorded.
    QApplication::processEvents();
  }});
  EXPECT_EQ(commands, Commands{});
}

// ---- state of the layer shown in the widgets -------------------------------------------------

TEST_F(QtRendererTest, ChangesOfTheLayerShowInTheWidgets) {
  // Makes many kinds of change first and synchronizes once, so a single pass has to carry all of
  // them to the widgets. The second half repeats this for emptying a list and removing a
  // selection.
  Drive({[&] {
    const DialogMetrics& metrics = renderer.FontOf(dialog->Template()).metrics;
    dialog->SetItemText(kQtButton, "&Stop");
    // A doubled ampersand is an escaped one, so the label has to show a single "&". The button
    // text keeps its "&" because Qt itself reads it there as the mnemonic mark.
    dialog->SetItemText(kQtGroupLabel, "Fish && Chips");
    dialog->SetCheck(kQtCheck, 1);
    dialog->ShowItem(kQtHiddenButton, true);
    dialog->ShowItem(kQtRadioTwo, false);
    dialog->EnableItem(kQtSecondButton, false);
    dialog->SetPlacement(kQtButton, RectFromPosition(8, 10, 30, 14));
    for (const char* text : {"b", "c", "a"}) dialog->AddString(kQtSortedList, text);
    // The sorted list holds a, b, c at this point, so index 1 removes "b" and leaves "a" and "c".
    dialog->DeleteString(kQtSortedList, 1);
    dialog->AddString(kQtPlainList, "one");
    dialog->AddString(kQtPlainList, "two");
    dialog->SetSelIndex(kQtPlainList, 1);
    dialog->AddString(kQtCombo, "d:");
    dialog->AddString(kQtCombo, "c:");
    // The combo box sorts as well: "c:" comes first although it was added last, so index 1 is
    // "d:".
    dialog->SetSelIndex(kQtCombo, 1);
    frame->SetCaption("Counting [*] files");
    renderer.Synchronize();

    auto* button = static_cast<QPushButton*>(Widget(kQtButton));
    EXPECT_EQ(button->text(), "&Stop");
    EXPECT_EQ(button->geometry(), PixelRect(RectFromPosition(8, 10, 30, 14), metrics));
    EXPECT_EQ(static_cast<QLabel*>(Widget(kQtGroupLabel))->text(), "Fish & Chips");
    EXPECT_TRUE(static_cast<QAbstractButton*>(Widget(kQtCheck))->isChecked());
    EXPECT_TRUE(Widget(kQtHiddenButton)->isVisible());
    EXPECT_FALSE(Widget(kQtRadioTwo)->isVisible());
    EXPECT_FALSE(Widget(kQtSecondButton)->isEnabled());
    // Qt treats "[*]" in a window title as the place of its modified mark. The native window's
    // title is read because windowTitle() would return the raw text and not what is displayed.
    EXPECT_EQ(FrameWidget()->windowHandle()->title(), "Counting [*] files");

    QAbstractItemModel* sorted = static_cast<QListView*>(Widget(kQtSortedList))->model();
    ASSERT_EQ(sorted->rowCount(), 2);
    EXPECT_EQ(sorted->index(0, 0).data().toString(), "a");
    EXPECT_EQ(sorted->index(1, 0).data().toString(), "c");
    auto* plain = static_cast<QListView*>(Widget(kQtPlainList));
    EXPECT_EQ(plain->currentIndex().row(), 1);
    EXPECT_TRUE(plain->selectionModel()->isSelected(plain->model()->index(1, 0)));
    auto* combo = static_cast<QComboBox*>(Widget(kQtCombo));
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(combo->currentText(), "d:");

    dialog->ResetContent(kQtSortedList);
    dialog->SetSelIndex(kQtPlainList, -1);
    renderer.Synchronize();
    // Reads through the model pointer fetched before the reset, so the list must keep the same
    // model object when its content is cleared.
    EXPECT_EQ(sorted->rowCount(), 0);
    EXPECT_FALSE(plain->selectionModel()->hasSelection());
  }});
  // Changes made by the program are not user input, so none of the checks, selections or texts set
  // above may send a command.
  EXPECT_EQ(commands, Commands{});
}

TEST_F(QtRendererTest, ControlsAreStackedAndOrderedAsInTheTemplate) {
  Drive({[&] {
    QWidget* area = DialogWidget();
    QObjectList children = area->children();
    std::vector<QWidget*> stacking;  // bottom first
    for (QObject* child : children) {
      // Children that are not widgets are skipped, as they have no place in the stacking order.
      if (auto* widget = qobject_cast<QWidget*>(child)) stacking.push_back(widget);
    }
    std::span<const Control> controls = dialog->Controls();
    // Each control needs exactly one direct child widget; a helper widget added straight to the
    // dialog would break this count and the index arithmetic below.
    ASSERT_EQ(stacking.size(), controls.size());
    for (size_t i = 0; i < controls.size(); ++i) {
      // The first control of the template lies on top.
      EXPECT_EQ(stacking[stacking.size() - 1 - i], Widget(controls[i].id)) << controls[i].id;
    }
    // Tab order: the focus chain follows the template among the tab stops.
    EXPECT_EQ(Widget(kQtButton)->nextInFocusChain(), Widget(kQtCheck));
  }});
}

TEST_F(QtRendererTest, TheFrameIsAFixedSizeWindowWithoutMaximizeAroundTheDialog) {
  Drive({[&] {
    const DialogMetrics& metrics = renderer.FontOf(dialog->Template()).metrics;
    QWidget* window = FrameWidget();
    // Width and height are given in dialog units and converted per axis with the metrics of the
    // dialog's font, so the expected size follows the font in use.
    QSize client(DialogUnitsToPixelsX(200, metrics), DialogUnitsToPixelsY(110, metrics));
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(window->size(), client);
    EXPECT_EQ(window->minimumSize(), client);
    // Equal minimum and maximum sizes are what keeps the user from resizing the window.
    EXPECT_EQ(window->maximumSize(), client);
    EXPECT_EQ(DialogWidget()->geometry(), QRect(QPoint(0, 0), client));
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(window->windowTitle(), "Layer test");
    Rect outer = frame->GetWindowRect();
    // For a window, pos() includes the title bar and border while size() does not, so the position
    // is compared with the outer rectangle and the size above with the client area.
    EXPECT_EQ(window->pos(), QPoint(outer.left, outer.top));
  }});
}

TEST_F(QtRendererTest, TheDesktopIsTheScreensAvailableArea) {
  QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  Rect desktop = renderer.DesktopRect();
  // Built from width and height because QRect's right and bottom lie one pixel inside the edge:
  // left 0 and width 100 give right() 99.
  EXPECT_EQ(QRect(desktop.left, desktop.top, desktop.Width(), desktop.Height()), available);
}

TEST_F(QtRendererTest, TheCloseButtonAsksTheLayerToCloseTheFrame) {
  bool closedByLayer = false;
  Drive({[&] {
    // A close request is a message: the widget stays until the layer destroys the frame.
    FrameWidget()->close();
    EXPECT_EQ(renderer.WindowWidget(*frame), FrameWidget());
    closedByLayer = true;
  }});
  EXPECT_TRUE(closedByLayer);
  EXPECT_EQ(commands, Commands{});  // The frame closed itself; the dialog got no command.
}

// ---- keyboard --------------------------------------------------------------------------------

struct KeyCase {
  const char* name;
  int focus;  // control given the focus first, 0 for none
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  Commands expected;
};

class KeyTest : public ::testing::TestWithParam<KeyCase>, public QtWindowRun {};

TEST_P(KeyTest, KeysBecomeTheLayersInput) {
  const KeyCase& c = GetParam();
  Drive({[&] {
    // Without a control to focus, the key goes to the frame's widget; otherwise the layer's focus
    // is set first and the key goes to that control's widget.
    QWidget* target = FrameWidget();
    FrameWidget()->activateWindow();
    if (c.focus != 0) {
      dialog->SetFocusItem(c.focus);
      renderer.Synchronize();
      target = Widget(c.focus);
    }
    QTest::keyClick(target, c.key, c.modifiers);
  }});
  EXPECT_EQ(commands, c.expected);
}

// Alt with a letter finds its control whatever has the focus: Alt+M reaches the check box from the
// list. Enter presses a focused push button and otherwise becomes IDOK, with the main key and the
// keypad key being separate Qt codes. A hidden button must not answer to its letter.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTest,
    ::testing::Values(
        KeyCase{"AltLetterPressesTheButton", 0, Qt::Key_G, Qt::AltModifier,
                {{kQtButton, kNotifyClicked}}},
        KeyCase{"AltLetterOfACheckBox", kQtSortedList, Qt::Key_M, Qt::AltModifier,
                {{kQtCheck, kNotifyClicked}}},
        KeyCase{"AltLetterOfTheInvisibleButton", 0, Qt::Key_X, Qt::AltModifier,
                {{kQtOwnerDrawn, kNotifyClicked}}},
        KeyCase{"AltLetterOfAHiddenButtonDoesNothing", 0, Qt::Key_H, Qt::AltModifier, {}},
        KeyCase{"EnterOnAFocusedButtonPressesIt", kQtSecondButton, Qt::Key_Return,
                Qt::NoModifier, {{kQtSecondButton, kNotifyClicked}}},
        // (A list whose choice acts takes Enter itself: see the list keyboard tests.)
        KeyCase{"EnterElsewhereSendsOk", kQtCombo, Qt::Key_Return, Qt::NoModifier,
                {{IDOK, kNotifyClicked}}},
        KeyCase{"KeypadEnterSendsOk", kQtPlainList, Qt::Key_Enter, Qt::KeypadModifier,
                {{IDOK, kNotifyClicked}}},
        KeyCase{"EscapeSendsCancel", kQtButton, Qt::Key_Escape, Qt::NoModifier,
                {{IDCANCEL, kNotifyClicked}}}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(QtRendererTest, TabMovesTheLayersFocusSoThatEnterPressesTheNextButton) {
  Drive({[&] {
         FrameWidget()->activateWindow();
         dialog->SetFocusItem(kQtButton);
         renderer.Synchronize();
         QTest::keyClick(Widget(kQtButton), Qt::Key_Tab);
         // The layer's focus is read in the same step, so it has to follow Qt's focus during the
         // key press and not only at the next turn.
         EXPECT_EQ(dialog->FocusedItem(), kQtCheck);
         // Sent to whatever Qt has in focus, not to a named widget, so the recorded id also shows
         // that Qt and the layer agree on the focus.
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
       },
       [&] {
         // Space clicked the focused check box; Enter there sends OK (it is no push button).
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
       }});
  EXPECT_EQ(commands, (Commands{{kQtCheck, kNotifyClicked}, {IDOK, kNotifyClicked}}));
}

// ---- modal dialogs and message boxes ---------------------------------------------------------

TEST_F(QtRendererTest, EscapeClosesAModalDialogThatIsModalToTheMainWindow) {
  Commands modalCommands;
  // Starts at a value other than IDCANCEL, so the check at the end also proves that Execute()
  // returned.
  int result = -1;
  Drive({[&] {
    dialog->onCommand = [&](int id, int) {
      if (id != kQtButton) return;
      RecordingDialog modal(dialog, &modalCommands, true);
      // Blocks inside the command handler until the modal dialog ends. The next step therefore
      // runs while this call is still on the stack, which keeps the local dialog and the captured
      // variables alive.
      result = modal.Execute();
    };
    ClickAt(DialogWidget(), Widget(kQtButton));
  },
       [&] {
         TDialog* modal = renderer.ActiveModal();
         ASSERT_NE(modal, nullptr);
         QWidget* window = renderer.WindowWidget(*modal);
         EXPECT_TRUE(window->isWindow());
         EXPECT_TRUE(window->isVisible());
         EXPECT_EQ(window->windowModality(), Qt::WindowModal);
         EXPECT_EQ(window->parentWidget(), FrameWidget());
         EXPECT_EQ(window->windowTitle(), "Qt layer test");
         // Placed at the template's position relative to the owner's client area.
         const DialogMetrics& metrics = renderer.FontOf(modal->Template()).metrics;
         // The offset of 4 by 4 dialog units is converted to pixels and added to the screen
         // position of the owner's client area. Only the corner is used, so the zero size does not
         // matter.
         EXPECT_EQ(window->pos(), DialogWidget()->mapToGlobal(QPoint(0, 0)) +
                                      PixelRect(RectFromPosition(4, 4, 0, 0), metrics).topLeft());
         QTest::keyClick(window, Qt::Key_Escape);
       }});
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(modalCommands, (Commands{{IDCANCEL, kNotifyClicked}}));
  // The cancel command belongs to the modal dialog alone; its owner has recorded nothing but the
  // click that opened it.
  EXPECT_EQ(commands, (Commands{{kQtButton, kNotifyClicked}}));
}

TEST_F(QtRendererTest, TheCloseButtonOfAModalDialogSendsItsCancelCommand) {
  Commands modalCommands;
  Drive({[&] {
         dialog->onCommand = [&](int id, int) {
           if (id != kQtButton) return;
           RecordingDialog modal(dialog, &modalCommands, true);
           modal.Execute();
         };
         ClickAt(DialogWidget(), Widget(kQtButton));
       },
       [&] { renderer.WindowWidget(*renderer.ActiveModal())->close(); }});
  // Closing by the title bar gives the same single IDCANCEL as Escape does in the test above.
  EXPECT_EQ(modalCommands, (Commands{{IDCANCEL, kNotifyClicked}}));
}

TEST_F(QtRendererTest, MessageBoxesAreModalToTheMainWindowAndBreakLinesAtCarriageReturns) {
  // Copies of what the box showed, taken while it is open and compared after the run, when it may
  // no longer exist.
  QString text, title;
  Qt::WindowModality modality = Qt::NonModal;
  QWidget* owner = nullptr;
  QWidget* expectedOwner = nullptr;
  Drive({[&] {
    expectedOwner = FrameWidget();
    // Has to be queued before ShowMessageBox(), which blocks until a button is pressed; the timer
    // then fires inside the box's own event loop.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      text = box->text();
      title = box->windowTitle();
      modality = box->windowModality();
      owner = box->parentWidget();
      // Ends the box, so its properties have to be read before this click.
      box->button(QMessageBox::Ok)->click();
    });
    CurrentRenderer().ShowMessageBox(dialog, "Error list full\r- program aborted.",
                                     "Korvelin Error");
  }});
  EXPECT_EQ(text, "Error list full\n- program aborted.");
  EXPECT_EQ(title, "Korvelin Error");
  EXPECT_EQ(modality, Qt::WindowModal);
  EXPECT_EQ(owner, expectedOwner);
}

// ---- waiting, pumping and repainting ---------------------------------------------------------

TEST_F(QtRendererTest, WaitingForInputUsesNoProcessorTime) {
  double cpuBefore = 0;
  auto wallBefore = std::chrono::steady_clock::now();
  Drive({[&] {
    // Nothing is queued: the loop sleeps in Qt's event loop until the timer's click.
    QTimer::singleShot(300, [&] { ClickControl(*dialog, kQtButton); });
    // Both clocks start at the end of the step, so building the window and setting the timer are
    // not counted as waiting.
    cpuBefore = ProcessSeconds();
    wallBefore = std::chrono::steady_clock::now();
  },
         nullptr});
  double cpu = ProcessSeconds() - cpuBefore;
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
  EXPECT_EQ(commands, (Commands{{kQtButton, kNotifyClicked}}));
  // Leaves 10 ms below the timer's 300 ms for one that fires slightly early; a loop that returned
  // without waiting would fail here.
  EXPECT_GE(wall, 0.29);
  // A loop that polls would use about as much processor time as time passes. For a wait of 0.3 s,
  // less than 0.15 s is allowed.
  EXPECT_LT(cpu, 0.5 * wall);
}

// Long work waiting for another thread's result sleeps in Qt's event loop: a click during the
// wait ends it and is handled in that turn, a wake from another thread ends it, and otherwise it
// lasts its time, all without using the processor.
TEST_F(QtRendererTest, AWaitingTurnOfLongWorkSleepsUntilInputAWakeOrItsTime) {
  struct Case {
    const char* name;
    int timeoutMs;
    // The lower limit shows that the wait did not end at once, the upper one that the event ended
    // it: a click after 200 ms must end a 5000 ms wait between 0.19 s and 2.5 s.
    double shortest, longest;  // seconds
    Commands expected;
  };
  const Case cases[] = {
      {"nothing happens", 300, 0.29, 3.0, {}},
      {"a click", 5000, 0.19, 2.5, {{kQtButton, kNotifyClicked}}},
      {"a wake", 5000, 0.19, 2.5, {}},
  };
  Drive({[&] {
    for (const Case& c : cases) {
      // The cases share one record, so a command left from the case before would spoil the
      // comparison.
      commands.clear();
      const std::string name = c.name;
      // The name decides what happens during the wait, so a case cannot be renamed in the table
      // alone.
      if (name == "a click") QTimer::singleShot(200, [&] { ClickAt(DialogWidget(), Widget(kQtButton)); });
      std::thread other;
      if (name == "a wake") {
        other = std::thread([] {
          std::this_thread::sleep_for(std::chrono::milliseconds(200));
          CurrentEventLoop()->Wake();
        });
      }
      const double cpuBefore = ProcessSeconds();
      const auto wallBefore = std::chrono::steady_clock::now();
      CurrentEventLoop()->WaitForTurn(c.timeoutMs);
      const double cpu = ProcessSeconds() - cpuBefore;
      const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
      // Needed before the thread object goes out of scope, since destroying a joinable std::thread
      // ends the program.
      if (other.joinable()) other.join();
      // Compared directly after the wait, with no further turn of the loop, so the click must have
      // been handled before WaitForTurn() returned.
      EXPECT_EQ(commands, c.expected) << c.name;
      EXPECT_GE(wall, c.shortest) << c.name;
      EXPECT_LT(wall, c.longest) << c.name;
      EXPECT_LT(cpu, 0.5 * wall) << c.name;
    }
  }});
}

TEST_F(QtRendererTest, RepaintsDuringLongWorkAreLimitedAndTheLastStateIsShown) {
  constexpr int kEntries = 3000;
  long passes = 0;
  double seconds = 0;
  Drive({[&] {
         long before = renderer.EventPasses();
         auto start = std::chrono::steady_clock::now();
         for (int i = 0; i < kEntries; ++i) {
           int index = dialog->AddString(kQtPlainList, ("entry " + std::to_string(i)).c_str());
           dialog->SetSelIndex(kQtPlainList, index);
           dialog->SetItemText(kQtGroupLabel, std::to_string(i).c_str());
           // Asks for a repaint in each of the 3000 rounds; the passes counted below must follow
           // elapsed time instead of these requests.
           dialog->UpdateWindow();
           PumpWaitingMessages();
         }
         seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
         passes = renderer.EventPasses() - before;
         // Without a pending command there would be no further turn, and the next step could not
         // look at the widgets after the loop has waited.
         ClickControl(*dialog, kQtSecondButton);  // one more turn of the loop
       },
       [&] {
         // The loop has waited once since: everything is shown.
         auto* list = static_cast<QListView*>(Widget(kQtPlainList));
         ASSERT_EQ(list->model()->rowCount(), kEntries);
         EXPECT_EQ(list->currentIndex().row(), kEntries - 1);
         // Being the current row is not enough: the list must also have scrolled so that the
         // newest entry is at least partly visible.
         EXPECT_TRUE(list->viewport()->rect().intersects(list->visualRect(list->currentIndex())));
         EXPECT_EQ(static_cast<QLabel*>(Widget(kQtGroupLabel))->text(),
                   QString::number(kEntries - 1));
       }});
  const double interval = std::chrono::duration<double>(QtRenderer::kPassInterval).count();
  // One pass per interval is allowed, plus one for the pass that may come right at the start. If
  // the interval were 0.02 s, one second of work would allow 51 passes.
  EXPECT_LE(passes, static_cast<long>(seconds / interval) + 1);
}

TEST_F(QtRendererTest, ALongListKeepsItsNewestEntrySelectedAndInView) {
  constexpr int kEntries = 20000;
  Drive({[&] {
    for (int i = 0; i < kEntries; ++i) {
      int index = dialog->AddString(kQtPlainList, ("file" + std::to_string(i)).c_str());
      dialog->SetSelIndex(kQtPlainList, index);
    }
    // All 20000 additions and selections reach the widget in this one call, so it has to cope with
    // a large jump and not just one new row.
    renderer.Synchronize();
    auto* list = static_cast<QListView*>(Widget(kQtPlainList));
    // Lets the view assume one height for all rows instead of measuring each, which matters at
    // this length.
    EXPECT_TRUE(list->uniformItemSizes());
    ASSERT_EQ(list->model()->rowCount(), kEntries);
    QModelIndex current = list->currentIndex();
    EXPECT_EQ(current.row(), kEntries - 1);
    // Also shows that the plain list keeps the order of insertion: sorted as text, "file9999"
    // would come after "file19999".
    EXPECT_EQ(current.data().toString(), QString("file%1").arg(kEntries - 1));
    EXPECT_TRUE(list->viewport()->rect().intersects(list->visualRect(current)));
    EXPECT_EQ(list->verticalScrollBar()->value(), list->verticalScrollBar()->maximum());
  }});
}

}  // namespace
