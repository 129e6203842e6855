#include "gui/views/profile_view.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>

#include "gui/platform/canvas.h"
#include "gui/platform/to_pixel.h"
#include "gui/views/checked_read.h"
#include "model/c_locale.h"
#include "model/model.h"

namespace nivra::gui {

namespace {

constexpr int ColumnCellsMost = 499;
constexpr int EdgeEntries = 9000;

bool drawsNothing(char letter) { return letter == '\0' || std::strchr("abfjlmrstvyzFLN", letter) != nullptr; }
bool outlinesCells(char letter) { return letter == 'g' || letter == 'n' || letter == 'G'; }

int pixel(double v) { return toPixel(v).value_or(0); }

// The largest magnitudes the curves and vectors are scaled by, each from
// its floor.
struct Maxima {
  double velocity = 0.01, w = 1e-7, p = 0.001, k = 1e-7, e = 1e-20, d = 1e-6, c = 1e-6, q = 1e-6;
};

const Block& blockAt(const Model& m, int b) {
  static const Block none{};
  return b >= 0 && b < BlockTable::MaxBlocks ? m.grid.blocks[b] : none;
}

// One drawing of the profile: its size, scales, pens and column positions.
struct Profile {
  Model& m;
  Canvas& canvas;
  double W = 0.0, H = 0.0;
  int penWidth = 1;
  double Sh = 0.0, Sv = 0.0, C = 0.0, z0 = 10000.0, vb = 0.0;
  Maxima max;
  bool jLine = false;
  int block = 0;       // the block whose flags the line consults
  int lastColumn = 1;  // last k whose position X[k] is known
  std::array<double, EdgeEntries + 1> X{};

  Profile(Model& m_, Canvas& c_) : m(m_), canvas(c_) {}
  const MeshView& v() const { return m.mesh; }
  bool fromSurface() const { return m.ctl.SurfaceLevelFlag == 1; }
  bool window() const { return m.ctl.P16Value1 > 0; }
  std::optional<int> y(double z) const {
    const auto p = toPixel((z - z0) * Sv + H * m.view.ProfileOffsetY);
    return p ? std::optional<int>(-*p) : std::nullopt;
  }
  // The pen named, or black while the line style is not 0.
  void pen(const Rgb& colour) {
    canvas.setPen({m.view.LineStyle == 0 ? colour : colours::Black, penWidth, PenStyle::Solid});
  }
  void line(int xa, int ya, int xb, int yb) {
    canvas.moveTo(xa, ya);
    canvas.lineTo(xb, yb);
  }
  int link(const Array<int>& a, int c) const { return v().isCell(c) ? at(a, c) : 0; }
  // The start cell of the column of c: its bottom cell, or its top cell
  // when the columns are counted from the surface.
  int columnStart(int c) const { return fromSurface() ? columnTop(v(), c) : columnBottom(v(), c); }
  int lowerNext(int c) const { return at(jLine ? m.Cpoint4 : m.Cpoint2, c); }
  int upperNext(int c) const { return at(jLine ? m.Cpoint8 : m.Cpoint6, c); }
  double pz(int p) const { return at(m.Pz, p); }
  int aheadOf(int c) const { return link(jLine ? m.Ccelln : m.Ccelle, c); }
  // The line ends before a column beyond the window's last grid line.
  bool pastWindow(int c) const {
    if (!window()) return false;
    const int B = at(m.Cbedcell, c);
    return jLine ? at(m.Bkooj, B) > m.ctl.P16Value4 : at(m.Bkooi, B) > m.ctl.P16Value2;
  }
  // Bottom cell of the structured column (i, j), 0 when it has none.
  int structuredColumn(int i, int j) const {
    const int c = static_cast<int>(at(m.Zgrid, i, j, 0));
    return v().isCell(c) ? c : 0;
  }
};

void measure(Profile& p) {
  const Model& m = p.m;
  const int e = m.ctl.SlideMode == 0 && m.ctl.ShallowWater2D == 0 ? 1 : 2;
  const Block& b = blockAt(m, e);
  double xmin = 100000.0, xmax = -10000.0, ymin = 100000.0, ymax = -10000.0;
  for (int i = b.istart; i <= b.iend; ++i)
    for (int j = b.jstart; j <= b.jend; ++j) {
      p.z0 = std::min(p.z0, at(m.Zgrid, i, j, 1));
      xmin = std::min(xmin, at(m.Xgrid, i, j)), xmax = std::max(xmax, at(m.Xgrid, i, j));
      ymin = std::min(ymin, at(m.Ygrid, i, j)), ymax = std::max(ymax, at(m.Ygrid, i, j));
      const int c = static_cast<int>(at(m.Zgrid, i, j, 0));
      const double u = at(m.Cxvel, c), w = at(m.Cyvel, c);
      p.vb = std::max(p.vb, std::sqrt(u * u + w * w));
    }
  const double extent = std::max(xmax - xmin, ymax - ymin) + 1e-20;
  p.m.view.ProfileExtentMax = std::max(p.m.view.ProfileExtentMax, extent);
  p.Sh = m.view.ProfileHScale * p.W / p.m.view.ProfileExtentMax;
  p.Sv = m.view.ProfileVScale * p.W / p.m.view.ProfileExtentMax;
  p.C = 0.5 * p.W / m.ctl.MaxI;
  p.m.view.VectorPixelScale = 0.2 * p.H / (p.vb + 1e-5);
}

void findMaxima(Profile& p) {
  const Model& m = p.m;
  const char letter = m.view.PlotVariable;
  const int cells = std::min(m.grid.NoCells, m.mesh.cellSlots - 1);
  Maxima& x = p.max;
  for (int c = 1; c <= cells; ++c) {
    const double w = std::fabs(at(m.Czvel, c));
    x.velocity = std::max({x.velocity, std::fabs(at(m.Cxvel, c)), std::fabs(at(m.Cyvel, c)), w});
    x.w = std::max(x.w, w);
    x.p = std::max(x.p, std::fabs(at(m.Pres, c)));
    x.k = std::max(x.k, at(m.Ckinen, c));
    x.e = std::max(x.e, at(m.Cepsilon, c));
    x.d = std::max(x.d, at(m.Cgamma, c));
    if (letter == 'c') x.c = std::max(x.c, at(m.Cconc, m.ctl.PlotSize, c));
    if (letter == 'q') x.q = std::max(x.q, at(m.Cquality, m.view.WqComponent, c));
  }
}

// The length of a scale bar: v brought into 1..10 by at most ten powers
// of ten, its whole part times the power.
double niceLength(double v) {
  double f = 1.0;
  for (int n = 0; n < 10; ++n) {
    if (v > 10) v *= 0.1, f *= 10;
    else if (v < 1) v *= 10, f *= 0.1;
    else break;
  }
  return std::floor(v) * f;
}

void drawScaleBars(Profile& p) {
  Canvas& c = p.canvas;
  c.setPen({colours::Black, p.penWidth, PenStyle::Solid});
  const double L = niceLength(0.3 * p.H / p.Sh);
  const int xe = 10 + pixel(p.Sh * L);
  c.moveTo(10, -30);
  c.lineTo(xe, -30);
  c.lineTo(xe, -35);
  c.textOut(20, -50, cformat("%6.1lf m", L));
  const double Lv = niceLength(0.15 * p.H / p.Sv);
  const int ye = -30 - pixel(p.Sv * Lv);
  c.moveTo(10, -30);
  c.lineTo(10, ye);
  c.lineTo(15, ye);
  c.textOut(20, -90, cformat("%6.2lf m", Lv));
}

// The plan distance along the structured grid line of the start column
// from grid point 1 to the first grid point whose column has a cell: how
// far an extra block starts from the left edge.
double distanceToFirstColumn(const Profile& p, int start) {
  const Model& m = p.m;
  const int B = at(m.Cbedcell, start);
  const Block& b = blockAt(m, p.block);
  double D = 0.0;
  auto segment = [&](int i0, int j0, int i1, int j1) {
    const double dx = at(m.Xgrid, i1, j1) - at(m.Xgrid, i0, j0), dy = at(m.Ygrid, i1, j1) - at(m.Ygrid, i0, j0);
    return std::sqrt(dx * dx + dy * dy);
  };
  if (!p.jLine) {
    const int j = at(m.Bkooj, B);
    for (int i = 2; i <= b.iend; ++i) {
      D += segment(i - 1, j, i, j);
      if (p.structuredColumn(i, j) > 0) break;
    }
  } else {
    const int i = at(m.Bkooi, B);
    for (int j = 2; j <= b.jend; ++j) {
      D += segment(i, j - 1, i, j);
      if (p.structuredColumn(i, j + 1) > 0) break;
    }
  }
  return D;
}

void startLine(Profile& p, int start) {
  const Model& m = p.m;
  p.canvas.setPen({colours::Black, p.penWidth, PenStyle::Solid});
  p.X[1] = pixel(p.W * m.view.ProfileOffsetX);
  const bool sideModel = m.ctl.SlideMode > 0 || m.ctl.GroundwaterMode > 0;
  if (sideModel && blockAt(m, p.block + 1).extra == 1 && !m.Bkooi.null() && !m.Bkooj.null())
    p.X[1] += p.Sh * distanceToFirstColumn(p, start);
}

struct CellQuad {
  Point p1, p2, p3, p4;
  Point centre() const {
    return {(p1.x + p2.x + p3.x + p4.x) / 4, (p1.y + p2.y + p3.y + p4.y) / 4};
  }
};

std::optional<CellQuad> quadOf(const Profile& p, int c, int xp, int xn) {
  const auto y1 = p.y(p.pz(at(p.m.Cpoint1, c))), y2 = p.y(p.pz(p.lowerNext(c)));
  const auto y3 = p.y(p.pz(p.upperNext(c))), y4 = p.y(p.pz(at(p.m.Cpoint5, c)));
  if (!y1 || !y2 || !y3 || !y4) return std::nullopt;
  return CellQuad{{xp, *y1}, {xn, *y2}, {xn, *y3}, {xp, *y4}};
}

// The horizontal velocity of cell c along the line: its component normal
// to the face ahead (the face behind when the one ahead has no area).
double alongLine(const Profile& p, int c) {
  const Model& m = p.m;
  int sf = at(p.jLine ? m.Csurfn : m.Csurfe, c);
  if (at(m.Farea, sf) <= 1e-6) sf = at(p.jLine ? m.Csurfs : m.Csurfw, c);
  return at(m.Cxvel, c) * at(m.Fvec_x, sf) + at(m.Cyvel, c) * at(m.Fvec_y, sf);
}

// The velocity vector of cell c in the section plane: its component along
// the line and its vertical velocity.
void drawVector(Profile& p, int c, const CellQuad& q) {
  const Model& m = p.m;
  const int xc = (q.p1.x + q.p2.x) / 2, yc = (q.p1.y + q.p2.y + q.p3.y + q.p4.y) / 4;
  if (!(xc > 0 && xc < pixel(2 * p.W))) return;
  const double ul = alongLine(p, c);
  const double scale = m.view.VectorScale;
  const int xt = xc + pixel(scale * p.C / p.max.velocity * ul);
  const int yt = yc + pixel(-at(m.Czvel, c) / p.max.velocity * p.C * scale);
  p.pen(colours::Green);
  p.line(xc, yc, xt, yt);
  const Point q1{(xc + xt + yc - yt) / 2, (yc + yt + xt - xc) / 2}, q2{(xc + xt + yt - yc) / 2, (yc + yt - xt + xc) / 2};
  const Point h1{(xt + (q1.x + xc) / 2) / 2, (yt + (q1.y + yc) / 2) / 2};
  const Point h2{(xt + (q2.x + xc) / 2) / 2, (yt + (q2.y + yc) / 2) / 2};
  p.canvas.lineTo(h1.x, h1.y);
  p.canvas.moveTo(h2.x, h2.y);
  p.canvas.lineTo(xt, yt);
  p.canvas.setPen({colours::Black, p.penWidth, PenStyle::Solid});
}

void drawCell(Profile& p, int c, const CellQuad& q) {
  const Model& m = p.m;
  const char letter = m.view.PlotVariable;
  if (outlinesCells(letter)) {
    p.canvas.setPen({colours::Black, p.penWidth, PenStyle::Solid});
    p.canvas.polygon({q.p1, q.p2, q.p3, q.p4});
    const Point centre = q.centre();
    if (letter == 'n') p.canvas.textOut(centre.x - 15, centre.y - 6, cformat("%5d ", c));
    if (letter == 'G' && at(m.Cmark, c) > 1)
      for (const Point& corner : {q.p1, q.p2, q.p3, q.p4}) p.line(centre.x, centre.y, corner.x, corner.y);
  }
  if (p.link(m.Ccellb, c) == 0) {
    p.pen(colours::Red);
    p.line(q.p1.x, q.p1.y, q.p2.x, q.p2.y);
  }
  if (p.link(m.Ccellt, c) == 0) {
    p.pen(blockAt(m, p.block).extra == 1 ? colours::Red : colours::Blue);
    p.line(q.p3.x, q.p3.y, q.p4.x, q.p4.y);
  }
  if (p.link(p.jLine ? m.Ccells : m.Ccellw, c) == 0) {
    p.pen(colours::Red);
    p.line(q.p1.x, q.p1.y, q.p4.x, q.p4.y);
  }
  if (p.link(p.jLine ? m.Ccelln : m.Ccelle, c) == 0) {
    p.pen(colours::Red);
    p.line(q.p2.x, q.p2.y, q.p3.x, q.p3.y);
  }
  if (letter == 'V') drawVector(p, c, q);
}

// The next cell of a column from the start side: up through Ccellt, or
// down through Ccellb when the columns count from the surface (a slide
// grid numbers the cell below as c - 1).
int nextInColumn(const Profile& p, int c) {
  const Model& m = p.m;
  if (!p.fromSurface()) return p.link(m.Ccellt, c);
  if (m.ctl.SlideMode > 0 && p.v().isCell(c - 1) && at(m.Ccellt, c - 1) == c) return c - 1;
  return p.link(m.Ccellb, c);
}

void drawColumnCells(Profile& p, int s, int xp, int xn) {
  int c = s;
  for (int n = 0; n < ColumnCellsMost && p.v().isCell(c); ++n, c = nextInColumn(p, c)) {
    const auto q = quadOf(p, c, xp, xn);
    if (q) drawCell(p, c, *q);
  }
}

// The bed layers under the column, from the top layer down to the
// non-erodible bed.
void drawBedLayers(Profile& p, int s, int xp, int xn) {
  const Model& m = p.m;
  const int bottom = columnBottom(p.v(), s);
  const int B = at(m.Cbedcell, bottom);
  const int top = at(m.Bnolayers, B);
  if (top < 0) return;
  auto y1 = p.y(p.pz(at(m.Cpoint1, bottom))), y2 = p.y(p.pz(p.lowerNext(bottom)));
  const auto fixedBed = p.y(at(m.BedIJ, 3, at(m.Bkooi, B), at(m.Bkooj, B)));
  if (!y1 || !y2 || !fixedBed) return;
  p.pen(colours::Blue);
  for (int l = std::min(top, m.ctl.NoLayers); l >= 0; --l) {
    const int depth = pixel(at(m.BSedDistrib, l, 0, B) * p.Sv);
    const int low1 = l == 0 ? *fixedBed : *y1 + depth, low2 = l == 0 ? *fixedBed : *y2 + depth;
    p.canvas.polygon({Point{xp, *y1}, Point{xn, *y2}, Point{xn, low2}, Point{xp, low1}});
    y1 = low1, y2 = low2;
  }
}

void drawGroundwater(Profile& p, int k, int sPrev, int s, int xp, int xn) {
  const Model& m = p.m;
  const auto ya = p.y(at(m.Bgroundwater, at(m.Cbedcell, sPrev))), yb = p.y(at(m.Bgroundwater, at(m.Cbedcell, s)));
  if (!ya || !yb) return;
  p.pen(colours::Cyan);
  p.line(pixel((p.X[k - 2] + p.X[k - 1]) / 2), *ya, (xp + xn) / 2, *yb);
}

// The initial bed of a slide block that is a single grid line of block 1.
void drawInitialBed(Profile& p, int k) {
  const Model& m = p.m;
  const Block& b1 = blockAt(m, 1);
  long long i0, j0, i1, j1;
  if (b1.jstart == b1.jend) i0 = k - 2, j0 = 1, i1 = k - 1, j1 = 1;
  else if (b1.istart == b1.iend) i0 = 1, j0 = k - 2, i1 = 1, j1 = k - 1;
  else return;
  if (!inside(m.BedIJ, 0, i0, j0) || !inside(m.BedIJ, 0, i1, j1)) return;
  const auto ya = p.y(m.BedIJ(0, i0, j0)), yb = p.y(m.BedIJ(0, i1, j1));
  if (!ya || !yb) return;
  p.pen(colours::Green);
  p.line(pixel(p.X[k - 2]), *ya, pixel(p.X[k - 1]), *yb);
}

// The next column of the geometry pass; within the display window an I
// line goes on in the structured column east of the last one when the
// grid has no neighbour there.
int nextColumn(const Profile& p, int s) {
  const Model& m = p.m;
  const int next = p.aheadOf(s);
  if (next > 0) return p.columnStart(next);
  if (!p.window() || m.Bkooi.null() || p.jLine) return 0;
  const int B = at(m.Cbedcell, s);
  const int c = p.structuredColumn(at(m.Bkooi, B) + 1, at(m.Bkooj, B));
  return c > 0 ? p.columnStart(c) : 0;
}

// One line of the geometry pass from start cell `first`.
void drawLine(Profile& p, int first) {
  const Model& m = p.m;
  const Block& b = blockAt(m, p.block);
  startLine(p, first);
  int s = first, sPrev = 0;
  for (int k = 2; k <= ProfileColumns + 1 && p.v().isCell(s) && !p.pastWindow(s); ++k) {
    const int p1 = at(m.Cpoint1, s), p2 = p.lowerNext(s);
    const double dx = at(m.Px, p2) - at(m.Px, p1), dy = at(m.Py, p2) - at(m.Py, p1);
    p.X[k] = p.X[k - 1] + p.Sh * std::sqrt(dx * dx + dy * dy);
    p.lastColumn = k;
    const int xp = pixel(p.X[k - 1]), xn = pixel(p.X[k]);
    if (xn >= 0 && xp < pixel(2 * p.W)) {
      drawColumnCells(p, s, xp, xn);
      if (m.ctl.TransientSediment == 3 && at(m.Cbedcell, 1) > 0) drawBedLayers(p, s, xp, xn);
    }
    if (m.ctl.GroundwaterMode > 0 && k > 2 && b.extra > 0) drawGroundwater(p, k, sPrev, s, xp, xn);
    if (m.ctl.SlideMode > 0 && b.extra > 0 && k > 2) drawInitialBed(p, k);
    sPrev = s;
    s = nextColumn(p, s);
  }
}

// The horizontal offset of the curve point of cell c: the quantity of the
// letter over its largest magnitude, in curve units times its scale.
double curveOffset(const Profile& p, int c) {
  const Model& m = p.m;
  const auto& scale = m.view.ProfileVariableScale;
  const Maxima& x = p.max;
  switch (m.view.PlotVariable) {
    case 'u': return alongLine(p, c) / x.velocity * p.C * scale[2];
    case 'w': return at(m.Czvel, c) / x.w * p.C * scale[4];
    case 'p': return at(m.Pres, c) / x.p * p.C * scale[5];
    case 'k': return at(m.Ckinen, c) / x.k * p.C * scale[0];
    case 'e': return at(m.Cepsilon, c) / x.e * p.C * scale[6];
    case 'd': return at(m.Cgamma, c) / x.d * p.C * scale[3];
    case 'c': return at(m.Cconc, std::min<int>(m.ctl.PlotSize, m.ctl.NoSizes), c) / x.c * p.C * scale[1];
    case 'q': return at(m.Cquality, std::min(m.view.WqComponent, m.ctl.NoComponents - 1), c) / x.q * p.C * scale[8];
    default: return 0.0;
  }
}

// The curve of one column over its depth, closed by its frame to the
// axis at the bed and at the surface.
void drawCurve(Profile& p, int s, int xm) {
  const Model& m = p.m;
  const double offsetY = pixel(p.H * m.view.ProfileOffsetY);
  auto ym = [&](int c) { return -pixel((at(m.Czcenter, c) - p.z0) * p.Sv) - static_cast<int>(offsetY); };
  int c = s, first = s, last = s;
  int x = xm + pixel(curveOffset(p, c)), xFirst = x, xLast = x;
  for (int pairs = 0; pairs < m.ctl.MaxK - 2; ++pairs) {
    const int next = nextInColumn(p, c);
    if (!p.v().isCell(next)) break;
    const int xn = xm + pixel(curveOffset(p, next));
    p.line(x, ym(c), xn, ym(next));
    c = next, x = xn, last = next, xLast = xn;
  }
  // b the lowest and t the highest of the cells visited
  const bool down = p.fromSurface();
  const int b = down ? last : first, t = down ? first : last;
  const int xb = down ? xLast : xFirst, xt = down ? xFirst : xLast;
  const auto yb = p.y(at(m.Czcenter, b)), bed = p.y(at(m.Czcenter, b) - at(m.Ckdist, b));
  const auto surface = p.y(at(m.Czcenter, t) + at(m.Ckdist, t)), yt = p.y(at(m.Czcenter, t));
  if (!yb || !bed || !surface || !yt) return;
  p.canvas.moveTo(xb, *yb);
  p.canvas.lineTo(xb, *bed);
  p.canvas.lineTo(xm, *bed);
  p.canvas.lineTo(xm, *surface);
  const char letter = m.view.PlotVariable;
  if (letter != 'c' && letter != 'k' && letter != 'd') p.canvas.lineTo(xt, *surface);
  p.canvas.lineTo(xt, *yt);
}

void drawCurves(Profile& p, int first) {
  const Model& m = p.m;
  p.pen(colours::Green);
  int s = first;
  const int last = std::min(m.ctl.MaxI, p.lastColumn);
  for (int k = 2; k <= last && p.v().isCell(s) && !p.pastWindow(s); ++k) {
    const int xm = pixel(p.X[k] + p.X[k - 1]) / 2;
    if (xm > 0 && xm < pixel(2 * p.W)) drawCurve(p, s, xm);
    const int next = p.aheadOf(s);
    s = next > 0 ? p.columnStart(next) : 0;
  }
}

void drawLegend(Profile& p) {
  const Model& m = p.m;
  Canvas& c = p.canvas;
  const char letter = m.view.PlotVariable;
  if ((letter == 'U' || letter == 'V') && m.view.VectorPixelScale > 1e-10) {
    c.setPen({colours::Red, p.penWidth, PenStyle::Solid});
    c.setTextColour(colours::Black);
    c.moveTo(10, -150);
    c.lineTo(70, -150);
    c.lineTo(50, -140);
    c.moveTo(50, -160);
    c.lineTo(70, -150);
    c.textOut(10, -180, cformat("%10.4lg m/s", 60.0 * p.max.velocity / (m.view.VectorScale * p.C + 1e-15)));
  }
  if (m.ctl.FreeSurfaceAlgorithm > 8 || m.ctl.SlideMode > 0)
    c.textOut(10, -130, cformat("Time: %10.4lf sec.", m.flow.stime));
}

bool arraysReadable(const Model& m) {
  const MeshView& v = m.mesh;
  const int cells = std::min(m.grid.NoCells, v.cellSlots - 1);
  if (cells < 1 || v.pointSlots < 2 || m.Zgrid.null()) return false;
  for (int d = MeshView::South; d <= MeshView::Top; ++d)
    if (!v.nbr[d]) return false;
  for (int k : {1, 2, 4, 5, 6, 8})
    if (!v.corner[k]) return false;
  return m.Czcenter.size() > static_cast<size_t>(cells) && m.Ckdist.size() > static_cast<size_t>(cells);
}

bool isGridCell(const Model& m, int c) { return c >= 1 && c <= m.grid.NoCells && m.mesh.isCell(c); }

// The first cell of the line through `index`: its column's start cell,
// then west (I line) or south (J line) as far as the grid goes.
int westEnd(const Profile& p, int index) {
  const Array<int>& back = p.jLine ? p.m.Ccells : p.m.Ccellw;
  int c = p.columnStart(index);
  for (int n = 0; n < p.v().cellSlots && p.link(back, c) > 0; ++n) c = p.columnStart(p.link(back, c));
  return c;
}

// The start cell of the line, 0 when the index or window lies outside the
// grid (then nothing is drawn).
int chooseLine(Profile& p) {
  Model& m = p.m;
  if (m.ctl.P16Value1 > 0) {
    const int c = p.structuredColumn(m.ctl.P16Value1, m.ctl.P16Value3);
    if (c == 0) return 0;
    m.ctl.ProfileIndex = c;
    return p.columnStart(c);
  }
  if (!isGridCell(m, m.ctl.ProfileIndex)) return 0;
  if (m.ctl.P16Value1 == -1) return westEnd(p, m.ctl.ProfileIndex);
  m.ctl.ProfileIndex = p.columnStart(m.ctl.ProfileIndex);
  return westEnd(p, m.ctl.ProfileIndex);
}

void drawLines(Profile& p, int curveStart) {
  Model& m = p.m;
  if (m.grid.NoBlocks < 1) return;
  if (m.ctl.P16Value1 == -1) {
    const int blocks = std::min(m.grid.NoBlocks, BlockTable::MaxBlockNumber);
    for (p.block = 1; p.block <= blocks; ++p.block) {
      const int c = m.grid.blocks[p.block].cellstart;
      if (isGridCell(m, c)) drawLine(p, p.columnStart(c));
    }
  } else {
    p.block = m.grid.NoBlocks;
    drawLine(p, curveStart);
  }
}

}  // namespace

void drawProfile(Model& m, Canvas& canvas) {
  ViewState& view = m.view;
  if (drawsNothing(view.PlotVariable) || !arraysReadable(m)) return;
  Profile p(m, canvas);
  if (m.ctl.ProfileDirection != 0) m.ctl.ProfileDirection = 1;
  p.jLine = m.ctl.ProfileDirection == 1;
  const int first = chooseLine(p);
  if (first == 0) return;

  const Size client = canvas.clientSize();
  p.W = client.width, p.H = client.height;
  if (view.PrintExtent > 1.0) {
    p.W = p.W * view.PrintExtent / p.H;
    p.H = view.PrintExtent;
    p.penWidth = static_cast<int>(std::max(0.5 * view.PrintExtent / client.height, 1.0));
  }
  canvas.setOrigin(0, -pixel(p.H));
  measure(p);
  findMaxima(p);
  drawScaleBars(p);
  drawLines(p, first);
  if (!outlinesCells(view.PlotVariable) && view.PlotVariable != 'V' && m.grid.NoBlocks > 0) drawCurves(p, first);
  if (view.LegendMode == 1) drawLegend(p);
}

}  // namespace nivra::gui
