/*
 * Turns drawing calls into lists that a test can inspect. The pen, the text colour and the current
 * point are running state, copied into each record that needs them. Every kind of record has its
 * own list, so the order between a line and a text is not kept.
 */
#pragma once
// A canvas that draws nothing and keeps every call, with the pen or text
// colour in force, for tests of the renderers.
#include <string>
#include <vector>

#include "gui/platform/canvas.h"

namespace nivra::gui {

class RecordingCanvas : public Canvas {
 public:
  struct Text {
    int x, y;
    std::string text;
    Rgb colour;
  };
  struct Line {
    Point from, to;
    Pen pen;
  };
  struct Shape {
    enum Kind { Polyline, Bezier, Polygon } kind;
    std::vector<Point> points;
    Pen pen;
  };

  explicit RecordingCanvas(Size client = {800, 600}) : client_(client) {}

  // Only the latest origin is kept, and recorded points are not shifted by it: after setOrigin(10,
  // 0), a line to x 50 is stored as 50.
  void setOrigin(int x, int y) override { origin = {x, y}; }
  void setPen(const Pen& pen) override {
    pen_ = pen;
    penChanges.push_back(pen);
  }
  Pen pen() const override { return pen_; }
  void moveTo(int x, int y) override { at_ = {x, y}; }
  void lineTo(int x, int y) override {
    // After moveTo(0, 0), lineTo(5, 0) and lineTo(5, 5) record two lines, the second starting at
    // (5, 0).
    lines.push_back({at_, {x, y}, pen_});
    at_ = {x, y};
  }
  void polyline(const Point* p, int n) override { shapes.push_back({Shape::Polyline, {p, p + n}, pen_}); }
  void bezier(const Point* p, int n) override { shapes.push_back({Shape::Bezier, {p, p + n}, pen_}); }
  void polygon(const std::array<Point, 4>& c) override {
    shapes.push_back({Shape::Polygon, {c.begin(), c.end()}, pen_});
  }
  void setTextColour(const Rgb& colour) override { textColour_ = colour; }
  void textOut(int x, int y, std::string_view text) override {
    texts.push_back({x, y, std::string(text), textColour_});
  }
  Size clientSize() const override { return client_; }

  Point origin;
  std::vector<Pen> penChanges;
  std::vector<Line> lines;
  std::vector<Shape> shapes;
  std::vector<Text> texts;

 private:
  Size client_;
  Pen pen_;
  Point at_;
  Rgb textColour_;
};

}  // namespace nivra::gui
