/*
 * Renders small SVG documents and the program icon, then probes single pixels inside and outside
 * the expected shapes. Positions follow from the view box, the transforms and the target size, so
 * each probe point can be worked out by hand. The parameterised suite at the end gives the
 * renderer one document per case that it must refuse, and expects a null image together with an
 * exact error text.
 */
#include "platform/renderers/qt/SvgImage.h"

#include <gtest/gtest.h>

#include <QColor>

#include <string>

#include "platform/renderers/qt/ProgramIcon.h"

namespace {

QColor At(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

TEST(SvgImageTest, TheProgramIconIsDrawnFromItsResource) {
  QImage icon = ProgramIconPixmap("Korvelin", 64).toImage();
  ASSERT_FALSE(icon.isNull());
  EXPECT_EQ(icon.size(), QSize(64, 64));
  EXPECT_EQ(At(icon, 0, 0).alpha(), 0);  // outside the rounded square
  QColor badge = At(icon, 45, 37);       // the check badge
  // The margin of 50 only asks that green dominates, so the badge may change its shade a little
  // without failing here.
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

TEST(SvgImageTest, ShapesTransformsAndPathCommandsAreDrawnWhereTheySay) {
  QString error;
  // The view box and the target are both 20 by 10, so one unit is one pixel. The translation puts
  // the red square at x 10 to 20, and nothing covers (8, 2).
  QImage image = RenderSvgImage(
      "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 20 10'>"
      "<g transform='translate(10 0)'><rect width='10' height='10' fill='#ff0000'/></g>"
      "<path d='m0 0 h5 v5 h-5 z' style='fill: #0000ff'/>"
      "<polygon points='0,10 5,5 5,10' fill='lime' fill-opacity='1'/>"
      "</svg>",
      QSize(20, 10), &error);
  ASSERT_FALSE(image.isNull()) << error.toStdString();
  EXPECT_EQ(At(image, 15, 5), QColor(Qt::red));
  EXPECT_EQ(At(image, 2, 2), QColor(Qt::blue));
  // Qt::green is #00ff00, which SVG calls lime; the SVG colour named green is the darker #008000.
  EXPECT_EQ(At(image, 4, 9), QColor(Qt::green));
  EXPECT_EQ(At(image, 8, 2).alpha(), 0);
}

TEST(SvgImageTest, TheImageIsScaledUniformlyAndCentred) {
  // The smaller of 40/10 and 20/10 is the scale, so the square becomes 20 by 20 and spans x 10 to
  // 30.
  QImage image = RenderSvgImage(
      "<svg viewBox='0 0 10 10'><rect width='10' height='10' fill='#000000'/></svg>",
      QSize(40, 20));
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(At(image, 5, 10).alpha(), 0);      // left of the centred square
  EXPECT_EQ(At(image, 20, 10), QColor(Qt::black));
  EXPECT_EQ(At(image, 35, 10).alpha(), 0);
}

struct BadDocument {
  const char* document;
  const char* error;
};

class SvgErrorTest : public ::testing::TestWithParam<BadDocument> {};

TEST_P(SvgErrorTest, WhatCannotBeDrawnIsReportedInsteadOfDrawnWrongly) {
  QString error;
  QImage image = RenderSvgImage(GetParam().document, QSize(16, 16), &error);
  EXPECT_TRUE(image.isNull());
  EXPECT_EQ(error.toStdString(), GetParam().error);
}

// The group with skewX holds no shape, yet its transform must still be reported.
INSTANTIATE_TEST_SUITE_P(
    Documents, SvgErrorTest,
    ::testing::Values(
        BadDocument{"<svg viewBox='0 0 8 8'><text>x</text></svg>", "unsupported element text"},
        BadDocument{"<svg viewBox='0 0 8 8'><path d='M0 0 A 2 2 0 0 1 4 4'/></svg>",
                    "unsupported path command A"},
        BadDocument{"<svg viewBox='0 0 8 8'><rect width='4' height='4' fill='#zz0000'/></svg>",
                    "bad colour #zz0000"},
        BadDocument{"<svg><rect width='4' height='4'/></svg>", "the image has no size"},
        BadDocument{"<png/>", "no svg element"},
        BadDocument{"<svg viewBox='0 0 8 8'><g transform='skewX(3)'/></svg>",
                    "unsupported transform skewX"}));

}  // namespace
