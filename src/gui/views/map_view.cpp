// The frame of the map: pens, layout and transform, the choice of blocks
// and cells, the cell outlines, the scale bar and the order of drawing.
#include "gui/views/map_view.h"

#include <algorithm>
#include <cmath>

#include "gui/platform/to_pixel.h"
#include "gui/views/contour_trace.h"
#include "gui/views/map_values.h"
#include "model/array_entry.h"
#include "model/c_locale.h"
#include "model/model.h"

namespace nivra::gui {

namespace {

constexpr double FarOrigin = 1e20;     // origin before any cell is seen
constexpr double ExtentGuard = 1e-5;   // m: keeps the scale finite for an empty grid
constexpr double SpeedGuard = 1e-5;    // m/s: the same for the vector length unit
constexpr double VectorShare = 0.2;    // the fastest top cell's vector: a fifth of the drawing height
constexpr double ScaleBarShare = 0.4;  // the scale bar stands for 40 % of the drawing height

// Whether the model's arrays exist: while the initial run is still making
// them, the picture reads none of them and stays empty.
bool arraysReady(const Model& m) { return m.flags.ArraysReady.load(std::memory_order_acquire) != 0; }

// The blocks of the table, 1..NoBlocks, never past its last record.
int lastBlock(const Model& m) { return std::clamp(m.grid.NoBlocks, 0, BlockTable::MaxBlockNumber); }

// ---- layout ----
struct Extent {
  // The origin starts far out so that the first corner seen replaces it. When no top cell is found
  // it stays at 1e20, and extent and speed stay 0.
  double originX = FarOrigin, originY = FarOrigin;
  double extent = 0.0, speed = 0.0;
};

// The first corner of top cell c, when c is one.
std::optional<std::array<double, 2>> topCellCorner(const Model& m, int c) {
  // A cell is a top cell when its Ccellt entry exists and is 0. A missing entry rules the cell
  // out.
  const auto above = entry(m.Ccellt, c);
  if (!above || *above != 0) return std::nullopt;
  const int p = link(m.Cpoint1, c);
  const auto x = entry(m.Px, p), y = entry(m.Py, p);
  // Point 0 stands for no point, so it is refused even if the coordinate arrays hold a value in
  // that slot.
  if (p <= 0 || !x || !y) return std::nullopt;
  return std::array<double, 2>{*x, *y};
}

// A comparison with NaN is false, so a coordinate that is not a number leaves the running minimum
// as it was; takeMaximum behaves the same way.
void takeMinimum(double& to, double v) {
  if (v < to) to = v;
}
void takeMaximum(double& to, double v) {
  if (v > to) to = v;
}

// Two passes are needed because the extent is measured from the final origin. With corners (100,
// 50) and (300, 90) the first pass gives origin (100, 50) and the second gives max(40, 200) = 200.
Extent mapExtent(const Model& m) {
  Extent e;
  // Cells count from 1, so the last usable index is the array size less one. An empty array gives
  // -1 and both loops are skipped.
  const int cells = std::min(m.grid.NoCells, static_cast<int>(m.Ccellt.size()) - 1);
  const bool sediment = m.ctl.TransientSediment > 0;
  for (int c = 1; c <= cells; ++c) {
    const auto p = topCellCorner(m, c);
    if (!p) continue;
    takeMinimum(e.originX, (*p)[0]);
    takeMinimum(e.originY, (*p)[1]);
    takeMaximum(e.speed, horizontalSpeed(m, c).value_or(0.0));
  }
  // Grid point (1, 1) can only lower the origin. If it is missing, FarOrigin takes its place and
  // changes nothing. This has to come before the second pass, which subtracts the origin.
  if (sediment) {
    takeMinimum(e.originX, entry(m.Xgrid, 1, 1).value_or(FarOrigin));
    takeMinimum(e.originY, entry(m.Ygrid, 1, 1).value_or(FarOrigin));
  }
  for (int c = 1; c <= cells; ++c) {
    const auto p = topCellCorner(m, c);
    if (!p) continue;
    takeMaximum(e.extent, std::max((*p)[1] - e.originY, (*p)[0] - e.originX));
  }
  // Only the far corner of block 1 is looked at, and it can only enlarge the extent found from the
  // cells.
  if (sediment && m.grid.NoBlocks >= 1) {
    const Block& b = m.grid.blocks[1];
    const auto x = entry(m.Xgrid, b.iend, b.jend), y = entry(m.Ygrid, b.iend, b.jend);
    if (x && y) takeMaximum(e.extent, std::max(*y - e.originY, *x - e.originX));
  }
  return e;
}

// ---- outlines ----
struct Side {
  // Pointers to members let one loop handle the four sides: m.*s.neighbour picks the neighbour
  // array of the side and m.*s.surface its face array.
  const Array<int> UnstructuredArrays::*neighbour;
  const Array<int> UnstructuredArrays::*surface;
  int from, to;  // corners Q1..Q4 as 0..3
};
// West Q4-Q1, east Q2-Q3, south Q1-Q2, north Q3-Q4.
constexpr Side Sides[4] = {{&UnstructuredArrays::Ccellw, &UnstructuredArrays::Csurfw, 3, 0},
                           {&UnstructuredArrays::Ccelle, &UnstructuredArrays::Csurfe, 1, 2},
                           {&UnstructuredArrays::Ccells, &UnstructuredArrays::Csurfs, 0, 1},
                           {&UnstructuredArrays::Ccelln, &UnstructuredArrays::Csurfn, 2, 3}};

void drawSide(Canvas& c, const std::array<Point, 4>& q, int from, int to) {
  c.moveTo(q[from].x, q[from].y);
  c.lineTo(q[to].x, q[to].y);
}

// A cell without an entry counts as having a neighbour, so no boundary is drawn on missing data.
bool hasNeighbour(const Model& m, const Side& s, int cell) {
  const auto n = entry(m.*s.neighbour, cell);
  return !n || *n != 0;
}

// Sides without a neighbour: walls red, other boundaries (inflow,
// outflow) blue; with any other line style both black.
void drawBoundarySides(const Model& m, Canvas& c, const MapPens& pens, int cell, const std::array<Point, 4>& q) {
  const bool coloured = m.view.LineStyle == 0;
  if (!coloured) c.setPen(pens[MapPen::Black]);
  for (const Side& s : Sides) {
    if (hasNeighbour(m, s, cell)) continue;
    // The flag belongs to the face, not the cell. In colour only -1 (red) and 0 (blue) draw a
    // line, while the black styles draw every flag below 1; a flag of -2 is thus drawn in black
    // but left out in colour.
    const auto flag = entry(m.Fflagflow, link(m.*s.surface, cell));
    if (!flag) continue;
    if (coloured && (*flag == -1 || *flag == 0)) {
      c.setPen(pens[*flag == -1 ? MapPen::Red : MapPen::Blue]);
      drawSide(c, q, s.from, s.to);
    } else if (!coloured && *flag < 1) {
      drawSide(c, q, s.from, s.to);
    }
  }
}

// Grid algorithm 9: the outline of the chosen level, and for the grid the
// column lines of its work tables.
void drawLevelOverlays(const Model& m, Canvas& c, const MapPens& pens, int cell, const std::array<Point, 4>& q) {
  const bool coloured = m.view.LineStyle == 0;
  if (coloured) c.setPen(pens[MapPen::Cyan]);
  // The neighbours are those of the cell at the chosen level, but the lines use the corners q of
  // the shown cell, so the edge of a deeper level appears on the plan of the column. Without
  // colour the black pen set by drawBoundarySides is still in force.
  const int level = levelCell(m, cell);
  for (const Side& s : Sides)
    if (!hasNeighbour(m, s, level)) drawSide(c, q, s.from, s.to);
  if (m.view.PlotVariable != 'g' || m.Cbedcell.null()) return;
  if (coloured) c.setPen(pens[MapPen::Blue]);
  const int b = link(m.Cbedcell, cell), i = link(m.Bkooi, b), j = link(m.Bkooj, b);
  auto marked = [](std::optional<int> v) { return v.value_or(0) > 0; };
  // An entry of ColumnWork1 at (i, j) marks the east side of that column, so the west side reads
  // the entry at i - 1. ColumnWork2 does the same for north and, at j - 1, south. A missing entry
  // counts as unmarked.
  if (marked(entry(m.ColumnWork1, i - 1, j))) drawSide(c, q, 3, 0);
  if (marked(entry(m.ColumnWork1, i, j))) drawSide(c, q, 1, 2);
  if (marked(entry(m.ColumnWork2, i, j - 1))) drawSide(c, q, 0, 1);
  if (marked(entry(m.ColumnWork2, i, j))) drawSide(c, q, 2, 3);
}

void drawCellOutline(const Model& m, Canvas& c, const MapPens& pens, int cell, const std::array<Point, 4>& q) {
  const char letter = m.view.PlotVariable;
  if (letter == 'X' || letter == 'g' || letter == 'n') {
    c.setPen(pens[MapPen::Black]);
    c.polygon(q);
  }
  if (letter == 'n' || letter == 'X') drawCellLabel(m, c, cell, q);
  // Boundary sides come after the black polygon so that their colours cover it, and they are drawn
  // for the letters without a polygon too.
  drawBoundarySides(m, c, pens, cell, q);
  if (m.ctl.GridAlgorithm == 9) drawLevelOverlays(m, c, pens, cell, q);
}

void drawOutlines(const Model& m, Canvas& c, const MapPens& pens, const MapTransform& t) {
  for (int k = 1; k <= lastBlock(m); ++k) {
    if (!mapShowsBlock(m, k)) continue;
    const Block& b = m.grid.blocks[k];
    // The block's last cell is capped at the last slot of the mesh, which keeps the loop inside
    // the cell arrays.
    const int last = std::min(b.cellend, m.mesh.cellSlots - 1);
    for (int cell = b.cellstart; cell <= last; ++cell) {
      if (!isShownCell(m, cell)) continue;
      if (const auto q = cellCorners(m, t, cell)) drawCellOutline(m, c, pens, cell, *q);
    }
  }
}

// ---- scale bar ----
// A round length near 40 % of the drawing height: one significant digit.
void drawScaleBar(const Model& m, Canvas& c, const MapPens& pens) {
  c.setPen(pens[MapPen::Black]);
  // With DrawHeight 600 and PlotScale 0.5, d starts at 480 and is scaled to 4.8 with unit 100. The
  // bar then stands for 4 * 100 = 400 m and is 200 units long.
  double d = ScaleBarShare * m.view.DrawHeight / m.view.PlotScale, unit = 1.0;
  // Ten steps bound the search for a value in 1..10. A NaN fails both comparisons and leaves at
  // once; toPixel then yields nothing and the bar is skipped, though the text is still written.
  for (int step = 0; step < 10; ++step) {
    if (d > 10.0) {
      d *= 0.1;
      unit *= 10.0;
    } else if (d < 1.0) {
      d *= 10.0;
      unit *= 0.1;
    } else {
      break;
    }
  }
  const double length = std::floor(d) * unit;
  if (const auto n = toPixel(m.view.PlotScale * length)) {
    c.moveTo(10, -35);
    c.lineTo(10, -30);
    c.lineTo(10 + *n, -30);
    c.lineTo(10 + *n, -35);
  }
  c.textOut(20, -50, cformat("%6.1lf m", length));
}

// The pieces after the outlines that depend on the letter.
void drawFields(Model& m, Canvas& c, const MapPens& pens, const MapTransform& t) {
  const char letter = m.view.PlotVariable;
  if (letter == 'U' || letter == 'V') return drawVectors(m, c, pens, t);
  drawInterpolationPoints(m, c, pens, t);
  // Squares or contour lines go before the legend, since they set the ContourValues that its rows
  // show. Letter Z ends here in both modes: after the squares, or with no contour lines at all.
  if (m.ctl.SquaresOrContour == 1) {
    drawSquares(m, c, pens, t);
    if (letter == 'Z') return;
  } else if (letter == 'Z') {
    return;
  } else {
    drawContourLines(m, c, pens, t);
  }
  drawGeodataPoints(m, c, pens, t);
  if (m.view.LineStyle == 0) c.setTextColour(colours::Navy);
  const std::string title = mapTitle(m);
  if (!title.empty()) c.textOut(10, -20, title);
  // Any mode other than 0 shows the legend, but the time line below needs exactly 1.
  if (m.view.LegendMode != 0) drawLegend(m, c, pens);
  if (m.view.ShowResiduals == 1) drawResidualLines(m, c);
  if (m.view.LegendMode == 1) drawTimeLine(m, c);
}

}  // namespace

// ---- pens ----
MapPens makeMapPens(int w) {
  using enum PenStyle;
  // The order must match MapPen, whose values index this array. The seven colours from Navy on
  // must also stay together and in class order, because classPen counts from Navy.
  return {{Pen{colours::Black, w, Solid}, Pen{colours::Black, 2, Solid}, Pen{colours::Black, 1, Dotted},
           Pen{{128, 128, 128}, w, Solid}, Pen{{128, 128, 128}, 2, Solid}, Pen{colours::Navy, w, Solid},
           Pen{colours::Blue, w, Solid}, Pen{colours::Cyan, w, Solid}, Pen{colours::Green, w, Solid},
           Pen{colours::LightRed, w, Solid}, Pen{colours::Red, w, Solid}, Pen{colours::DarkRed, w, Solid}}};
}

int mapPenWidth(double printExtent, int clientHeight) {
  constexpr double WidestPen = 1000.0;
  // A print extent of 4000 over a client height of 800 gives 2.5, so the pen is 2 wide. The height
  // is raised to at least 1 against division by zero, and NaN becomes 1 before the conversion to
  // int, which would be undefined for it.
  const double w = 0.5 * printExtent / std::max(clientHeight, 1);
  return static_cast<int>(std::clamp(std::isnan(w) ? 1.0 : w, 1.0, WidestPen));
}

Rgb classColour(int n) {
  static_assert(ClassColours.size() == ColourClasses);
  // Classes outside the range take the nearest end: -1 gives the colour of class 0 and 9 that of
  // class 6.
  return ClassColours[std::clamp(n, 0, ColourClasses - 1)];
}

// ---- picture geometry ----
std::optional<Point> MapTransform::operator()(double x, double y) const {
  // For example, x = 150 with origin 100, scale 2, offset 0.1 and width 800 gives 100 + 80 = 180.
  // The y value is computed the same way and negated only after the conversion, so it truncates
  // toward the bottom edge.
  const auto px = toPixel((x - originX) * scale + offsetX * drawWidth);
  const auto py = toPixel((y - originY) * scale + offsetY * drawHeight);
  if (!px || !py) return std::nullopt;
  return Point{*px, -*py};
}

MapTransform mapTransform(const Model& m) {
  const ViewState& v = m.view;
  return {v.PlotOriginX, v.PlotOriginY, v.PlotScale, v.MapOffsetX, v.MapOffsetY, v.DrawWidth, v.DrawHeight};
}

MapTransform layOutMap(Model& m, Size client) {
  ViewState& v = m.view;
  const double w = client.width, h = client.height;
  // When printing, the height becomes PrintExtent and the width follows the client's proportions:
  // 800 by 600 with an extent of 3000 becomes 4000 by 3000.
  if (v.PrintExtent > 1.0) {
    v.DrawWidth = w * v.PrintExtent / std::max(h, 1.0);
    v.DrawHeight = v.PrintExtent;
  } else {
    v.DrawWidth = w;
    v.DrawHeight = h;
  }
  // Until the arrays are ready an empty Extent stands in, and the guards below keep both divisions
  // finite.
  const Extent e = arraysReady(m) ? mapExtent(m) : Extent{};
  v.PlotOriginX = e.originX;
  v.PlotOriginY = e.originY;
  // The larger of the two grid extents is fitted to the height: at zoom 1 a grid of 1000 m on 600
  // units gets a scale of about 0.6.
  v.PlotScale = v.MapZoom * v.DrawHeight / (e.extent + ExtentGuard);
  // With a height of 600 and a top speed of 2 m/s this is about 60 units per m/s, so the fastest
  // arrow is 120 units long before drawVectors applies VectorScale.
  v.VectorPixelScale = VectorShare * v.DrawHeight / (e.speed + SpeedGuard);
  return mapTransform(m);
}

// ---- blocks and columns ----
bool mapShowsBlock(const Model& m, int k) {
  // The range check has to come first, because the next line indexes the block table with k.
  if (k < 1 || k > lastBlock(m)) return false;
  const Block& b = m.grid.blocks[k];
  return b.skip == 0 && b.visible == 1 && (m.view.SelectedBlock == 0 || m.view.SelectedBlock == k);
}

bool isShownCell(const Model& m, int c) {
  return m.ctl.SurfaceLevelFlag == 1 ? isTopCell(m.mesh, c) : isBottomCell(m.mesh, c);
}

int stepAlongColumn(const Model& m, int c, int direction, int steps) {
  // Any direction other than Top walks downwards.
  const int* next = direction == MeshView::Top ? m.mesh.nbr[MeshView::Top] : m.mesh.nbr[MeshView::Bottom];
  if (!next || !m.mesh.isCell(c)) return c;
  // no column holds more cells than there are: a looping link cannot hang the picture
  steps = std::min(steps, m.mesh.cellSlots);
  // A zero or negative step count leaves the loop unentered and returns c itself.
  for (int n = 0; n < steps; ++n) {
    // Here up is the next cell in the chosen direction, which may be the one below.
    const int up = next[c];
    if (!m.mesh.isCell(up)) break;
    c = up;
  }
  return c;
}

int levelCell(const Model& m, int shown) {
  // With MaxK 11 and PlotLevel 8 this goes 3 cells down from the top, and the other branch 7 cells
  // up from the bottom. A PlotLevel above MaxK gives a negative count and stays at the top cell.
  if (m.ctl.SurfaceLevelFlag == 1) return stepAlongColumn(m, shown, MeshView::Bottom, m.ctl.MaxK - m.ctl.PlotLevel);
  return stepAlongColumn(m, shown, MeshView::Top, m.ctl.PlotLevel - 1);
}

int columnAt(const Model& m, int i, int j) {
  constexpr double LargestCell = 2147483647.0;
  const auto z = entry(m.Zgrid, i, j, 0);
  // The cell number is stored as a double. The negated comparisons also catch NaN, and the upper
  // bound is tested before the cast because converting a value outside the int range is undefined.
  if (!z || !(*z > 0.0) || !(*z < LargestCell)) return 0;
  return static_cast<int>(*z);
}

std::optional<std::array<Point, 4>> cellCorners(const Model& m, const MapTransform& t, int c) {
  const Array<int>* corners[4] = {&m.Cpoint1, &m.Cpoint2, &m.Cpoint3, &m.Cpoint4};
  std::array<Point, 4> q;
  // The corners keep the order Cpoint1 to Cpoint4, which the from and to indices of Sides rely on.
  // One unusable corner drops the whole cell, so callers never get a partly filled array.
  for (int k = 0; k < 4; ++k) {
    const int p = link(*corners[k], c);
    const auto x = entry(m.Px, p), y = entry(m.Py, p);
    if (p <= 0 || !x || !y) return std::nullopt;
    const auto at = t(*x, *y);
    if (!at) return std::nullopt;
    q[static_cast<size_t>(k)] = *at;
  }
  return q;
}

PlotWindow plotWindow(const Model& m) {
  return {m.ctl.P16Value1, m.ctl.P16Value2, m.ctl.P16Value3, m.ctl.P16Value4};
}

// ---- the picture ----
void drawMap(Model& m, Canvas& canvas) { drawMap(m, canvas, canvas.clientSize()); }

void drawMap(Model& m, Canvas& c, Size view) {
  const char letter = m.view.PlotVariable;
  if (letter == 'a') m.view.SieveFraction = m.ctl.ResultSieveFraction;
  const int w = m.view.PrintExtent > 1.0 ? mapPenWidth(m.view.PrintExtent, view.height) : 1;
  const MapPens pens = makeMapPens(w);
  // Layout must precede the origin and the scale bar, which read the DrawHeight and PlotScale it
  // stores.
  const MapTransform t = layOutMap(m, view);
  c.setOrigin(0, -toPixel(m.view.DrawHeight).value_or(0));
  const bool ready = arraysReady(m);
  if (ready) drawOutlines(m, c, pens, t);
  if (letter == 'V' || letter == 'g' || letter == 'n') c.textOut(10, -20, cformat("Level %d", m.ctl.PlotLevel.load()));
  if (letter == 'n' && ready) drawInflowLabels(m, c, t);
  drawScaleBar(m, c, pens);
  // The level text and scale bar need no model arrays, so they appear even while the arrays are
  // being made.
  if (!ready) return;
  if (m.ctl.TransientSediment > 0) {
    drawDryBlockEdges(m, c, pens, t);
    // Black is restored because drawCellArrows chooses no pen for letter V unless the line style
    // is 0, and its arrows then use whatever pen is current.
    c.setPen(pens[MapPen::Black]);
  }
  if (letter == 'n' || letter == 'g') return;
  // Letters that depend on the bed cell table stop here when it does not exist, leaving the
  // outlines and scale bar as the picture.
  if (needsBedCellTable(letter) && m.Cbedcell.null()) return;
  drawFields(m, c, pens, t);
}

}  // namespace nivra::gui
