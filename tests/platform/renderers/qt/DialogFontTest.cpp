/*
 * Tests the way from a dialog template to pixels. A font gives the size of a dialog unit, the
 * units turn template positions into pixel rectangles, and the choice of a font looks for a size
 * at which the texts fit their controls and, if a room is given, the window fits the room. The
 * results depend on the fonts and the style of the machine, so most expectations are measured at
 * run time with Qt, which needs a QApplication to exist.
 */
#include "platform/renderers/qt/DialogFont.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>

#include <string>

#include "resources/MainDialogTemplate.h"
#include "resources/ProgramTemplates.h"

namespace {

TEST(DialogFontTest, DialogUnitsComeFromTheFontsLettersAndHeight) {
  QFont font(QStringLiteral("Sans Serif"));
  font.setPointSizeF(8);
  QFontMetrics fm(font);
  DialogMetrics metrics = MetricsOfFont(font);
  int letters = fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // The string has 52 letters, so dividing by 26 gives twice the average, and adding 1 before
  // halving rounds it: 338 pixels give 13, then 14 / 2 = 7 for an average of 6.5.
  EXPECT_EQ(metrics.averageCharWidth, (letters / 26 + 1) / 2);
  EXPECT_EQ(metrics.charHeight, fm.height());
  // Each edge is converted, so that neighbouring controls neither overlap nor leave gaps.
  DialogMetrics units;
  units.averageCharWidth = 7;
  units.charHeight = 13;
  // Four units across make one character width, eight down one height, fractions dropped. Left is
  // 1*7/4 = 1, right 4*7/4 = 7, top 3*13/8 = 4, bottom 8*13/8 = 13, hence 6 by 9 pixels.
  // Converting the width of 3 units by itself would give 5 and leave a gap.
  EXPECT_EQ(PixelRect(RectFromPosition(1, 3, 3, 5), units), QRect(1, 4, 6, 9));
  // Begins at 7, 13, just where the rectangle above ends. The same 3 by 5 units are 5 by 8 pixels
  // here, because the rounding falls on the edges.
  EXPECT_EQ(PixelRect(RectFromPosition(4, 8, 3, 5), units), QRect(7, 13, 5, 8));
}

TEST(DialogFontTest, MnemonicMarksAreNotShown) {
  EXPECT_EQ(DisplayText("&Add Path"), "Add Path");
  EXPECT_EQ(DisplayText("Fish && Chips"), "Fish & Chips");
  EXPECT_EQ(DisplayText("&c"), "c");
  // No letter follows that could be marked, so the sign stays as text.
  EXPECT_EQ(DisplayText("trailing&"), "trailing&");
}

// Qt's own widgets, not the renderer's arithmetic, judge whether each text fits.
void ExpectTextsFit(const DialogTemplate& dialogTemplate) {
  const QStyle& style = *QApplication::style();
  DialogFont chosen = ChooseDialogFont(dialogTemplate, style);
  EXPECT_TRUE(chosen.textsFit) << dialogTemplate.name;
  for (const ControlTemplate& control : dialogTemplate.controls) {
    if (control.text == nullptr || control.text[0] == '\0') continue;
    // Uses the units that came with the chosen font, so text and control are measured on the same
    // scale.
    QRect rect = PixelRect(RectFromPosition(control.x, control.y, control.width, control.height),
                           chosen.metrics);
    const std::string where = std::string(dialogTemplate.name) + " " + std::to_string(control.id) +
                              " \"" + control.text + "\"";
    QString text = QString::fromUtf8(control.text);
    if (control.kind == ControlKind::StaticText) {
      QLabel label(DisplayText(text));
      label.setFont(chosen.font);
      label.setMargin(0);
      if (control.style & kStyleNoWrap) {
        EXPECT_LE(label.sizeHint().width(), rect.width()) << where;
        EXPECT_LE(label.sizeHint().height(), rect.height()) << where;
      } else {
        label.setWordWrap(true);
        // Text that wraps is judged by the height it needs at the control's width.
        EXPECT_LE(label.heightForWidth(rect.width()), rect.height()) << where;
        QFontMetrics fm(chosen.font);
        // A word wider than the label cannot be broken at a space, and the height alone would not
        // reveal that it is cut off.
        for (const QString& word : DisplayText(text).split(' ', Qt::SkipEmptyParts)) {
          EXPECT_LE(fm.horizontalAdvance(word), rect.width()) << where;
        }
      }
    } else if (control.kind == ControlKind::CheckBox ||
               control.kind == ControlKind::AutoCheckBox) {
      QCheckBox box(text);
      box.setFont(chosen.font);
      QFontMetrics fm(chosen.font);
      // The indicator and the gap after it take their share of the width: with 13 and 6 pixels for
      // them, a text of 80 needs 99.
      int needed = style.pixelMetric(QStyle::PM_IndicatorWidth) +
                   style.pixelMetric(QStyle::PM_CheckBoxLabelSpacing) +
                   fm.horizontalAdvance(DisplayText(text));
      EXPECT_LE(needed, rect.width()) << where;
      EXPECT_LE(fm.height(), rect.height()) << where;
    } else if (control.kind == ControlKind::AutoRadioButton) {
      QFontMetrics fm(chosen.font);
      // Styles may give round indicators other measures than square ones, so these are asked for
      // separately.
      int needed = style.pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                   style.pixelMetric(QStyle::PM_RadioButtonLabelSpacing) +
                   fm.horizontalAdvance(DisplayText(text));
      EXPECT_LE(needed, rect.width()) << where;
    } else if (control.kind == ControlKind::PushButton) {
      QFontMetrics fm(chosen.font);
      // Strictly less, so that the caption leaves at least one pixel of the button's width free.
      EXPECT_LT(fm.horizontalAdvance(DisplayText(text)), rect.width()) << where;
      EXPECT_LE(fm.height(), rect.height()) << where;
    }
  }
}

TEST(DialogFontTest, EveryTextOfEveryProgramDialogFitsItsControl) {
  std::span<const DialogTemplate* const> templates = ProgramDialogTemplates();
  // With no templates the loop would pass without having tested anything.
  ASSERT_FALSE(templates.empty());
  for (const DialogTemplate* dialogTemplate : templates) ExpectTextsFit(*dialogTemplate);
}

const ControlTemplate kRoomyControls[] = {
    {1, ControlKind::StaticText, "Short", 0, 0, 100, 8, kStyleVisible},
};
// One unit is a quarter of an average character, far too narrow for a word of four letters that
// may not wrap.
const ControlTemplate kHopelessControls[] = {
    {1, ControlKind::StaticText, "Wide", 0, 0, 1, 8, kStyleVisible | kStyleNoWrap},
};

TEST(DialogFontTest, TheTemplatesSizeIsKeptWhenItFitsAndTextsShrinkOnlyWhenNothingFits) {
  const QStyle& style = *QApplication::style();
  DialogTemplate roomy{"Roomy", "", 0, 0, 100, 20, 0, "MS Sans Serif", 8, kRoomyControls};
  DialogFont font = ChooseDialogFont(roomy, style);
  EXPECT_TRUE(font.textsFit);
  EXPECT_DOUBLE_EQ(font.font.pointSizeF(), 8.0);

  DialogTemplate hopeless{"Hopeless", "", 0, 0, 100, 20, 0, "MS Sans Serif", 8,
                          kHopelessControls};
  font = ChooseDialogFont(hopeless, style);
  EXPECT_FALSE(font.textsFit);
  QFont eight(QStringLiteral("Sans Serif"));
  eight.setPointSizeF(8);
  DialogMetrics units = MetricsOfFont(eight);
  // Although no size fits, the units stay those of 8 points, so the controls keep their places and
  // sizes.
  EXPECT_EQ(font.metrics.averageCharWidth, units.averageCharWidth);
  EXPECT_EQ(font.metrics.charHeight, units.charHeight);
}

struct RoomCase {
  int width, height;  // the room for the main window's client area, in pixels
};

class DialogRoomTest : public ::testing::TestWithParam<RoomCase> {};

// A screen too small for the main window at its font (1024x600 at scale 1.5 and 2, less a
// frame) gets the largest smaller font whose units make the whole window fit; on the smallest
// screens the units of the smallest font are cut to the room.
TEST_P(DialogRoomTest, TheMainWindowShrinksToTheRoomKeepingItsLayout) {
  const QStyle& style = *QApplication::style();
  const RoomCase& room = GetParam();
  const DialogFont own = ChooseDialogFont(kMainDialogTemplate, style);
  const DialogFont fitted = ChooseDialogFont(kMainDialogTemplate, style, QSize(room.width, room.height));
  const QSize size = DialogPixelSize(kMainDialogTemplate, fitted.metrics);
  EXPECT_LE(size.width(), room.width);
  EXPECT_LE(size.height(), room.height);
  const QSize ownSize = DialogPixelSize(kMainDialogTemplate, own.metrics);
  // Whether the window fits at its own font depends on the machine's fonts, so the branch is
  // chosen from measured sizes and not from the case.
  if (ownSize.width() <= room.width && ownSize.height() <= room.height) {
    EXPECT_EQ(fitted.font.pointSizeF(), own.font.pointSizeF());  // nothing shrinks needlessly
    EXPECT_EQ(fitted.textsFit, own.textsFit);
  } else {
    EXPECT_LT(fitted.font.pointSizeF(), own.font.pointSizeF());
    // The largest size that fits: the next step up would not.
    QFont larger = fitted.font;
    // Sizes are compared a quarter point apart: if 6.5 was chosen, the window at 6.75 must be too
    // wide or too high, and one of the two is enough.
    larger.setPointSizeF(fitted.font.pointSizeF() + 0.25);
    const QSize largerSize = DialogPixelSize(kMainDialogTemplate, MetricsOfFont(larger));
    EXPECT_TRUE(largerSize.width() > room.width || largerSize.height() > room.height);
  }
}

// The last two rooms are the small screen at its two scales: 1024x600 is about 682x400 at 1.5 and
// 512x300 at 2, before the frame is taken off.
INSTANTIATE_TEST_SUITE_P(Screens, DialogRoomTest,
                         ::testing::Values(RoomCase{1916, 1050}, RoomCase{675, 372},
                                           RoomCase{504, 270}));

}  // namespace
