// The koosurf files: the plan grid of block 1 with its bed and water-surface
// levels, one line per grid point, so a user can go on with the same grid
// ("koosurf.1", and "koosurf.2" in the other loop order), a grid of every
// second grid line ("koosurf.cor"), or a grid refined to twice the resolution
// ("koosurf.fin", and "koomin.fin" with the non-erodible bed level).

#include <string>

#include "model/c_locale.h"
#include "model/model.h"
#include "model/write_failure.h"
#include "runcontrol/runcontrol.h"

namespace nivra {

namespace {

constexpr const char* CouldNotWrite = " Could not write koosurf files ";

// The values of one grid point that a koosurf line carries after its indices.
struct PointValues {
  double x, y, bed, surface;
};

PointValues mean(const PointValues& a, const PointValues& b) {
  return {0.5 * (a.x + b.x), 0.5 * (a.y + b.y), 0.5 * (a.bed + b.bed), 0.5 * (a.surface + b.surface)};
}

PointValues mean(const PointValues& a, const PointValues& b, const PointValues& c, const PointValues& d) {
  return {0.25 * (a.x + b.x + c.x + d.x), 0.25 * (a.y + b.y + c.y + d.y), 0.25 * (a.bed + b.bed + c.bed + d.bed),
          0.25 * (a.surface + b.surface + c.surface + d.surface)};
}

void writeLine(std::string& text, int i, int j, const PointValues& p) {
  appendf(text, "%d %d %lf %lf %lf %lf\n", i, j, p.x, p.y, p.bed, p.surface);
}

// The grid-point range of block 1: the points around its cells.
struct PointRange {
  int i0, i1, j0, j1;
};

// Visits the points of the grid refined to twice the resolution: every grid
// point at (2i-1, 2j-1), then the midpoints towards the next point in i and
// in j and the centre of the cell column, as far as the range reaches.
template <class Value, class Visit>
void forRefinedPoints(const PointRange& r, Value value, Visit visit) {
  for (int i = r.i0; i <= r.i1; ++i) {
    for (int j = r.j0; j <= r.j1; ++j) {
      const PointValues p = value(i, j);
      visit(2 * i - 1, 2 * j - 1, p);
      if (i < r.i1) visit(2 * i, 2 * j - 1, mean(p, value(i + 1, j)));
      if (j < r.j1) visit(2 * i - 1, 2 * j, mean(p, value(i, j + 1)));
      if (i < r.i1 && j < r.j1)
        visit(2 * i, 2 * j, mean(p, value(i, j + 1), value(i + 1, j), value(i + 1, j + 1)));
    }
  }
}

// Whether every point of the range and the non-erodible bed plane lie inside
// the structured arrays.
bool rangeInsideArrays(const Model& m, const PointRange& r) {
  if (m.Xgrid.null() || m.Ygrid.null() || m.Zgrid.null() || m.BedIJ.null()) return false;
  if (m.BedIJ.extent(0) < 4 || m.ctl.MaxK < 1 || static_cast<size_t>(m.ctl.MaxK) >= m.Zgrid.extent(2)) return false;
  const long rows = static_cast<long>(m.Xgrid.rows()), cols = static_cast<long>(m.Xgrid.cols());
  return r.i0 >= 0 && r.j0 >= 0 && r.i1 < rows && r.j1 < cols;
}

}  // namespace

int writeKoosurf(Model& m) {
  const Block& b = m.grid.blocks[1];
  const PointRange r{b.istart - 1, b.iend, b.jstart - 1, b.jend};
  if (!rangeInsideArrays(m, r)) {
    m.WarningText.set(CouldNotWrite);
    return -1;
  }
  const int MaxK = m.ctl.MaxK;
  auto surface = [&](int i, int j) {
    return PointValues{m.Xgrid(i, j), m.Ygrid(i, j), m.Zgrid(i, j, 1), m.Zgrid(i, j, MaxK)};
  };
  auto nonErodible = [&](int i, int j) { return PointValues{m.Xgrid(i, j), m.Ygrid(i, j), m.BedIJ(3, i, j), 0.0}; };
  std::string whole, coarse, fine, fineMin, byJ;
  for (int i = r.i0; i <= r.i1; ++i)
    for (int j = r.j0; j <= r.j1; ++j) writeLine(whole, i, j, surface(i, j));
  // Every second grid line, numbered afresh from 1 in both directions.
  int row = 0;
  for (int i = r.i0; i <= r.i1; i += 2) {
    ++row;
    int column = 0;
    for (int j = r.j0; j <= r.j1; j += 2) writeLine(coarse, row, ++column, surface(i, j));
  }
  forRefinedPoints(r, surface, [&](int i, int j, const PointValues& p) { writeLine(fine, i, j, p); });
  forRefinedPoints(r, nonErodible, [&](int i, int j, const PointValues& p) {
    appendf(fineMin, "%d %d %lf %lf %lf\n", i, j, p.x, p.y, p.bed);
  });
  // The same grid as "koosurf.1", with j in the outer loop.
  for (int j = r.j0; j <= r.j1; ++j)
    for (int i = r.i0; i <= r.i1; ++i) writeLine(byJ, i, j, surface(i, j));
  // The five files whole and together or none; one that cannot be written
  // ends the run.
  FileSet surfaces(m);
  replaceOrEnd(m, "koosurf.1", whole);
  replaceOrEnd(m, "koosurf.cor", coarse);
  replaceOrEnd(m, "koosurf.fin", fine);
  replaceOrEnd(m, "koomin.fin", fineMin);
  replaceOrEnd(m, "koosurf.2", byJ);
  placeOrEnd(m, surfaces);
  return 0;
}

}  // namespace nivra
