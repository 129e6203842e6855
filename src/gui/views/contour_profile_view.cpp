/*
 * Draws a vertical section through the model along one grid line, with contour lines of the chosen
 * quantity. Data passes through the Section tables: layOutSection fills them while drawing the
 * cell outlines, nodeValues turns them into corner averages in the model's ContourValue, and
 * chooseLevels may derive the levels from the range of those averages. SectionTracer then follows
 * each level, asking ModelSection for the pixel corners of cells. The order matters, since each
 * step reads what the one before it left. Neighbour links use 0 for no cell, and the drawing
 * writes some of its choices back into the model.
 */
#include "gui/views/contour_profile_view.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "gui/platform/canvas.h"
#include "gui/platform/to_pixel.h"
#include "gui/views/checked_read.h"
#include "gui/views/contour_trace.h"
#include "gui/views/section_values.h"
#include "model/c_locale.h"
#include "model/model.h"
#include "results/exports/display_letters.h"

namespace nivra::gui {

namespace {

constexpr int ColumnTableSize = 500;
constexpr int ColumnCellsMost = 499;
constexpr int ShownLevelsMost = 10;

bool drawsNothing(char letter) { return letter == '\0' || std::strchr("abfgjmnrstvyzFUV", letter) != nullptr; }

// Elevation to logical y: 0 at the bottom edge, negative above it.
struct Vertical {
  double z0 = 0.0, scale = 0.0, offset = 0.0;
  // With z0 = 10, scale = 2 and offset = 30, elevation 15 gives 5 * 2 + 30 = 40 and so y = -40.
  // The result is empty when toPixel has no pixel for the value, and callers then leave the whole
  // cell out.
  std::optional<int> y(double z) const {
    const auto p = toPixel((z - z0) * scale + offset);
    return p ? std::optional<int>(-*p) : std::nullopt;
  }
};

// The column tables of one section, columns 2..M.
struct Section {
  int M = 0;
  bool jLine = false;
  // Indexed by column: the top cell, the lowest cell reached, and the number of corner rows, which
  // is one more than the number of cells.
  std::array<int, ColumnTableSize> top{}, bottom{}, levels{};
  // X[k] is the right edge of column k and X[1] the left end of the section, so column k spans X[k
  // - 1] to X[k].
  std::array<int, ColumnTableSize + 1> X{};
};

// A c that is no cell also gives 0, so a walk along the links can step past the end of the grid
// and simply stay at 0.
int link(const Array<int>& a, const MeshView& v, int c) { return v.isCell(c) ? at(a, c) : 0; }

// The second lower corner along the line: 2 on an I line, 4 on a J line;
// the upper one above it: 6 or 8.
int lowerNext(const Model& m, const Section& s, int c) { return at(s.jLine ? m.Cpoint4 : m.Cpoint2, c); }
int upperNext(const Model& m, const Section& s, int c) { return at(s.jLine ? m.Cpoint8 : m.Cpoint6, c); }
double levelOf(const Model& m, int p) { return at(m.Pz, p); }

class ModelSection final : public SectionGeometry {
 public:
  ModelSection(const Model& m, const Section& s, const Vertical& v) : m_(m), s_(s), v_(v) {}
  bool cellCorners(int col, int j, CellCorners& k) const override {
    const int K = m_.ctl.MaxK;
    // A row above MaxK has to be refused here: the walk below would take no step and return the
    // top cell for it.
    if (col < 2 || col > s_.M || j > K) return false;
    int c = s_.top[col];
    // Row K is the top cell and each lower row is one link down: with K = 10, row 8 is two links
    // below the top. A column that ends earlier leaves c at 0, and the caller learns that there is
    // no cell.
    for (int n = K - j; n > 0 && c > 0; --n) c = link(m_.Ccellb, m_.mesh, c);
    if (!m_.mesh.isCell(c)) return false;
    const auto bl = v_.y(levelOf(m_, at(m_.Cpoint1, c))), br = v_.y(levelOf(m_, lowerNext(m_, s_, c)));
    const auto tl = v_.y(levelOf(m_, at(m_.Cpoint5, c))), tr = v_.y(levelOf(m_, upperNext(m_, s_, c)));
    if (!bl || !br || !tl || !tr) return false;
    const int x0 = s_.X[col - 1], x1 = s_.X[col];
    k = {{x0, *bl}, {x1, *br}, {x0, *tl}, {x1, *tr}};
    return true;
  }

 private:
  const Model& m_;
  const Section& s_;
  Vertical v_;
};

struct Pens {
  int width = 1;
  Pen of(const Rgb& colour) const { return {colour, width, PenStyle::Solid}; }
};

// Whether the arrays of the section are there and cell c is one of the grid.
bool sectionReadable(const Model& m, int c) {
  const MeshView& v = m.mesh;
  // Cell numbers start at 1, so the last usable one is cellSlots - 1. The size tests on the centre
  // arrays cover sectionScale, which indexes them without a check.
  const int cells = std::min(m.grid.NoCells, v.cellSlots - 1);
  return cells >= 1 && c >= 1 && c <= cells && v.pointSlots > 1 && v.nbr[MeshView::Bottom] && v.nbr[MeshView::Top] &&
         v.nbr[MeshView::West] && v.nbr[MeshView::East] && v.nbr[MeshView::South] && v.nbr[MeshView::North] &&
         m.Cxcenter.size() > static_cast<size_t>(cells) && m.Cycenter.size() > static_cast<size_t>(cells);
}

// Plan extent and relief of the grid: the section's own scale.
double sectionScale(const Model& m, int W, int H, double& z0) {
  double xmin = 100000.0, xmax = -10000.0, ymin = 100000.0, ymax = -10000.0, zmax = -10000.0;
  z0 = 10000.0;
  const int cells = std::min(m.grid.NoCells, m.mesh.cellSlots - 1);
  for (int c = 1; c <= cells; ++c) {
    xmin = std::min(xmin, m.Cxcenter[c]), xmax = std::max(xmax, m.Cxcenter[c]);
    ymin = std::min(ymin, m.Cycenter[c]), ymax = std::max(ymax, m.Cycenter[c]);
    const double z = levelOf(m, at(m.Cpoint2, c));
    z0 = std::min(z0, z), zmax = std::max(zmax, z);
  }
  const double extent = std::max(xmax - xmin, ymax - ymin);
  // For a 800 by 400 area, an extent of 1000 and a relief of 10, the smaller of 0.8 and 40 is
  // taken, so the scale is 0.8. The extent is measured between cell centres and is 0 for a single
  // cell; the tiny term keeps that from dividing by zero.
  return std::min(W / (extent + 1e-20), H / (zmax - z0 + 1e-20));
}

// The first top cell of the line through `index`: west (I line) or south
// (J line) along the tops as far as the grid goes.
int lineStart(const Model& m, int index, bool jLine) {
  const MeshView& v = m.mesh;
  int c = columnTop(v, index);
  const Array<int>& back = jLine ? m.Ccells : m.Ccellw;
  // A neighbour may lie below the top of its own column, hence columnTop after each step. The
  // count bounds the walk should the links form a ring.
  for (int n = 0; n < v.cellSlots && link(back, v, c) > 0; ++n) c = columnTop(v, link(back, v, c));
  return c;
}

void drawCellOutline(const Model& m, const Section& s, Canvas& canvas, const Pens& pens, const Vertical& vt, int k,
                     int c) {
  const auto y1 = vt.y(levelOf(m, at(m.Cpoint1, c))), y2 = vt.y(levelOf(m, lowerNext(m, s, c)));
  const auto y3 = vt.y(levelOf(m, upperNext(m, s, c))), y4 = vt.y(levelOf(m, at(m.Cpoint5, c)));
  if (!y1 || !y2 || !y3 || !y4) return;
  const int x0 = s.X[k - 1], x1 = s.X[k];
  const bool plain = m.view.LineStyle != 0;
  auto line = [&](const Rgb& colour, int xa, int ya, int xb, int yb) {
    canvas.setPen(pens.of(plain ? colours::Black : colour));
    canvas.moveTo(xa, ya);
    canvas.lineTo(xb, yb);
  };
  const MeshView& v = m.mesh;
  // An edge is drawn just where the cell has no neighbour on that side, which leaves the bed, the
  // surface and the side walls and no lines between cells.
  if (link(m.Ccellb, v, c) == 0) line(colours::Red, x0, *y1, x1, *y2);
  if (link(m.Ccellt, v, c) == 0) line(colours::Blue, x1, *y3, x0, *y4);
  if (link(s.jLine ? m.Ccells : m.Ccellw, v, c) == 0) line(colours::Red, x0, *y1, x0, *y4);
  if (link(s.jLine ? m.Ccelln : m.Ccelle, v, c) == 0) line(colours::Red, x1, *y2, x1, *y3);
}

// The columns of the line from its first top cell, with their outlines.
void layOutSection(const Model& m, Section& s, Canvas& canvas, const Pens& pens, const Vertical& vt, double Sh,
                   int x1, int first) {
  const MeshView& v = m.mesh;
  // At most column 499, the last index of the column tables, since columns are counted from 2.
  const int most = std::min(ContourProfileColumns + 1, std::max(m.ctl.MaxI, m.ctl.MaxJ));
  const Array<int>& ahead = s.jLine ? m.Ccelln : m.Ccelle;
  s.X[1] = x1;
  int t = first;
  for (int k = 2; k <= most && v.isCell(t); ++k) {
    const int p1 = at(m.Cpoint1, t), p2 = lowerNext(m, s, t);
    const double dx = at(m.Px, p2) - at(m.Px, p1), dy = at(m.Py, p2) - at(m.Py, p1);
    const double plan = std::sqrt(dx * dx + dy * dy);
    // Widths follow the plan length between the two lower corners, so a slanting or bent line is
    // shown unrolled: dx = 3, dy = 4 and Sh = 2 add 10 pixels. A width without a pixel value adds
    // nothing.
    s.X[k] = s.X[k - 1] + toPixel(Sh * plan).value_or(0);
    s.top[k] = t, s.levels[k] = 1, s.M = k;
    int cells = 0;
    for (int c : cellsDown(v, t)) {
      // Stops after 499 cells, which holds the level count to 500.
      if (++cells > ColumnCellsMost) break;
      ++s.levels[k];
      s.bottom[k] = c;
      drawCellOutline(m, s, canvas, pens, vt, k, c);
    }
    const int next = link(ahead, v, t);
    t = next > 0 ? columnTop(v, next) : 0;
  }
}

// ContourValue[m][L]: the average of the up to four cells that meet at the
// corner on the right edge of column m at the top of row L.
void nodeValues(Model& m, const Section& s, double& lo, double& hi) {
  const MeshView& v = m.mesh;
  const char letter = m.view.PlotVariable;
  const int K = m.ctl.MaxK;
  lo = 1e8, hi = -1e8;
  for (int col = 1; col <= s.M; ++col) {
    // At the two ends of the section one side has no column and stays 0, so the end corners take
    // their value from the inner side.
    int r = col < s.M ? s.top[col + 1] : 0, l = col > 1 ? s.top[col] : 0;
    const int n = s.levels[std::max(col, 2)];
    // A column of three cells has four corner rows: with K = 10 these are 10 down to 7, the last
    // being the bed.
    for (int L = K; L >= K - n + 1 && inside(m.ContourValue, col, L); --L) {
      const int rb = L < K ? link(m.Ccellb, v, r) : 0, lb = L < K ? link(m.Ccellb, v, l) : 0;
      double sum = 0.0;
      int count = 0;
      for (int c : {r, l})
        if (v.isCell(c)) sum += sectionCellValue(m, letter, c), ++count;
      // The lower pair counts only when both cells exist. Upper cells of 1 and 3 over 5 and 7 give
      // 4; with either lower cell missing the mean is 2.
      if (v.isCell(rb) && v.isCell(lb)) sum += sectionCellValue(m, letter, rb) + sectionCellValue(m, letter, lb), count += 2;
      // the mean of the cells there (0 where there is none)
      const double value = count > 0 ? sum / count : 0.0;
      m.ContourValue(col, L) = value;
      lo = std::min(lo, value), hi = std::max(hi, value);
      // The surface row has no cells above it, so the top cells are kept for row K - 1, where they
      // become the upper pair; from there both sides move down together.
      if (L < K) l = lb, r = rb;
    }
  }
}

// The levels drawn: the given values, seven spread over the range of the
// corner values, or the logarithmic set.
void chooseLevels(Model& m, double lo, double hi) {
  auto& values = m.ctl.ContourValues;
  if (m.ctl.ContourCount > 0) {
    m.view.ContourLevels = std::min(m.ctl.ContourCount, ShownLevelsMost);
  } else if (m.view.LogContours == 0) {
    static constexpr double Spread[7] = {0.05, 0.2, 0.35, 0.5, 0.65, 0.8, 0.95};
    // A range of 0 to 20 gives the levels 1, 4, 7, 10, 13, 16 and 19, all clear of the extremes.
    // They replace the values stored in the model.
    for (int i = 0; i < 7; ++i) values[i] = lo + (hi - lo) * Spread[i];
    m.view.ContourLevels = 7;
  } else {
    static constexpr double Logarithmic[10] = {0.00101, 0.003, 0.01, 0.03, 0.1, 0.3, 1.0, 3.0, 10.0, 30.0};
    std::copy(std::begin(Logarithmic), std::end(Logarithmic), values.begin());
    m.view.ContourLevels = 7;
  }
}

void drawTitle(const Model& m, Canvas& canvas) {
  // Keeps levels - 1 a valid index for the highest value named in the title.
  const int levels = std::clamp(m.view.ContourLevels, 1, ShownLevelsMost);
  const auto& values = m.ctl.ContourValues;
  const std::string title = letterTitle(m, TitlePlace::Section, values[0], values[levels - 1]);
  if (m.view.LineStyle == 0) canvas.setTextColour(colours::Navy);
  if (!title.empty()) canvas.textOut(10, -20, title);
}

// Seven rows, the highest level at the top, whatever the number of levels.
void drawLegend(const Model& m, Canvas& canvas, const Pens& pens) {
  canvas.setTextColour(colours::Black);
  canvas.textOut(10, -240, "Legend");
  for (int i = 6; i >= 0; --i) {
    // Logical y is negative above the bottom edge, so row 6 at -210 stands above row 0 at -120.
    const int y = -120 - 15 * i;
    canvas.setTextColour(ClassColours[i]);
    canvas.setPen(pens.of(ClassColours[i]));
    canvas.moveTo(10, y);
    canvas.lineTo(50, y);
    canvas.textOut(55, y - 7, cformat("%lf", m.ctl.ContourValues[i]));
  }
}

}  // namespace

void drawContourProfile(Model& m, Canvas& canvas) {
  ViewState& view = m.view;
  // Tested before anything in the model is changed; the steps below rely on a valid ProfileIndex
  // and on the link arrays being there.
  if (drawsNothing(view.PlotVariable) || !sectionReadable(m, m.ctl.ProfileIndex)) return;
  const Size client = canvas.clientSize();
  int W = client.width, H = client.height;
  Pens pens;
  if (view.PrintExtent > 1.0) {
    // Scales the width with the old H, so it must come before H is replaced. A client of 800 by
    // 400 with a PrintExtent of 2000 becomes 4000 by 2000, and the pen width 0.5 * 2000 / 400 =
    // 2.5 is cut to 2.
    W = toPixel(W * view.PrintExtent / H).value_or(0);
    H = toPixel(view.PrintExtent).value_or(0);
    pens.width = static_cast<int>(std::max(0.5 * view.PrintExtent / client.height, 1.0));
  }
  canvas.setOrigin(0, -H);
  if (m.ctl.ProfileDirection != 0) m.ctl.ProfileDirection = 1;

  Vertical vt;
  // Also sets vt.z0, without which no elevation can be placed.
  const double s = sectionScale(m, W, H, vt.z0);
  vt.scale = view.ProfileVScale * s;
  vt.offset = H * view.ProfileOffsetY;
  const double Sh = view.ProfileHScale * s;

  Section section;
  section.jLine = m.ctl.ProfileDirection == 1;
  canvas.setPen(pens.of(colours::Black));
  m.ctl.ProfileIndex = columnTop(m.mesh, m.ctl.ProfileIndex);
  const int x1 = toPixel(W * view.ProfileOffsetX).value_or(0);
  layOutSection(m, section, canvas, pens, vt, Sh, x1, lineStart(m, m.ctl.ProfileIndex, section.jLine));

  double lo = 0.0, hi = 0.0;
  nodeValues(m, section, lo, hi);
  chooseLevels(m, lo, hi);
  if (section.M * m.ctl.MaxK > 0) {
    // The tracer keeps a reference to this geometry, which in turn refers to section, so both must
    // outlive it.
    const ModelSection geometry(m, section, vt);
    SectionTracer tracer(m.ContourValue, m.ContourFlag, {section.M, m.ctl.MaxK, section.levels.data()}, geometry);
    for (int i = 0; i < view.ContourLevels; ++i) {
      canvas.setPen(contourPen(i, view.ContourLevels, view.LineStyle, pens.width));
      tracer.traceLevel(canvas, m.ctl.ContourValues[i], view.MetafileDrawing == 1);
    }
  }
  drawTitle(m, canvas);
  if (view.LegendMode != 0) drawLegend(m, canvas, pens);
}

}  // namespace nivra::gui
