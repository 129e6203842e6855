#pragma once
// The map (view mode 1): the plan picture of the grid and the computed
// fields. `drawMap` draws it on a canvas in this order: pens, drawing size,
// origin, extent and scale; the outlines of the shown cells with red walls
// and blue open sides; the level text, inflow labels, scale bar and dry
// block edges; then by display letter either the velocity vectors or the
// interpolation points, coloured squares (or contour lines), geodata
// points, title line, legend and the residual and time lines.
//
// Coordinates: the origin of the canvas is (0, -trunc(DrawHeight)), so
// logical y is 0 at the bottom edge of the drawing and negative above it.
// A world point (x, y) in metres is drawn at
//   X = trunc((x - PlotOriginX) * PlotScale + MapOffsetX * DrawWidth)
//   Y = -trunc((y - PlotOriginY) * PlotScale + MapOffsetY * DrawHeight)
// through toPixel, so a NaN point is skipped and a huge one clamped.
//
// The renderer reads the model without locks (a worker may be writing it)
// and leaves PlotScale, PlotOriginX/Y, DrawWidth/Height, VectorPixelScale,
// SieveFraction (letter a) and the squares' ContourValues/ContourLevels in
// the display state for the click mapping and the text page.
#include <array>
#include <optional>

#include "gui/platform/canvas.h"

namespace nivra {
struct Model;
struct Block;
}  // namespace nivra

namespace nivra::gui {

// ---- pens ----
// The twelve pens of the plan pictures. The colour classes 0..6 (lowest
// value first) are navy, blue, cyan, green, light red, red, dark red.
enum class MapPen { Black, BlackThick, BlackDotted, Grey, GreyThick, Navy, Blue, Cyan, Green, LightRed, Red, DarkRed };
inline constexpr int ColourClasses = 7;

struct MapPens {
  std::array<Pen, 12> pens;
  const Pen& operator[](MapPen p) const { return pens[static_cast<size_t>(p)]; }
  // The pen of colour class n (0..6).
  const Pen& classPen(int n) const { return pens[static_cast<size_t>(MapPen::Navy) + static_cast<size_t>(n)]; }
};
// The pens of base width w (black, grey and the colours w wide, the thick
// ones 2, the dotted one 1).
MapPens makeMapPens(int w);
// Base width: 1 on screen; while printing the integer part of
// max(0.5 * PrintExtent / client height, 1).
int mapPenWidth(double printExtent, int clientHeight);
// The colour of class n (0..6).
Rgb classColour(int n);

// ---- picture geometry ----
struct MapTransform {
  double originX = 1e20, originY = 1e20;  // PlotOriginX, PlotOriginY (m)
  double scale = 1.0;                     // PlotScale, device units per metre
  double offsetX = 0.0, offsetY = 0.0;    // MapOffsetX, MapOffsetY (fractions)
  double drawWidth = 0.0, drawHeight = 0.0;
  // The logical point of world point (x, y); none for a NaN coordinate.
  std::optional<Point> operator()(double x, double y) const;
};
// The transform the last map left in the display state.
MapTransform mapTransform(const Model& m);

// Lays out the picture for a view of client size `client`: DrawWidth and
// DrawHeight, PlotOriginX/Y from the first corners of the top cells (and
// the structured grid in transient sediment runs), PlotScale from the
// drawing height only and VectorPixelScale from the fastest top cell; all
// stored in the display state. Returns the transform.
MapTransform layOutMap(Model& m, Size client);

// ---- blocks and columns ----
// Whether block k is drawn: not skipped, visible, and SelectedBlock 0 or k.
bool mapShowsBlock(const Model& m, int k);
// Whether cell c stands for its column in the map: its top cell when
// SurfaceLevelFlag is 1, its bottom cell otherwise.
bool isShownCell(const Model& m, int c);
// The cell of the chosen level in the column of the shown cell c: from the
// top down (MaxK - PlotLevel) cells when SurfaceLevelFlag is 1, else from
// the bottom up (PlotLevel - 1) cells, staying at the column's end.
int levelCell(const Model& m, int shown);
// The cell `steps` cells above (MeshView::Top) or below c, or the last
// cell of the column on the way.
int stepAlongColumn(const Model& m, int c, int direction, int steps);
// The bottom cell of the column at grid position (i, j), 0 for none.
int columnAt(const Model& m, int i, int j);
// The four transformed corners Cpoint1..Cpoint4 of cell c (none when one
// is missing or not a number).
std::optional<std::array<Point, 4>> cellCorners(const Model& m, const MapTransform& t, int c);
// The display window of P 16 (i1, i2, j1, j2), in force when i1 > 0.
struct PlotWindow {
  int i1 = 0, i2 = 0, j1 = 0, j2 = 0;
  bool inForce() const { return i1 > 0; }
};
PlotWindow plotWindow(const Model& m);

// ---- colour classes and contour values ----
// The class of value v on the scale lo..hi: trunc((v - lo) / (hi - lo) *
// 6.5) when that is a number in 0..6; none otherwise (the pen stays). A
// scale with hi = lo gives class 0.
std::optional<int> colourClass(double v, double lo, double hi);
// ContourValues[0..6] at 5, 20, 35, 50, 65, 80 and 95 % of lo..hi and
// ContourLevels 7.
void setAutomaticContourValues(Model& m, double lo, double hi);
// The contour values of the contour lines, once the corner values
// (ContourValue) are ready: the given ContourCount values (at most 10),
// the logarithmic set when LogContours is set, or seven automatic values
// over the corner values of the drawn blocks.
void chooseContourValues(Model& m);

// ---- the picture and its pieces ----
void drawMap(Model& m, Canvas& canvas);
// The same for a print or copy: the drawing is sized from the screen
// view's client size `view` (DrawWidth keeps its aspect ratio when
// printing), not from the page.
void drawMap(Model& m, Canvas& canvas, Size view);

// Coloured squares of all drawn blocks; leaves the last block's scale in
// ContourValues (squares mode).
void drawSquares(Model& m, Canvas& c, const MapPens& pens, const MapTransform& t);
// Contour lines of all drawn blocks (SquaresOrContour 0): the corner
// values in ContourValue (bed letters set PlotLevel to 1 first), the
// contour values, then every line of each value traced through the
// triangles of each block and drawn with contourPen.
void drawContourLines(Model& m, Canvas& c, const MapPens& pens, const MapTransform& t);
// The seven legend rows of ContourValues[0..6].
void drawLegend(const Model& m, Canvas& c, const MapPens& pens);
// Velocity vectors of letters U and V, the reference arrow and the
// measured vectors of the verify file.
void drawVectors(const Model& m, Canvas& c, const MapPens& pens, const MapTransform& t);
// One arrow of velocity (u, v) m/s at (cx, cy) with f device units per m/s.
void drawArrow(Canvas& c, double u, double v, int cx, int cy, double f);

// ---- annotations ----
// The label point of a cell: the truncated mean of its corners, moved
// 15 left and 6 up.
Point cellLabelPoint(const std::array<Point, 4>& q);
void drawCellLabel(const Model& m, Canvas& c, int shown, const std::array<Point, 4>& q);
void drawInflowLabels(const Model& m, Canvas& c, const MapTransform& t);
void drawDryBlockEdges(const Model& m, Canvas& c, const MapPens& pens, const MapTransform& t);
void drawInterpolationPoints(const Model& m, Canvas& c, const MapPens& pens, const MapTransform& t);
void drawGeodataPoints(const Model& m, Canvas& c, const MapPens& pens, const MapTransform& t);
void drawResidualLines(const Model& m, Canvas& c);
void drawTimeLine(const Model& m, Canvas& c);

}  // namespace nivra::gui
