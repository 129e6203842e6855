// The device coordinates of the pictures and the Qt canvas that draws them.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <limits>

#include "gui/platform/qt_canvas.h"
#include "gui/platform/to_pixel.h"

namespace nivra::gui {
namespace {

TEST(ToPixel, TruncatesTowardZeroClampsAndRefusesNaN) {
  struct Case {
    double value;
    int pixel;
  } cases[] = {{2.7, 2},
               {-2.7, -2},
               {0.0, 0},
               {-0.5, 0},
               {1e20, 1000000000},
               {-1e300, -1000000000},
               {std::numeric_limits<double>::infinity(), 1000000000},
               {123456.999, 123456}};
  for (const Case& c : cases) {
    ASSERT_TRUE(toPixel(c.value).has_value()) << c.value;
    EXPECT_EQ(*toPixel(c.value), c.pixel) << c.value;
  }
  EXPECT_FALSE(toPixel(std::nan("")).has_value());
}

TEST(QtCanvas, DrawsAtTheLogicalOriginWithThePenColourAndOpaqueTexts) {
  QImage image(100, 100, QImage::Format_RGB32);
  image.fill(Qt::yellow);
  {
    QPainter painter(&image);
    QtCanvas c(painter, {100, 100});
    // a plan picture: logical y 0 at the bottom edge, negative above it
    c.setOrigin(0, -100);
    c.setPen({{255, 0, 0}, 1, PenStyle::Solid});
    c.moveTo(10, -30);
    c.lineTo(60, -30);
    EXPECT_EQ(c.pen(), (Pen{{255, 0, 0}, 1, PenStyle::Solid}));
    c.setOrigin(0, 0);
    c.setTextColour({0, 0, 255});
    c.textOut(5, 80, "MMMM");
  }
  EXPECT_EQ(image.pixel(30, 70), qRgb(255, 0, 0));  // y -30 drawn 30 pixels above the bottom edge
  EXPECT_EQ(image.pixel(5, 69), qRgb(255, 255, 0));
  EXPECT_EQ(image.pixel(61, 70), qRgb(255, 255, 0));
  int blue = 0, white = 0;
  for (int y = 80; y < 100; ++y)
    for (int x = 5; x < 40; ++x) {
      blue += image.pixel(x, y) == qRgb(0, 0, 255);
      white += image.pixel(x, y) == qRgb(255, 255, 255);
    }
  EXPECT_GT(blue, 10);   // the glyphs in the text colour
  EXPECT_GT(white, 10);  // on their white background
}

}  // namespace
}  // namespace nivra::gui
