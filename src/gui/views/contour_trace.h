#pragma once
// Contour lines traced through triangles: what the map and the vertical
// section share (how a traced line is drawn and which pen a level takes),
// and the tracer of the vertical section.
//
// A traced line of n points is drawn as one Bezier polyline through its
// first 3(q - 1) + 1 points, q the smallest of 0..299 with 3q + 1 >= n
// (300 when there is none), and a plain polyline from the last of those
// through the rest: 10 points give a curve through 0..6 and a tail 6..9,
// 5 points 0..3 and 3..4, 2 to 4 points a tail only. Into the clipboard
// picture the curve part is drawn as straight lines through the same points.
//
// Section tracing. The section is a grid of columns m = 2..M and rows j:
// row MaxK holds the top cell of every column, column m has the rows
// MaxK - n_m + 2..MaxK (n_m its level count, cells + 1). Node (m, L) of
// ContourValue is the corner on the right edge of column m at the top of
// row L. Every cell is split by its diagonal, bottom-right to top-left,
// into a lower-left triangle (side 0) and an upper-right one (side 1);
// their edges are 1 (third corner to bottom-right), 2 (top-left to third
// corner) and 3 (the diagonal). A line starts where the level lies
// strictly between the two values of an edge and is followed from
// triangle to triangle while it lies between them or on one of them, its
// points placed by linear interpolation along the edges. ContourFlag
// marks the visited triangles per level; lines reaching the bed, the
// surface or the ends are started from there first, closed lines last.
#include <array>
#include <optional>

#include "gui/platform/canvas.h"
#include "model/arrays.h"

namespace nivra::gui {

// ---- drawing a traced line ----
struct TracedLineSplit {
  int bezierPoints;  // points 0..bezierPoints - 1 form the curve
  int tailFrom;      // points tailFrom..n - 1 form the plain tail
};
TracedLineSplit splitTracedLine(int n);
// Draws a line of n points (nothing for fewer than two); `straight` while
// drawing into the clipboard picture.
void drawTracedLine(Canvas& c, const Point* points, int n, bool straight);

// ---- pens of the levels ----
// The colour classes, lowest value first.
inline constexpr std::array<Rgb, 7> ClassColours = {colours::Navy,     colours::Blue, colours::Cyan,   colours::Green,
                                                    colours::LightRed, colours::Red,  colours::DarkRed};
// Every level is black when there are eight levels or more or the line
// style is not 0; otherwise level i takes colour class i.
Pen contourPen(int level, int levels, int lineStyle, int width);

// ---- the section tracer ----
// Pixel corners of one cell of the section.
struct CellCorners {
  Point bl, br, tl, tr;
};

// Where the cells of the section lie: false when grid cell (m, j) has no
// cell of the model.
class SectionGeometry {
 public:
  virtual ~SectionGeometry() = default;
  virtual bool cellCorners(int m, int j, CellCorners& corners) const = 0;
};

struct SectionLayout {
  int M = 0;                 // last column
  int MaxK = 0;              // row of the top cells
  const int* levels = nullptr;  // level count of column m (entries 2..M)
};

inline constexpr int SectionLinePoints = 999;
inline constexpr int SectionLineSteps = 1000;

// Traces and draws every line of level v with the pen in force; the node
// values are read from `value`, the marks kept in `flag` ([m][j][side]).
// Reads outside the tables stop a line instead.
class SectionTracer {
 public:
  SectionTracer(const Array2<double>& value, Array3<int>& flag, const SectionLayout& layout,
                const SectionGeometry& geometry);
  void traceLevel(Canvas& c, double v, bool straight);
  // The points of the line traced last (for tests).
  int pointCount() const { return count_; }
  const Point* points() const { return points_.data(); }

 private:
  struct Triangle {
    int m, j, side;
    friend bool operator==(const Triangle&, const Triangle&) = default;
  };
  struct Start {
    Triangle t;
    int edge;
  };
  int levels(int m) const;
  int bedRow(int m) const { return layout_.MaxK - levels(m) + 2; }
  double node(int m, int L) const;
  bool marked(const Triangle& t) const;
  void mark(const Triangle& t);
  void resetMarks();
  // The two corner values of edge e of triangle t, first corner first.
  std::array<double, 2> edgeValues(const Triangle& t, int e) const;
  bool startsAt(const Triangle& t, int e, double v);
  std::optional<Start> findStart(double v);
  std::optional<Start> searchBoundary(double v);
  std::optional<Start> searchInterior(double v);
  void trace(const Start& s, double v);
  void appendCrossing(const Triangle& t, int e, const CellCorners& at, double v);
  CellCorners cornersOf(const Triangle& t, const CellCorners& left, const Triangle& leftCell, bool& real) const;

  const Array2<double>& value_;
  Array3<int>& flag_;
  SectionLayout layout_;
  const SectionGeometry& geometry_;
  std::array<Point, SectionLinePoints> points_{};
  int count_ = 0;
};

}  // namespace nivra::gui
