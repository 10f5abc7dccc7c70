// The program's own main window under the Qt front end: views, enlarged result lists, the
// information dialog's mnemonic and the window's close button.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QApplication>
#include <QScreen>
#include <QTest>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/ProgramEntry.h"
#include "platform/files/InstalledDrives.h"
#include "platform/system/RunProgress.h"
#include "platform/ui/Input.h"
#include "platform/renderers/qt/DialogFont.h"
#include "platform/renderers/qt/QtRenderer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/WindowConstants.h"
#include "resources/ControlIds.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

// Index k means the same list here and in kResultLabels; the tests rely on it, for example with k
// == 1 for the deleted files.
constexpr int kResultLists[] = {kIdNewList, kIdDeletedList, kIdChangedList, kIdBadList,
                                kIdErrorsList};
constexpr int kResultLabels[] = {kIdNewLabel, kIdDeletedLabel, kIdChangedLabel, kIdBadLabel,
                                 kIdErrorsLabel};

// Runs the whole program inside the test process. Drive calls OwlMain, and the renderer's onWait
// hook feeds in the user's actions whenever the message loop has nothing left to do. Steps work on
// the live window through Frame, Main and Widget, and leave what must be checked after the
// program's end in local variables.
class MainWindowTest : public ::testing::Test {
 public:
  MainWindowTest() {
    // The temporary directory becomes drive c: with the label KORVELIN, and it is the start
    // directory too. Paths such as "c:\\" in the tests therefore lead into root and not to the
    // machine's real files.
    InstallDriveTable(DriveTable::FromMounts(
        {MountEntry{root.Path().string(), "ext4", "KORVELIN", true}}, root.Path().string()));
    SetRenderer(&renderer);
  }
  // Takes the renderer out of use before the member itself is destroyed, so that no pointer to it
  // stays behind.
  ~MainWindowTest() override { SetRenderer(nullptr); }

  // Runs the program; each step runs when it waits for input, until one queues a message. When
  // no step is left the test closes the main window itself.
  void Drive(std::vector<std::function<void()>> steps) {
    size_t next = 0;
    // Reset here because a test may call Drive more than once.
    closedByTest = false;
    renderer.onWait = [&](TApplication& application) {
      // A step that queues no message is followed by the next one within the same wait. One that
      // does queue a message, or destroys the window, ends this call, and the next step runs at
      // the next wait, perhaps that of a modal dialog. A failed ASSERT leaves just its own step;
      // the later steps still run.
      while (next < steps.size()) {
        steps[next++]();
        if (application.PendingMessages() > 0 || !Frame().IsWindow()) return;
      }
      // Reached when the program waits again after the last step. The flag lets a test tell this
      // ending from one where the program closed its own window.
      closedByTest = true;
      Frame().Destroy();
    };
    // The arguments take the form main gets: a writable name and a null pointer at the end.
    char name[] = "korvelin";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(OwlMain(1, argv), 0);
    // The hook refers to next and steps, which end with this call, so it must not outlive it.
    renderer.onWait = nullptr;
  }

  // Goes through the running application, so this and the helpers built on it belong inside a
  // step, while OwlMain has a main window.
  TFrameWindow& Frame() { return *TApplication::Current()->GetMainWindow(); }
  TDialog& Main() { return *Frame().Client(); }
  QWidget* Widget(int id) { return renderer.ControlWidget(Main(), id); }
  QWidget* Area() { return renderer.WindowWidget(Main()); }
  // Turns a position in the dialog template's units into pixels with the metrics of the font in
  // use, so expected rectangles hold for whatever font size the machine gives.
  QRect Pixels(int x, int y, int width, int height) {
    return PixelRect(RectFromPosition(x, y, width, height),
                     renderer.FontOf(Main().Template()).metrics);
  }
  void ClickThrough(int id) {
    // At the centre of the control, on whatever lies on top there.
    QWidget* control = Widget(id);
    // The point is carried over to the dialog area, where childAt finds the topmost visible
    // widget, and then into that widget's own coordinates. Clicking the control directly would
    // miss a button lying over it, which is what a user's mouse would hit.
    QPoint point = control->mapTo(Area(), control->rect().center());
    QWidget* hit = Area()->childAt(point);
    ASSERT_NE(hit, nullptr);
    QTest::mouseClick(hit, Qt::LeftButton, Qt::NoModifier, hit->mapFrom(Area(), point));
  }

  TemporaryDirectory root;
  QtRenderer renderer;
  bool closedByTest = false;
};

TEST_F(MainWindowTest, TheMainWindowIsCentredWithItsIconAndTheSelectionView) {
  Drive({[&] {
    QWidget* window = renderer.WindowWidget(Frame());
    QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
    QSize size = window->size();  // the offscreen platform draws no frame
    // The expected size is in template units, 391 by 263, and goes through the same conversion as
    // the controls.
    EXPECT_EQ(size, Pixels(0, 0, 391, 263).size());
    // The free space is halved and added to the desktop's origin: with 800 pixels available from 0
    // and a window 600 wide, x is (800 - 600) / 2 = 100. The origin counts where a panel takes up
    // the left or top edge.
    EXPECT_EQ(window->pos(), QPoint((desktop.width() - size.width()) / 2 + desktop.left(),
                                    (desktop.height() - size.height()) / 2 + desktop.top()));
    EXPECT_EQ(window->windowTitle(), "Select Paths To Check");
    EXPECT_FALSE(window->windowIcon().isNull());
    auto* icon = static_cast<QLabel*>(Widget(kIdIcon));
    EXPECT_TRUE(icon->isVisible());
    EXPECT_FALSE(icon->pixmap().isNull());
    EXPECT_TRUE(Widget(kIdPathList)->isVisible());
    EXPECT_FALSE(Widget(kIdNewList)->isVisible());
    // The keyboard starts at the first stop of the window's order, not at the invisible button
    // over the icon that comes first in the template.
    EXPECT_EQ(Main().FocusedItem(), kIdDriveSelector);
    // The window's own focusWidget is asked, since it is known even while the window is not
    // active; QApplication::focusWidget would be null then.
    EXPECT_EQ(window->focusWidget(), Widget(kIdDriveSelector));
  }});
}

TEST_F(MainWindowTest, LabelsOfTheResultListsEnlargeAndRestoreTheirLists) {
  // Holds the lists' rectangles before anything is enlarged, in the order of kResultLists, for the
  // comparison in the last step.
  std::vector<QRect> own;
  Drive({[&] {
         Main().AddString(kIdPathList, "c:\\");  // Begin needs a path to check
         ClickThrough(kIdBegin);
       },
       [&] {
         for (int id : kResultLists) {
           ASSERT_TRUE(Widget(id)->isVisible()) << id;
           own.push_back(Widget(id)->geometry());
         }
         EXPECT_EQ(own[1], Pixels(36, 44, 352, 43));
         ClickThrough(kIdDeletedLabel);  // the invisible button 140 lies over it
       },
       [&] {
         // Run before widgets are read, so that what the program changed in the layer has reached
         // them.
         renderer.Synchronize();
         // Left edge and width stay at 36 and 352; the list grows from height 43 at y 44 to height
         // 219 at y 0, over the space of the other four.
         EXPECT_EQ(Widget(kIdDeletedList)->geometry(), Pixels(36, 0, 352, 219));
         for (int k = 0; k < 5; ++k) {
           // Index 1 is the deleted files: its list alone stays visible and its label alone stays
           // enabled.
           EXPECT_EQ(Widget(kResultLists[k])->isVisible(), k == 1) << k;
           EXPECT_EQ(Widget(kResultLabels[k])->isEnabled(), k == 1) << k;
         }
         ClickThrough(kIdBadLabel);  // a greyed label switches to its list at once
       },
       [&] {
         renderer.Synchronize();
         EXPECT_EQ(Widget(kIdBadList)->geometry(), Pixels(36, 0, 352, 219));
         EXPECT_FALSE(Widget(kIdDeletedList)->isVisible());
         // The second click on the label of the list that is now enlarged restores all five.
         ClickThrough(kIdBadLabel);
       },
       [&] {
         renderer.Synchronize();
         for (int k = 0; k < 5; ++k) {
           EXPECT_TRUE(Widget(kResultLists[k])->isVisible()) << k;
           EXPECT_EQ(Widget(kResultLists[k])->geometry(), own[k]) << k;
           EXPECT_TRUE(Widget(kResultLabels[k])->isEnabled()) << k;
         }
       }});
  // Fails if the second step stopped early at a list that was not visible.
  EXPECT_EQ(own.size(), 5u);
}

TEST_F(MainWindowTest, AltCOpensTheInformationDialogAndEscapeClosesItButNotTheMainWindow) {
  std::string modalName;
  bool modalGone = false;
  Drive({[&] {
         // Shortcuts reach a window that is active, so it is activated before the key is sent.
         renderer.WindowWidget(Frame())->activateWindow();
         QTest::keyClick(renderer.WindowWidget(Frame()), Qt::Key_C, Qt::AltModifier);
       },
       [&] {
         TDialog* modal = renderer.ActiveModal();
         ASSERT_NE(modal, nullptr);
         // The name is copied while the dialog is open, because the dialog is gone by the time it
         // is compared.
         modalName = modal->Template().name;
         QTest::keyClick(renderer.WindowWidget(*modal), Qt::Key_Escape);
       },
       [&] {
         modalGone = renderer.ActiveModal() == nullptr;
         QTest::keyClick(renderer.WindowWidget(Frame()), Qt::Key_Escape);
       },
       [&] { EXPECT_TRUE(Frame().IsWindow()); }});
  // The program was still waiting after both Escape keys, so neither of them ended it.
  EXPECT_TRUE(closedByTest);
  EXPECT_EQ(modalName, "STARTUP");
  EXPECT_TRUE(modalGone);
}

TEST_F(MainWindowTest, AfterARunStartedFromTheKeyboardCloseHasTheFocusAndEnterPressesIt) {
  Drive({[&] {
         Main().AddString(kIdPathList, "c:\\");  // Begin needs a path to check
         renderer.WindowWidget(Frame())->activateWindow();
         // Focus is set with the Tab reason, as if the user had reached Begin by keyboard, and
         // Return then presses it without any mouse event.
         Widget(kIdBegin)->setFocus(Qt::TabFocusReason);
         QTest::keyClick(Widget(kIdBegin), Qt::Key_Return);
       },
       [&] {
         renderer.Synchronize();
         ASSERT_TRUE(Widget(kIdClose)->isVisible());
         EXPECT_EQ(Main().FocusedItem(), kIdClose);
         // Checks the layer's focus and Qt's separately: the next key goes to the Qt widget, so
         // the two have to agree.
         EXPECT_EQ(QApplication::focusWidget(), Widget(kIdClose));
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
       }});
  EXPECT_FALSE(closedByTest);  // Enter pressed Close, which ended the program
}

// ---- keyboard ---------------------------------------------------------------------------------

// Presses key count times on whatever has the focus and records where the layer's focus went,
// checking that Qt's focus is on the same control.
std::vector<int> Walk(MainWindowTest& test, Qt::Key key, int count) {
  std::vector<int> visited;
  for (int i = 0; i < count; ++i) {
    // The focus widget is looked up anew for each key, so every press starts from where the last
    // one led. A window must be active beforehand, or there is no focus widget to send to.
    QTest::keyClick(QApplication::focusWidget(), key);
    visited.push_back(test.Main().FocusedItem());
    EXPECT_EQ(QApplication::focusWidget(), test.Widget(visited.back())) << visited.back();
  }
  return visited;
}

TEST_F(MainWindowTest, TabVisitsEveryControlOfTheSelectionViewInAFixedOrderAndShiftTabGoesBack) {
  // The order begins behind the drive selector, where the walk starts, and ends there after twelve
  // presses, a full round. One File is missing because the two storage modes form a single stop,
  // at the one that is checked.
  const std::vector<int> order = {kIdDirectoryList, kIdAddPath,    kIdPathList, kIdSavePaths,
                                  kIdRecursive,     kIdEveryPath,  kIdAdvancedOptions,
                                  kIdBegin,         kIdHelp,       kIdQuit,     kIdAboutButton,
                                  kIdDriveSelector};
  std::vector<int> forward, backward;
  Drive({[&] {
    renderer.WindowWidget(Frame())->activateWindow();
    Widget(kIdDriveSelector)->setFocus(Qt::TabFocusReason);
    forward = Walk(*this, Qt::Key_Tab, static_cast<int>(order.size()));
    backward = Walk(*this, Qt::Key_Backtab, static_cast<int>(order.size()));
  }});
  EXPECT_EQ(forward, order);
  // Going back from the drive selector meets the same stops reversed. rbegin() + 1 skips the
  // selector at the end of order, giving About, Quit, Help and so on to the directory list; the
  // selector is then added as the twelfth stop, where the round closes.
  std::vector<int> reversed(order.rbegin() + 1, order.rend());
  reversed.push_back(kIdDriveSelector);
  EXPECT_EQ(backward, reversed);
}

TEST_F(MainWindowTest, TabVisitsEveryLabelAndListOfTheResultViewThenClose) {
  std::vector<int> forward;
  Drive({[&] {
         Main().AddString(kIdPathList, "c:\\");  // Begin needs a path to check
         ClickThrough(kIdBegin);
       },
         [&] {
           renderer.Synchronize();
           ASSERT_EQ(QApplication::focusWidget(), Widget(kIdClose));
           // Five label buttons, five lists and Close make eleven stops, so the walk ends where it
           // began.
           forward = Walk(*this, Qt::Key_Tab, 11);
         }});
  EXPECT_EQ(forward, (std::vector<int>{kIdNewLabelButton, kIdNewList, kIdDeletedLabelButton,
                                       kIdDeletedList, kIdChangedLabelButton, kIdChangedList,
                                       kIdBadLabelButton, kIdBadList, kIdErrorsLabelButton,
                                       kIdErrorsList, kIdClose}));
}

TEST_F(MainWindowTest, ArrowKeysMoveBetweenTheStorageModesAndCheckTheOneReached) {
  // Three values for each arrow key, namely the focused control, the mark of One File and the mark
  // of Every Path, and at the end the control that Tab reaches.
  std::vector<int> checks;
  Drive({[&] {
    renderer.WindowWidget(Frame())->activateWindow();
    Widget(kIdRecursive)->setFocus(Qt::TabFocusReason);
    // Tab from Recursive enters the group at the checked mode, Every Path.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    for (Qt::Key key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left}) {
      QTest::keyClick(QApplication::focusWidget(), key);
      checks.push_back(Main().FocusedItem());
      checks.push_back(Main().GetCheck(kIdOneFile));
      checks.push_back(Main().GetCheck(kIdEveryPath));
    }
    // Tab leaves the group for the next stop.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    checks.push_back(Main().FocusedItem());
  }});
  // Up goes from Every Path to One File, Down goes back, and Left reaches One File again. At each
  // point exactly one of the two marks is 1.
  EXPECT_EQ(checks, (std::vector<int>{kIdOneFile, 1, 0, kIdEveryPath, 0, 1, kIdOneFile, 1, 0,
                                      kIdAdvancedOptions}));
}

TEST_F(MainWindowTest, InThePathListArrowsOnlyMoveTheMarkWhileSpaceAndDeleteRemoveThePath) {
  std::vector<std::string> left;
  // Reads the texts from the layer's list and not from the Qt widget, so a removal counts when the
  // program itself has made it.
  auto entries = [&] {
    std::vector<std::string> texts;
    for (int i = 0; i < Main().GetCount(kIdPathList); ++i) texts.push_back(Main().GetText(kIdPathList, i));
    return texts;
  };
  Drive({[&] {
         for (const char* path : {"c:\\alpha\\", "c:\\bravo\\", "c:\\charlie\\", "c:\\delta\\"}) {
           Main().AddString(kIdPathList, path);
         }
         // The widget needs the four new entries before the keys can move through them.
         renderer.Synchronize();
         renderer.WindowWidget(Frame())->activateWindow();
         Widget(kIdAddPath)->setFocus(Qt::TabFocusReason);
         // Arriving by a real Tab key, not by setFocus, is part of the case: the mark must be
         // there on entering the list.
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
         ASSERT_EQ(Main().FocusedItem(), kIdPathList);
         auto* list = static_cast<QListView*>(Widget(kIdPathList));
         EXPECT_EQ(list->currentIndex().row(), 0);  // the mark is there at once
         // From row 0 the keys lead to 1, 2, 3, back to 2, to 3 with End, to 0 with Home and to 1
         // with the last Down.
         for (Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_End,
                             Qt::Key_Home, Qt::Key_Down}) {
           QTest::keyClick(list, key);
         }
         EXPECT_EQ(list->currentIndex().row(), 1);
         EXPECT_EQ(entries().size(), 4u);  // no arrow removed anything
         // LB_ERR means that no entry is selected: the mark is Qt's current row, while a selection
         // in the layer would make the program act on the entry.
         EXPECT_EQ(Main().GetSelIndex(kIdPathList), LB_ERR);
         QTest::keyClick(list, Qt::Key_Space);
       },
       [&] {
         renderer.Synchronize();
         EXPECT_EQ(entries(), (std::vector<std::string>{"c:\\alpha\\", "c:\\charlie\\", "c:\\delta\\"}));
         QTest::keyClick(Widget(kIdPathList), Qt::Key_Delete);
       },
       [&] {
         renderer.Synchronize();
         // Two paths are left after Delete; Return in this same step then removes another, so the
         // last step expects 2 - 1 = 1.
         left = entries();
         QTest::keyClick(Widget(kIdPathList), Qt::Key_Return);
       },
       [&] { EXPECT_EQ(entries().size(), left.size() - 1); }});
  EXPECT_EQ(left.size(), 2u);
}

TEST_F(MainWindowTest, InTheDirectoryListSpaceEntersTheMarkedDirectory) {
  std::filesystem::create_directories(root.Path() / "alpha");
  std::filesystem::create_directories(root.Path() / "bravo");
  // The current directory belongs to the whole process. It is put back after the run, so that
  // later tests do not start in a temporary directory that has been deleted.
  std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(root.Path());
  std::string browsed;
  Drive({[&] {
         renderer.WindowWidget(Frame())->activateWindow();
         Widget(kIdDriveSelector)->setFocus(Qt::TabFocusReason);
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
         ASSERT_EQ(Main().FocusedItem(), kIdDirectoryList);
         auto* list = static_cast<QListView*>(Widget(kIdDirectoryList));
         browsed = Main().ItemText(kIdBrowsePath);
         // The row is searched by its text, since the list holds other entries too, such as the
         // way up.
         int bravo = -1;
         for (int i = 0; i < Main().GetCount(kIdDirectoryList); ++i) {
           if (Main().GetText(kIdDirectoryList, i) == "[bravo]") bravo = i;
         }
         ASSERT_GE(bravo, 0);
         // The mark starts at row 0, so as many Down keys as the row's number lead to it.
         for (int i = 0; i < bravo; ++i) QTest::keyClick(list, Qt::Key_Down);
         EXPECT_EQ(Main().ItemText(kIdBrowsePath), browsed);  // arrows entered nothing
         QTest::keyClick(list, Qt::Key_Space);
       },
       [&] { browsed = Main().ItemText(kIdBrowsePath); }});
  std::filesystem::current_path(before);
  EXPECT_TRUE(browsed.ends_with("bravo\\")) << browsed;
}

// A double click as the platforms deliver it: a press and a release, then the second press
// either as a press or as a double click, and its release.
void DoubleClick(QListView* list, QPoint at) {
  QWidget* viewport = list->viewport();
  const QPoint global = viewport->mapToGlobal(at);
  const auto send = [&](QEvent::Type type, ulong time) {
    // A mouse event reports the buttons held after it, so a release reports none although the left
    // button caused it.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, global, Qt::LeftButton, held, Qt::NoModifier);
    event.setTimestamp(time);
    QApplication::sendEvent(viewport, &event);
  };
  // Kept between calls so that time moves on: the first call presses at 1010000 and 1010120, the
  // second at 1020000. The ten seconds in between keep two calls from counting as one series of
  // clicks.
  static ulong time = 1000000;
  time += 10000;
  send(QEvent::MouseButtonPress, time);
  send(QEvent::MouseButtonRelease, time + 40);
  // Both forms of the second press are sent, with the same time. A list that acted on each event
  // by itself would make its choice more than once.
  send(QEvent::MouseButtonPress, time + 120);
  send(QEvent::MouseButtonDblClick, time + 120);
  send(QEvent::MouseButtonRelease, time + 160);
}

// Typed letters only move the mark, in both lists whose choice acts; a double click acts once.
TEST_F(MainWindowTest, TypedLettersAndDoubleClicksInThePathListLeaveItWholeOrRemoveOnePath) {
  std::vector<std::string> afterTyping, afterDoubleClick;
  // The row of the mark after each typed letter.
  std::vector<int> marks;
  auto entries = [&] {
    std::vector<std::string> texts;
    for (int i = 0; i < Main().GetCount(kIdPathList); ++i) texts.push_back(Main().GetText(kIdPathList, i));
    return texts;
  };
  Drive({[&] {
         for (const char* path : {"c:\\alpha\\", "c:\\bravo\\", "c:\\charlie\\", "c:\\delta\\"}) {
           Main().AddString(kIdPathList, path);
         }
         renderer.Synchronize();
         renderer.WindowWidget(Frame())->activateWindow();
         Widget(kIdPathList)->setFocus(Qt::TabFocusReason);
         auto* list = static_cast<QListView*>(Widget(kIdPathList));
         // Every path starts with "c:"; "c" steps through them, "d" finds delta by its name.
         for (const char* typed : {"c", "c", "[", "d", "x"}) {
           QTest::keyClicks(list, typed);
           // Waits until Qt's time limit for typed text has passed, so each letter begins a new
           // search instead of adding to the last one.
           QTest::qWait(QApplication::keyboardInputInterval() + 50);
           marks.push_back(list->currentIndex().row());
         }
         afterTyping = entries();
         // The middle of row 1, c:\bravo\. The position is taken once, before the first press, and
         // stays the same for the whole double click.
         QPoint at = list->visualRect(list->model()->index(1, 0)).center();
         DoubleClick(list, at);
       },
       [&] {
         renderer.Synchronize();
         afterDoubleClick = entries();
       }});
  // From row 0, "c" leads to 1 and again to 2; "[" begins no path, so the mark stays at 2; "d"
  // finds row 3, and "x" finds nothing and leaves it there.
  EXPECT_EQ(marks, (std::vector<int>{1, 2, 2, 3, 3}));
  EXPECT_EQ(afterTyping.size(), 4u);
  // Bravo alone is gone. Charlie has moved up into row 1, under the pointer, and has to survive
  // the rest of the double click.
  EXPECT_EQ(afterDoubleClick, (std::vector<std::string>{"c:\\alpha\\", "c:\\charlie\\", "c:\\delta\\"}));
}

TEST_F(MainWindowTest, TypedLettersAndDoubleClicksInTheDirectoryListEnterOneLevelAtMost) {
  // Both directories have something below them, so entering two levels by mistake would be
  // possible and would show in the path.
  std::filesystem::create_directories(root.Path() / "alpha/inner/deep");
  std::filesystem::create_directories(root.Path() / "bravo/sub");
  std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(root.Path());
  std::string browsedAfterTyping, browsedAfterDoubleClick, start, marked;
  Drive({[&] {
         renderer.WindowWidget(Frame())->activateWindow();
         Widget(kIdDirectoryList)->setFocus(Qt::TabFocusReason);
         auto* list = static_cast<QListView*>(Widget(kIdDirectoryList));
         start = Main().ItemText(kIdBrowsePath);
         // The two characters come without a pause and form one search text, "[b", which fits
         // "[bravo]" because directories are listed in brackets.
         QTest::keyClicks(list, "[b");
         marked = Main().GetText(kIdDirectoryList, list->currentIndex().row());
         // Taken right after typing, in the same step, and compared with start below: the letters
         // moved the mark but entered nothing.
         browsedAfterTyping = Main().ItemText(kIdBrowsePath);
         int alpha = -1;
         for (int i = 0; i < Main().GetCount(kIdDirectoryList); ++i) {
           if (Main().GetText(kIdDirectoryList, i) == "[alpha]") alpha = i;
         }
         ASSERT_GE(alpha, 0);
         QPoint at = list->visualRect(list->model()->index(alpha, 0)).center();
         DoubleClick(list, at);
       },
       [&] {
         renderer.Synchronize();
         browsedAfterDoubleClick = Main().ItemText(kIdBrowsePath);
       }});
  std::filesystem::current_path(before);
  EXPECT_EQ(browsedAfterTyping, start);
  EXPECT_EQ(marked, "[bravo]");
  EXPECT_EQ(browsedAfterDoubleClick, start + "alpha\\");
}

// ---- what a screen reader and a keyboard user get ------------------------------------------

struct AccessibleCase {
  // The control's id, which also labels a failed check in the output.
  int id;
  QAccessible::Role role;
  const char* name;
};

// The role and name a screen reader announces for each visible control.
void ExpectAccessible(MainWindowTest& test, const std::vector<AccessibleCase>& cases) {
  for (const AccessibleCase& expected : cases) {
    QWidget* widget = test.Widget(expected.id);
    // Leaves this function at the first missing widget, since the checks below would use a null
    // pointer; the step that called it goes on.
    ASSERT_NE(widget, nullptr) << expected.id;
    EXPECT_TRUE(widget->isVisible()) << expected.id;
    // Qt keeps the interface and owns it, so it is not deleted here.
    QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(widget);
    ASSERT_NE(shown, nullptr) << expected.id;
    EXPECT_EQ(shown->role(), expected.role) << expected.id;
    EXPECT_EQ(shown->text(QAccessible::Name).toStdString(), expected.name) << expected.id;
  }
}

TEST_F(MainWindowTest, EveryControlHasTheRoleAndNameAScreenReaderAnnounces) {
  using A = QAccessible;
  // Holds One File and Every Path after a click on the first, then the same pair after a click on
  // the second.
  std::vector<bool> marks;
  Drive({[&] {
         Main().AddString(kIdPathList, "c:\\");  // Begin needs a path to check
           ExpectAccessible(*this, {{kIdAboutButton, A::Button, "About Korvelin"},
                                    {kIdAddPath, A::Button, "Add Path"},
                                    {kIdBegin, A::Button, "Begin"},
                                    {kIdHelp, A::Button, "Help"},
                                    {kIdQuit, A::Button, "Quit"},
                                    {kIdPathList, A::List, "List of Paths To Check"},
                                    {kIdDirectoryList, A::List, "Directories"},
                                    // A drop-down list is named by the entry it shows.
                                    {kIdDriveSelector, A::ComboBox, "c: KORVELIN"},
                                    {kIdSavePaths, A::CheckBox, "Save Paths"},
                                    {kIdRecursive, A::CheckBox, "Recursive"},
                                    {kIdEveryPath, A::RadioButton, "Every Path"},
                                    {kIdOneFile, A::RadioButton, "One File"},
                                    {kIdAdvancedOptions, A::Button, "Advanced Options"}});
           // Every Path is checked at the start, so One File is clicked first to make both marks
           // change.
           ClickThrough(kIdOneFile);
         },
         [&] {
           renderer.Synchronize();
           // The layer checks one and unchecks the other; the widgets show both marks.
           marks = {static_cast<QAbstractButton*>(Widget(kIdOneFile))->isChecked(),
                    static_cast<QAbstractButton*>(Widget(kIdEveryPath))->isChecked()};
           ClickThrough(kIdEveryPath);
         },
         [&] {
           renderer.Synchronize();
           marks.push_back(static_cast<QAbstractButton*>(Widget(kIdOneFile))->isChecked());
           marks.push_back(static_cast<QAbstractButton*>(Widget(kIdEveryPath))->isChecked());
           ClickThrough(kIdBegin);
         },
         [&] {
           renderer.Synchronize();
           // The result view can be checked just after Begin, because its controls are not visible
           // before. The label buttons have no text on screen, and their names say what pressing
           // them does.
           ExpectAccessible(*this, {{kIdNewList, A::List, "New Files"},
                                    {kIdDeletedList, A::List, "Deleted Files"},
                                    {kIdChangedList, A::List, "Changed Files"},
                                    {kIdBadList, A::List, "Bad Files"},
                                    {kIdErrorsList, A::List, "Errors"},
                                    {kIdNewLabelButton, A::Button, "Enlarge or restore New Files"},
                                    {kIdDeletedLabelButton, A::Button, "Enlarge or restore Deleted Files"},
                                    {kIdChangedLabelButton, A::Button, "Enlarge or restore Changed Files"},
                                    {kIdBadLabelButton, A::Button, "Enlarge or restore Bad Files"},
                                    {kIdErrorsLabelButton, A::Button, "Enlarge or restore Errors"},
                                    {kIdClose, A::Button, "Close"}});
         }});
  // The first pair is true, false and the second false, true: a click moves the mark and never
  // leaves both set.
  EXPECT_EQ(marks, (std::vector<bool>{true, false, false, true}));
}

TEST_F(MainWindowTest, TheFocusIsShownFromTheStartInTheWindowAndTheOptionsAndAfterEnteringADirectory) {
  std::filesystem::create_directories(root.Path() / "alpha/inner");
  std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(root.Path());
  // Two values from the main window and two from the options dialog, all of which have to be true.
  std::vector<bool> shown;
  int focusAfterAltA = 0;
  int markAfterEntering = -1;
  Drive({[&] {
         QWidget* window = renderer.WindowWidget(Frame());
         // Qt sets this attribute on a window once the focus was moved by keyboard, and styles can
         // hide the focus frame without it. Here no key has been pressed yet.
         shown.push_back(window->testAttribute(Qt::WA_KeyboardFocusChange));
         shown.push_back(window->focusWidget() == Widget(kIdDriveSelector));
         ClickThrough(kIdAdvancedOptions);
       },
       [&] {
         TDialog* options = renderer.ActiveModal();
         ASSERT_NE(options, nullptr);
         QWidget* window = renderer.WindowWidget(*options);
         shown.push_back(window->testAttribute(Qt::WA_KeyboardFocusChange));
         // hasFocus also requires that the dialog is the active window, so a focus widget that is
         // merely remembered is not enough.
         shown.push_back(window->focusWidget() != nullptr && window->focusWidget()->hasFocus());
         QTest::keyClick(window, Qt::Key_Escape);
       },
       [&] {
         renderer.WindowWidget(Frame())->activateWindow();
         // The main window becomes active again some time after the dialog has closed. Without the
         // wait, focus and keys could go nowhere.
         ASSERT_TRUE(QTest::qWaitForWindowActive(renderer.WindowWidget(Frame())));
         Widget(kIdDirectoryList)->setFocus(Qt::TabFocusReason);
         auto* list = static_cast<QListView*>(Widget(kIdDirectoryList));
         for (int i = 0; i < Main().GetCount(kIdDirectoryList); ++i) {
           // setCurrentIndex moves the mark alone; entering the directory is left to the Space key
           // below.
           if (Main().GetText(kIdDirectoryList, i) == "[alpha]") list->setCurrentIndex(list->model()->index(i, 0));
         }
         QTest::keyClick(list, Qt::Key_Space);
       },
       [&] {
         renderer.Synchronize();
         // The list refilled for alpha has its mark at once, without another key.
         markAfterEntering = static_cast<QListView*>(Widget(kIdDirectoryList))->currentIndex().row();
         // Alt+A goes to whatever has the focus, here the directory list, and must work from there
         // as a window shortcut.
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
       },
       [&] {
         renderer.Synchronize();
         // Add Path has added the path; the user goes on in the directory list.
         focusAfterAltA = Main().FocusedItem();
       }});
  std::filesystem::current_path(before);
  EXPECT_EQ(shown, (std::vector<bool>{true, true, true, true}));
  // Row 0 is marked in the list refilled for alpha, although alpha's own row was another position
  // in the old list.
  EXPECT_EQ(markAfterEntering, 0);
  EXPECT_EQ(focusAfterAltA, kIdDirectoryList);
}

TEST_F(MainWindowTest, F1OpensTheHelpShiftF10TheMenuOfAResultAndCtrlQQuits) {
  std::string modalName;
  int menus = 0;
  // The single file in data gives the run exactly one new result, on which the menu can be opened.
  root.WriteFile("data/file.txt", "x");
  std::string data;
  // The path list takes drive paths, so the real directory is first turned into its c: form. The
  // macro stops the test here if no drive covers it.
  ASSERT_TRUE(DrivePathOfRealDirectory(*CurrentDriveTable(), (root.Path() / "data").string(), &data));
  // Counts the menus that the renderer offers for a result entry.
  renderer.onEntryMenu = [&](QMenu&) { ++menus; };
  Drive({[&] {
         renderer.WindowWidget(Frame())->activateWindow();
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
       },
       [&] {
         TDialog* modal = renderer.ActiveModal();
         ASSERT_NE(modal, nullptr);
         modalName = modal->Template().name;
         // The help has to be closed first, because a modal dialog keeps input from the main
         // window.
         QTest::keyClick(renderer.WindowWidget(*modal), Qt::Key_Escape);
       },
       [&] {
         Main().AddString(kIdPathList, data.c_str());
         ClickThrough(kIdBegin);
       },
       [&] {
         renderer.Synchronize();
         ASSERT_EQ(Main().GetCount(kIdNewList), 1);
         // The menu belongs to an entry, so the list needs the focus before Shift+F10 is pressed.
         Widget(kIdNewList)->setFocus(Qt::TabFocusReason);
         QTest::keyClick(Widget(kIdNewList), Qt::Key_F10, Qt::ShiftModifier);
         QTest::keyClick(Widget(kIdNewList), Qt::Key_Q, Qt::ControlModifier);
       }});
  EXPECT_EQ(modalName, "INFO");
  EXPECT_EQ(menus, 1);
  EXPECT_FALSE(closedByTest);  // Ctrl+Q pressed Close after the run
}

TEST_F(MainWindowTest, WhileLongWorkPumpsTheCaptionShowsTheRunsProgressAndOnceItWaitsTheStatusAlone) {
  std::string during, after;
  Drive({[&] {
           Frame().SetCaption("Processing New path c:\\data\\");
           // The counters are shared by the whole process, so what an earlier run left in them is
           // cleared first.
           ResetRunProgress();
           for (int i = 0; i < 3; ++i) AddRunProgressFile();
           AddRunProgressBytes(12345);
           QTest::qWait(50);  // past the least time between two passes
           // Calling this inside a step plays the part of long work that pumps messages between
           // two files: the loop itself is not waiting at this moment.
           renderer.DeliverInput(*TApplication::Current(), false);
           during = renderer.WindowWidget(Frame())->windowTitle().toStdString();
           PressEnter(Main());  // a message, so that the loop waits again
         },
         [&] { after = renderer.WindowWidget(Frame())->windowTitle().toStdString(); }});
  // 12345 bytes are shown as 12.3 kB, in units of 1000 and with one decimal; units of 1024 would
  // give 12.1. The progress follows the status text and does not replace it.
  EXPECT_EQ(during, "Processing New path c:\\data\\  [3 files, 12.3 kB]");
  EXPECT_EQ(after, "Processing New path c:\\data\\");
}

TEST_F(MainWindowTest, OnA1024By600ScreenAtScale15TheWholeWindowFitsTheScreen) {
  // 1024x600 device pixels at a scale of 1.5 leave 683x400 for windows.
  const QRect screen(0, 0, 683, 400);
  // Set before Drive, because the window is created and placed while the program starts. The
  // machine's real screen then has no influence.
  renderer.availableScreen = [screen] { return screen; };
  QRect window, begin, advanced;
  Drive({[&] {
    // frameGeometry includes the window's frame, while the buttons below are mapped to global
    // coordinates so that all three can be compared with the screen.
    window = renderer.WindowWidget(Frame())->frameGeometry();
    begin = QRect(Widget(kIdBegin)->mapToGlobal(QPoint(0, 0)), Widget(kIdBegin)->size());
    advanced = QRect(Widget(kIdAdvancedOptions)->mapToGlobal(QPoint(0, 0)), Widget(kIdAdvancedOptions)->size());
  }});
  EXPECT_TRUE(screen.contains(window)) << window.x() << "," << window.y() << " " << window.width() << "x" << window.height();
  EXPECT_TRUE(screen.contains(begin));
  EXPECT_TRUE(screen.contains(advanced));
}

TEST_F(MainWindowTest, ADirectoryThatCannotBeReadKeepsTheWayUpAndTheTitleSaysSo) {
  std::filesystem::create_directories(root.Path() / "alpha");
  std::filesystem::create_directories(root.Path() / "gone");
  std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(root.Path());
  std::vector<std::string> inGone;
  std::string titleInGone, titleBack, browsedBack;
  Drive({[&] {
         auto* list = static_cast<QListView*>(Widget(kIdDirectoryList));
         int gone = -1;
         for (int i = 0; i < Main().GetCount(kIdDirectoryList); ++i) {
           if (Main().GetText(kIdDirectoryList, i) == "[gone]") gone = i;
         }
         ASSERT_GE(gone, 0);
         // Removed after it was listed: the browser cannot read it when the user enters it.
         std::filesystem::remove(root.Path() / "gone");
         // A single click is enough to enter a directory. The widget still shows the old row,
         // which the program now tries to read.
         QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                           list->visualRect(list->model()->index(gone, 0)).center());
       },
       [&] {
         renderer.Synchronize();
         for (int i = 0; i < Main().GetCount(kIdDirectoryList); ++i) inGone.push_back(Main().GetText(kIdDirectoryList, i));
         titleInGone = renderer.WindowWidget(Frame())->windowTitle().toStdString();
         auto* list = static_cast<QListView*>(Widget(kIdDirectoryList));
         // Row 0 is the entry for the way up, the one thing left in the list.
         QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                           list->visualRect(list->model()->index(0, 0)).center());
       },
       [&] {
         renderer.Synchronize();
         titleBack = renderer.WindowWidget(Frame())->windowTitle().toStdString();
         browsedBack = Main().ItemText(kIdBrowsePath);
       }});
  std::filesystem::current_path(before);
  // An unreadable directory gives a list with the way up alone, not an empty one from which the
  // user could not return.
  EXPECT_EQ(inGone, std::vector<std::string>{" <..>"});
  EXPECT_EQ(titleInGone, "Can't read directory");
  // The error text goes away as soon as a directory can be read again.
  EXPECT_EQ(titleBack, "Select Paths To Check");
  EXPECT_FALSE(browsedBack.ends_with("gone\\")) << browsedBack;
}

TEST_F(MainWindowTest, DrivesOfOneTypeWithoutLabelsAreToldApartInTheDriveSelector) {
  // Replaces the fixture's table before the program starts and fills its selector. The drives get
  // their letters in the order of the mounts: c, d and e.
  InstallDriveTable(DriveTable::FromMounts({MountEntry{root.Path().string(), "ext4", "KORVELIN", true},
                                            MountEntry{"/mnt/scratch", "tmpfs", "", false},
                                            MountEntry{"/run/user/1000", "tmpfs", "", false}},
                                           root.Path().string()));
  std::vector<std::string> shown;
  Drive({[&] {
    auto* combo = static_cast<QComboBox*>(Widget(kIdDriveSelector));
    for (int i = 0; i < combo->count(); ++i) shown.push_back(combo->itemText(i).toStdString());
  }});
  // The drive with a label shows it. The two tmpfs drives have none, and as both would read
  // RAMDISK, the mount point is added to tell them apart.
  EXPECT_EQ(shown, (std::vector<std::string>{"c: KORVELIN", "d: RAMDISK /mnt/scratch", "e: RAMDISK /run/user/1000"}));
}

TEST_F(MainWindowTest, BeginWithAnEmptyPathListSaysToAddAPathAndKeepsTheSelectionView) {
  // Lets the renderer answer message boxes itself and record them, so that the run does not stop
  // at a box nobody closes.
  renderer.SetAnswerMessageBoxes(true);
  bool selectionShown = false;
  Drive({[&] { ClickThrough(kIdBegin); },
         [&] {
           renderer.Synchronize();
           selectionShown = Widget(kIdPathList)->isVisible() && Widget(kIdBegin)->isVisible();
         }});
  // Stops here unless there is exactly one box, since the lines below read entry 0. The pair holds
  // the title and then the text.
  ASSERT_EQ(renderer.MessageBoxes().size(), 1u);
  EXPECT_EQ(renderer.MessageBoxes()[0].first, "Korvelin Error");
  EXPECT_EQ(renderer.MessageBoxes()[0].second,
            "The list of paths to check is empty. Choose a directory and click Add Path first.");
  EXPECT_TRUE(selectionShown);
}

TEST_F(MainWindowTest, TheCloseButtonDuringARunAsksToStopItAndClosesTheWindowAtItsEnd) {
  // Twenty files of 65536 bytes, together 1310720, give the run enough work that it still has some
  // left when the close button is pressed.
  for (int i = 0; i < 20; ++i) root.WriteFile("data/file" + std::to_string(i) + ".bin", std::string(65536, 'x'));
  std::string data;
  ASSERT_TRUE(DrivePathOfRealDirectory(*CurrentDriveTable(), (root.Path() / "data").string(), &data));
  std::vector<std::string> questions;
  // Records the question and answers yes, which lets the run be stopped.
  renderer.onQuestion = [&](const std::string& text) {
    questions.push_back(text);
    return true;
  };
  Drive({[&] {
    // All three actions are in one step, so the close request is already there when the run begins
    // to pump.
    Main().AddString(kIdPathList, data.c_str());
    ClickThrough(kIdBegin);
    // The close button while the run pumps its messages.
    renderer.WindowWidget(Frame())->close();
  }});
  EXPECT_EQ(questions, std::vector<std::string>{"Stop the check?"});
  EXPECT_FALSE(closedByTest);  // the window closed itself once the run was over
  EXPECT_FALSE(std::filesystem::exists(root.Path() / "data/KORVELIN.CHK"));  // stopped as by Abort
}

// ---- copying results ------------------------------------------------------------------------

// The texts of a result entry's context menu, and the menu's actions by text.
struct EntryMenu {
  // Both vectors have the same length and order, so texts[i] names actions[i].
  std::vector<std::string> texts;
  std::vector<QAction*> actions;
  // Triggers the action with this text, and does nothing if there is none. The actions belong to
  // the menu, so this has to be called while the menu exists, from onMenu.
  void Trigger(const std::string& text) {
    for (size_t i = 0; i < texts.size(); ++i) {
      if (texts[i] == text) actions[i]->trigger();
    }
  }
};

// Runs the program from the directory work, beside the album it checks, so the program's own files
// do not turn up among the results. The path list is loaded from a file at the start, which is why
// these tests press Begin without adding a path.
class ResultCopyTest : public MainWindowTest {
 protected:
  ResultCopyTest() {
    std::filesystem::create_directories(root.Path() / "work");
    // Replaces the table of the base class: root is still drive c:, but the start directory is now
    // work.
    InstallDriveTable(DriveTable::FromMounts(
        {MountEntry{root.Path().string(), "ext4", "KORVELIN", true}}, (root.Path() / "work").string()));
    before = std::filesystem::current_path();
    std::filesystem::current_path(root.Path() / "work");
    root.WriteFile("Photo Album/Raw Files/keep.txt", "kept");
    // The name has capitals and spaces on purpose, so that the stored form and the real name
    // differ. The file is not created here; each test does so at the point its case needs.
    realFile = (root.Path() / "Photo Album/Raw Files/DSC_3 Final.NEF").string();
    std::string album;
    EXPECT_TRUE(DrivePathOfRealDirectory(*CurrentDriveTable(), (root.Path() / "Photo Album").string(), &album));
    // The saved path list, with the recursive option set to 1 and the album as its one path.
    // Recursive matters because the files lie one level further down.
    root.WriteFile("work/KORVELIN.PTH", "Recursive\r\n1\r\n" + album + "\r\n");
    renderer.onEntryMenu = [this](QMenu& shown) {
      menu = EntryMenu{};
      for (QAction* action : shown.actions()) {
        // Separators are left out of both vectors, so their indexes still match.
        if (action->isSeparator()) continue;
        menu.texts.push_back(action->text().toStdString());
        menu.actions.push_back(action);
      }
      // Runs inside the hook, while the menu and its actions still exist.
      if (onMenu) onMenu();
    };
    // Notes the path in the member shown and reports success, so no file manager is started. In
    // the hook above, the same name means the menu.
    renderer.showInFileManager = [this](const QString& path) {
      shown.push_back(path.toStdString());
      return true;
    };
  }
  // Leaves work before the base class deletes root, since a derived destructor runs before the
  // base's members are destroyed.
  ~ResultCopyTest() override { std::filesystem::current_path(before); }

  // Opens the context menu of entry row of a result list as a right click does.
  void OpenMenu(int id, int row) {
    // The row must be in the widget already, so Synchronize comes before this call.
    auto* list = static_cast<QListView*>(Widget(id));
    QPoint at = list->visualRect(list->model()->index(row, 0)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    // Sent to the viewport, because visualRect gives coordinates relative to it and not to the
    // list with its frame.
    QApplication::sendEvent(list->viewport(), &event);
  }
  static std::string Clipboard() { return QGuiApplication::clipboard()->text().toStdString(); }

  std::filesystem::path before;
  std::string realFile;
  EntryMenu menu;
  // What a test does while the menu is open; left empty, the hook just collects the texts.
  std::function<void()> onMenu;
  std::vector<std::string> shown;
};

TEST_F(ResultCopyTest, AnEntryCopiesItsTextAndTheRealPathOfItsFileAndShowsItsFolder) {
  std::string entry;
  std::vector<std::string> clipboard;
  std::vector<std::string> asRoot;
  Drive({[&] { ClickThrough(kIdBegin); }, [&] {}});  // the path's data is stored
  // Created between the two runs, so the second one finds a file that the stored data does not
  // know and lists it as new.
  root.WriteFile("Photo Album/Raw Files/DSC_3 Final.NEF", "raw image");
  Drive({[&] { ClickThrough(kIdBegin); },
         [&] {
           renderer.Synchronize();
           ASSERT_EQ(Main().GetCount(kIdNewList), 1);
           entry = Main().GetText(kIdNewList, 0);
           // Set explicitly, as the tests themselves may run as root, and the menu would then lack
           // its last entry.
           renderer.SetRunningAsRoot(false);
           onMenu = [&] {
             menu.Trigger("Copy");
             // Read after each action, because the next copy overwrites the clipboard.
             clipboard.push_back(Clipboard());
             menu.Trigger("Copy Path");
             clipboard.push_back(Clipboard());
             menu.Trigger("Open Containing Folder");
           };
           OpenMenu(kIdNewList, 0);
           EXPECT_EQ(menu.texts, (std::vector<std::string>{"Copy", "Copy Path", "Open Containing Folder"}));
           // Root gets no file manager of its own.
           renderer.SetRunningAsRoot(true);
           // The second opening is just for its texts; the actions must not add to clipboard and
           // shown again.
           onMenu = nullptr;
           OpenMenu(kIdNewList, 0);
           asRoot = menu.texts;
           // Ctrl+C in the list copies the selected entry's text.
           QGuiApplication::clipboard()->clear();
           Widget(kIdNewList)->setFocus(Qt::TabFocusReason);
           // The clipboard was emptied just before, so the text found afterwards comes from this
           // key and not from the menu.
           QTest::keyClick(Widget(kIdNewList), Qt::Key_C, Qt::ControlModifier);
           clipboard.push_back(Clipboard());
         }});
  // The entry names the file in the stored lower-case form; the path is the file's real name.
  EXPECT_EQ(entry, "c:\\photo album\\raw files\\dsc_3 final.nef");
  // In order: the entry's text from Copy, the real path from Copy Path, and the entry's text again
  // from Ctrl+C.
  EXPECT_EQ(clipboard, (std::vector<std::string>{entry, realFile, entry}));
  // The path handed over is that of the file, not of its folder, and it appears once, since the
  // menu opened as root triggered nothing.
  EXPECT_EQ(shown, (std::vector<std::string>{realFile}));
  EXPECT_EQ(asRoot, (std::vector<std::string>{"Copy", "Copy Path"}));
}

TEST_F(ResultCopyTest, ADeletedEntryHasNoFileAndOffersOnlyCopy) {
  // Here the file exists before the first run, so its data is stored; removing it before the
  // second run makes it a deleted file.
  root.WriteFile("Photo Album/Raw Files/DSC_3 Final.NEF", "raw image");
  Drive({[&] { ClickThrough(kIdBegin); }, [&] {}});
  std::filesystem::remove(realFile);
  std::string copied;
  Drive({[&] { ClickThrough(kIdBegin); },
         [&] {
           renderer.Synchronize();
           ASSERT_EQ(Main().GetCount(kIdDeletedList), 1);
           // Rules out the other reason for a shorter menu, so the missing entries are due to the
           // missing file.
           renderer.SetRunningAsRoot(false);
           onMenu = [&] {
             menu.Trigger("Copy");
             copied = Clipboard();
           };
           OpenMenu(kIdDeletedList, 0);
         }});
  // Without a file on disk there is no real path to copy and nothing to show in a folder. The
  // entry's text can still be copied in its stored form.
  EXPECT_EQ(menu.texts, (std::vector<std::string>{"Copy"}));
  EXPECT_EQ(copied, "c:\\photo album\\raw files\\dsc_3 final.nef");
  EXPECT_TRUE(shown.empty());
}

TEST_F(MainWindowTest, TheWindowsCloseButtonEndsTheProgramInTheSelectionView) {
  Drive({[&] { renderer.WindowWidget(Frame())->close(); }});
  // The program ended through its own close handling, before the hook ran out of steps and
  // destroyed the window itself.
  EXPECT_FALSE(closedByTest);
}

}  // namespace
