#pragma once
// The canvas of the window: a QPainter on the view widget (or an image),
// antialiasing off, the origin by translation, cosmetic pens, texts with
// their top-left corner at the point on an opaque white background.
#include "gui/platform/canvas.h"

class QPainter;

namespace nivra::gui {

class QtCanvas : public Canvas {
 public:
  QtCanvas(QPainter& painter, Size client);
  void setOrigin(int x, int y) override;
  void setPen(const Pen& pen) override;
  Pen pen() const override { return pen_; }
  void moveTo(int x, int y) override { at_ = {x, y}; }
  void lineTo(int x, int y) override;
  void polyline(const Point* points, int count) override;
  void bezier(const Point* points, int count) override;
  void polygon(const std::array<Point, 4>& corners) override;
  void setTextColour(const Rgb& colour) override { textColour_ = colour; }
  void textOut(int x, int y, std::string_view text) override;
  Size clientSize() const override { return client_; }

 private:
  QPainter& p_;
  Size client_;
  Pen pen_;
  Point at_;
  Rgb textColour_;
};

}  // namespace nivra::gui
