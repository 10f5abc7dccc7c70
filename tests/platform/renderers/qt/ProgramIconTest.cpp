#include "platform/renderers/qt/ProgramIcon.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

namespace {

QColor At(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

TEST(ProgramIconTest, TheProgramIconIsDrawnFromItsResource) {
  QImage icon = ProgramIconPixmap("Korvelin", 64).toImage();
  ASSERT_FALSE(icon.isNull());
  EXPECT_EQ(icon.size(), QSize(64, 64));
  EXPECT_EQ(At(icon, 0, 0).alpha(), 0);  // outside the rounded square
  QColor badge = At(icon, 45, 37);       // the check badge
  EXPECT_GT(badge.green(), badge.red() + 50);
  EXPECT_GT(badge.green(), badge.blue() + 50);
  EXPECT_EQ(At(icon, 25, 15), QColor(Qt::white));  // the page
  QColor background = At(icon, 8, 32);
  EXPECT_GT(background.blue(), background.red() + 50);
  // Resource names are compared without regard to case; unknown ones give nothing.
  EXPECT_EQ(ProgramIconPixmap("KORVELIN", 32).toImage(), ProgramIconPixmap("korvelin", 32).toImage());
  EXPECT_TRUE(ProgramIconPixmap("Nothing", 32).isNull());
  EXPECT_FALSE(ProgramIcon("Korvelin").availableSizes().isEmpty());
}

TEST(ProgramIconTest, TheIconIsDrawnAtEverySizeItIsAskedFor) {
  // Small sizes keep the picture: the blue square fills the middle of every edge's inside.
  for (int side : {16, 24, 48, 256}) {
    QImage icon = ProgramIconPixmap("Korvelin", side).toImage();
    ASSERT_EQ(icon.size(), QSize(side, side)) << side;
    EXPECT_EQ(At(icon, 0, 0).alpha(), 0) << side;
    QColor left = At(icon, side / 8, side / 2);
    EXPECT_GT(left.blue(), left.red() + 50) << side;
  }
  EXPECT_TRUE(ProgramIconPixmap("Korvelin", 0).isNull());
}

}  // namespace
