#include "gui/views/section_values.h"

#include <cmath>

#include "gui/views/checked_read.h"
#include "model/model.h"

namespace nivra::gui {

namespace {

double speed(const Model& m, int c) {
  const double u = at(m.Cxvel, c), v = at(m.Cyvel, c);
  return std::sqrt(u * u + v * v);
}

// Sums over the cells of a column from cell `from` upwards.
struct ColumnSums {
  int n = 0;             // cells visited
  double depth = 0.0;    // sum of 2 x Ckdist
  double speed = 0.0;    // sum of the horizontal speeds
  double kdist = 0.0;    // sum of Ckdist
  double kdistSpeed = 0.0;
  double kinenMax = 0.0; // largest of 0 and Ckinen
};

ColumnSums sumUp(const Model& m, int from) {
  ColumnSums s;
  for (int x : cellsUp(m.mesh, from)) {
    const double u = speed(m, x), h = at(m.Ckdist, x);
    ++s.n;
    s.depth += 2.0 * h;
    s.speed += u;
    s.kdist += h;
    s.kdistSpeed += h * u;
    s.kinenMax = std::fmax(s.kinenMax, at(m.Ckinen, x));
  }
  return s;
}

double secondaryCurrentAngle(const Model& m, int bottom, int top) {
  const double ub = at(m.Cxvel, bottom), vb = at(m.Cyvel, bottom);
  const double ut = at(m.Cxvel, top), vt = at(m.Cyvel, top);
  const double cross = ub * vt - vb * ut;
  return std::asin(cross / std::sqrt((ub * ub + vb * vb) * (ut * ut + vt * vt) + 1e-20)) * SectionDegrees;
}

double angleOfRepose(const Model& m, int B) {
  switch (m.view.AngleOfReposeKind) {
    case 1:
      return std::atan(1.0 / at(m.BShieldsUp, B)) * SectionDegrees;
    case 2:
      return std::atan(1.0 / at(m.BShieldsDown, B)) * SectionDegrees;
    case 3:
      return at(m.BLimiter, B);
    case 4:
      return std::atan(at(m.BSandslide, B)) * SectionDegrees;
    default:
      return 0.0;
  }
}

double specialField(const Model& m, int c, int i, int j) {
  switch (m.view.PlotOption100) {
    case 100:
      return at(m.BedIJ, 6, i, j);
    case 101:
      return at(m.BedIJ, 7, i, j);
    case 102:
      return at(m.Cconc, m.view.OutputVarIndex2, c) / (at(m.Cconc, 0, c) + 1e-20);
    default:
      return 0.0;
  }
}

// The size with the largest volume fraction in bed layer 1, the first on
// ties; 0 when no fraction is above 0.
double dominantSize(const Model& m, int B) {
  int best = 0;
  double largest = 0.0;
  for (int s = 1; s <= m.ctl.NoSizes; ++s) {
    const double f = at(m.BSedDistrib, 1, s, B);
    if (f > largest) largest = f, best = s;
  }
  return best;
}

double bedThickness(const Model& m, int B) {
  double sum = 0.0;
  for (int l = 0; l < m.ctl.NoLayers; ++l) sum += at(m.BSedDistrib, l, 0, B);
  return sum;
}

// Weighted water-quality sum of the cells near the surface: t0 the top
// cell and t1, t2, ... the cells below it; a cell beyond the bottom counts
// as cell 0.
double nearSurfaceSum(const Model& m, int top) {
  static constexpr double W12[8] = {-0.222, -0.639, 0.444, 0.417, 0, 0, 0, 0};
  static constexpr double W20[8] = {0, -0.1667, -0.5, -0.3333, 0.4167, 0.0833, 0.4167, 0.0833};
  const double* w = m.ctl.MaxK == 12 ? W12 : m.ctl.MaxK == 20 ? W20 : nullptr;
  if (!w) return 0.0;
  double sum = 0.0;
  int t = top;
  for (int n = 0; n < 8; ++n) {
    sum += w[n] * at(m.Cquality, 0, t);
    t = m.mesh.isCell(t) ? at(m.Ccellb, t) : 0;
  }
  return sum;
}

double columnValue(const Model& m, char letter, int c) {
  const int bottom = columnBottom(m.mesh, c), top = columnTop(m.mesh, c);
  switch (letter) {
    case 'A': {
      const ColumnSums s = sumUp(m, bottom);
      return s.depth * (s.speed / (s.n + 1e-20)) * 1000000.0;
    }
    case 'B':
      return std::acos(at(m.Fvec_z, at(m.Csurfb, bottom))) * SectionDegrees;
    case 'C':
      return secondaryCurrentAngle(m, bottom, top);
    default: {  // 'D'
      const ColumnSums s = sumUp(m, bottom);
      return s.kdistSpeed / (s.kdist + 1e-20);
    }
  }
}

double bedValue(const Model& m, char letter, int c) {
  const int B = at(m.Cbedcell, c);
  const int i = at(m.Bkooi, B), j = at(m.Bkooj, B);
  switch (letter) {
    case 'G': return at(m.Bgroundwater, B);
    case 'L': return at(m.BSedDistrib, m.view.PlotBedLayer, 0, B);
    case 'N': return at(m.Bsolidfraction, m.view.PlotBedLayer, B);
    case 'O': return at(m.Bconc, m.ctl.PlotSize, B);
    case 'Q': return at(m.Bdefect, B);
    case 'S': return angleOfRepose(m, B);
    case 'X': return at(m.BedIJ, 5, i, j);
    case 'Y': return std::fabs(at(m.Bdebug, B));
    case 'Z': return specialField(m, c, i, j);
    case 'h': return at(m.Broughness, B) / (sumUp(m, c).depth + 1e-20);
    case 'l': return bedThickness(m, B);
    default: return dominantSize(m, B);  // 'o'
  }
}

}  // namespace

double sectionCellValue(const Model& m, char letter, int c) {
  switch (letter) {
    case 'A': case 'B': case 'C': case 'D':
      return columnValue(m, letter, c);
    case 'G': case 'L': case 'N': case 'O': case 'Q': case 'S': case 'X': case 'Y': case 'Z':
    case 'h': case 'l': case 'o':
      return bedValue(m, letter, c);
    case 'E': return at(m.Cepsilon_res, c);
    case 'H': {
      const double u = at(m.Cxvel_res, c), v = at(m.Cyvel_res, c);
      return std::sqrt(u * u + v * v);
    }
    case 'I': return at(m.Cgammaz, c);
    case 'J': return sumUp(m, c).kinenMax;
    case 'K': return at(m.Ckinen_res, c);
    case 'P': return at(m.Cporosity, c);
    case 'R': return at(m.Cpres_res, c);
    case 'T': return at(m.Cstress, m.view.StressComponent, c);
    case 'W': return at(m.Czvel_res, c);
    case 'c': return at(m.Cconc, m.ctl.PlotSize, c);
    case 'd': return at(m.Cgamma, c);
    case 'e': return at(m.Cepsilon, c);
    case 'i': return sumUp(m, c).n;
    case 'k': return at(m.Ckinen, c);
    case 'p': return at(m.Pres, c);
    case 'q': return at(m.Cquality, m.view.WqComponent, c);
    case 'u': return speed(m, c);
    case 'w': return at(m.Czvel, c);
    case 'x': return nearSurfaceSum(m, columnTop(m.mesh, c));
    default: return 0.0;  // M and every letter without an entry
  }
}

}  // namespace nivra::gui
