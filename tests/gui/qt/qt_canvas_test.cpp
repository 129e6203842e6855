// The Qt canvas that draws the pictures.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "gui/qt/qt_canvas.h"

namespace nivra::gui {
namespace {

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
