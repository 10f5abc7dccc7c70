// Every push button of the main window can be pressed anywhere on its face, edges included,
// although static texts of the template overlap some of them.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include <string>
#include <vector>

#include "platform/ui/DialogTemplate.h"
#include "resources/ControlIds.h"
#include "resources/MainDialogTemplate.h"
#include "resources/ProgramTemplates.h"
#include "tests/platform/renderers/qt/QtTestSupport.h"

namespace {

enum class View { Selection, Run, AfterRun };

struct FaceCase {
  const char* name;
  View view;
  std::vector<int> buttons;
};

class ButtonFaceTest : public ::testing::TestWithParam<FaceCase>, public QtWindowRun {
 protected:
  ButtonFaceTest() {
    InstallDialogTemplates(ProgramDialogTemplates());
    templateName = kMainDialogName;
  }

  // Shows the controls of a view as the main dialog does, with statistics lines as long as a
  // run writes them.
  void ShowView(View view) {
    if (view == View::Selection) return;  // as the template starts
    for (const Control& control : dialog->Controls()) {
      bool selectionControl = (control.source->style & kStyleVisible) != 0;
      dialog->ShowItem(control.id, !selectionControl);
    }
    dialog->ShowItem(kIdVersion, view == View::Run);
    dialog->ShowItem(kIdAbort, view == View::Run);
    dialog->ShowItem(kIdClose, view == View::AfterRun);
    for (int id : kStatisticsIds) {
      dialog->SetItemText(id, std::string(120, 'W').c_str());
    }
  }
};

TEST_P(ButtonFaceTest, EveryPointOfEveryButtonPressesIt) {
  const FaceCase& c = GetParam();
  std::vector<std::pair<int, int>> expected;
  Drive({[&] {
    ShowView(c.view);
    renderer.Synchronize();
    QWidget* area = DialogWidget();
    for (int id : c.buttons) {
      QWidget* button = Widget(id);
      ASSERT_TRUE(button->isVisible()) << id;
      QRect face = button->rect();
      // A grid two pixels apart, with the last row and column on the edges.
      std::vector<int> xs, ys;
      for (int x = 0; x < face.width(); x += 2) xs.push_back(x);
      if (xs.back() != face.width() - 1) xs.push_back(face.width() - 1);
      for (int y = 0; y < face.height(); y += 2) ys.push_back(y);
      if (ys.back() != face.height() - 1) ys.push_back(face.height() - 1);
      for (int y : ys) {
        for (int x : xs) {
          QPoint point = button->mapTo(area, QPoint(x, y));
          QWidget* hit = area->childAt(point);
          ASSERT_EQ(hit, button) << "button " << id << " at " << x << "," << y;
          QTest::mouseClick(hit, Qt::LeftButton, Qt::NoModifier, hit->mapFrom(area, point));
          expected.emplace_back(id, kNotifyClicked);
        }
      }
    }
  }});
  EXPECT_EQ(commands, expected);
}

INSTANTIATE_TEST_SUITE_P(
    MainWindow, ButtonFaceTest,
    ::testing::Values(FaceCase{"SelectionView", View::Selection,
                               {kIdAddPath, kIdBegin, kIdHelp, kIdQuit, kIdAdvancedOptions}},
                      FaceCase{"DuringARun", View::Run, {kIdAbort}},
                      FaceCase{"AfterARun", View::AfterRun, {kIdClose}}),
    [](const ::testing::TestParamInfo<FaceCase>& info) { return std::string(info.param.name); });

}  // namespace
