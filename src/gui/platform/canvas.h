#pragma once
// The drawing surface a renderer draws on: integer logical coordinates,
// y downwards from the window origin, pens of a colour, width and style,
// lines, polylines, Bezier polylines, four-point polygons with a white
// fill and texts in a text colour on an opaque white background. The
// window draws on a QtCanvas; tests draw on a RecordingCanvas.
#include <array>
#include <string_view>

namespace nivra::gui {

struct Rgb {
  int r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

enum class PenStyle { Solid, Dotted };

struct Pen {
  Rgb colour;
  int width = 1;
  PenStyle style = PenStyle::Solid;
  friend bool operator==(const Pen&, const Pen&) = default;
};

struct Point {
  int x = 0, y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  int width = 0, height = 0;
};

class Canvas {
 public:
  virtual ~Canvas() = default;
  // The logical point drawn at the top-left corner of the client area.
  virtual void setOrigin(int x, int y) = 0;
  virtual void setPen(const Pen& pen) = 0;
  virtual Pen pen() const = 0;
  virtual void moveTo(int x, int y) = 0;
  // A line from the current position to (x, y), which becomes the current position.
  virtual void lineTo(int x, int y) = 0;
  virtual void polyline(const Point* points, int count) = 0;
  // A Bezier polyline: the first point, then three points per segment.
  virtual void bezier(const Point* points, int count) = 0;
  virtual void polygon(const std::array<Point, 4>& corners) = 0;
  virtual void setTextColour(const Rgb& colour) = 0;
  // One line of text with its top-left corner at (x, y).
  virtual void textOut(int x, int y, std::string_view text) = 0;
  virtual Size clientSize() const = 0;
};

// The colours of the pictures, as (red, green, blue).
namespace colours {
inline constexpr Rgb Black{0, 0, 0};
inline constexpr Rgb DarkRed{128, 0, 0};
inline constexpr Rgb Red{255, 0, 0};
inline constexpr Rgb LightRed{255, 128, 128};
inline constexpr Rgb Green{0, 255, 0};
inline constexpr Rgb Cyan{0, 255, 255};
inline constexpr Rgb Blue{0, 0, 255};
inline constexpr Rgb Navy{0, 0, 128};
inline constexpr Rgb White{255, 255, 255};
}  // namespace colours

}  // namespace nivra::gui
