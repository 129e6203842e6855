// The values of the output variables: what a letter of G 24 (the same
// letters as the plot variables of the views) stands for in one cell or at
// one structured grid point. The Tecplot and ParaView exports turn these
// into the values of their points.
//
// Column quantities walk the cell's water column through the bottom and top
// links of the mesh view. Every array is read through valueAt, so a layer,
// size or component beyond those of the run, a null array or a link that
// leaves the grid gives 0 rather than a read outside the arrays.
#include <algorithm>
#include <cmath>

#include "model/model.h"
#include "model/physics.h"
#include "results/exports/export_fields.h"
#include "results/exports/exports.h"
#include "results/restart/result_output.h"

namespace nivra {

namespace {

// Degrees per radian as the views have always shown angles: 180 / 3.1415.
constexpr double DEG = 57.29746936176985;

double speedOf(const Model& m, int c) {
  const double u = valueAt(m.Cxvel, c), v = valueAt(m.Cyvel, c);
  return std::sqrt(u * u + v * v);
}

// Sums over the cells from `from` up to the top of its column.
struct ColumnSums {
  int cells = 0;
  double halfHeight = 0.0;     // sum of Ckdist: half the depth of water
  double speed = 0.0;          // sum of the horizontal speeds
  double speedHalf = 0.0;      // sum of speed x Ckdist
  double largestK = 0.0;       // the largest k, at least 0
};

ColumnSums sumsUpwards(const Model& m, int from) {
  const MeshView& v = m.mesh;
  ColumnSums s;
  for (int c : cellsUp(v, from)) {
    const double h = valueAt(m.Ckdist, c), speed = speedOf(m, c);
    ++s.cells;
    s.halfHeight += h;
    s.speed += speed;
    s.speedHalf += speed * h;
    s.largestK = std::max(s.largestK, valueAt(m.Ckinen, c));
  }
  return s;
}

// The angle, in degrees, of an arc sine or arc cosine argument that
// rounding may have put a hair outside -1..1.
double asinDegrees(double x) { return std::asin(std::clamp(x, -1.0, 1.0)) * DEG; }
double acosDegrees(double x) { return std::acos(std::clamp(x, -1.0, 1.0)) * DEG; }

// Letter C: the angle between the flow at the bed and at the surface.
double secondaryCurrentAngle(const Model& m, int c) {
  const int bottom = columnBottom(m.mesh, c), top = columnTop(m.mesh, c);
  const double ub = valueAt(m.Cxvel, bottom), vb = valueAt(m.Cyvel, bottom);
  const double ut = valueAt(m.Cxvel, top), vt = valueAt(m.Cyvel, top);
  return asinDegrees((ub * vt - vb * ut) / std::sqrt((ub * ub + vb * vb) * (ut * ut + vt * vt) + Tiny));
}

// Letter S: the angle of repose term that the view has chosen.
double reposeAngle(const Model& m, int b) {
  switch (m.view.AngleOfReposeKind) {
    case 1: return std::atan(1.0 / valueAt(m.BShieldsUp, b)) * DEG;
    case 2: return std::atan(1.0 / valueAt(m.BSandslide, b)) * DEG;
    case 3: return valueAt(m.BLimiter, b);
    case 4: return std::atan(valueAt(m.BShieldsDown, b)) * DEG;
    default: return 0.0;
  }
}

// Letter l: the thickness of all bed layers.
double bedThickness(const Model& m, int b) {
  double sum = 0.0;
  for (int layer = 0; layer < m.ctl.NoLayers; ++layer) sum += valueAt(m.BSedDistrib, layer, 0, b);
  return sum;
}

// Letter x: the vertical gradient of the first water-quality component
// (the temperature) near the surface, a one-sided difference over the top
// cells of a grid of 12 or 20 levels; cells missing below the top read
// entry 0.
double temperatureGradient(const Model& m, int c) {
  const MeshView& v = m.mesh;
  int t[8] = {};  // the top cell and the seven below it
  int n = 0;
  for (int x : cellsDown(v, columnTop(v, c))) {
    if (n == 8) break;
    t[n++] = x;
  }
  auto q0 = [&](int n) { return valueAt(m.Cquality, 0, t[n]); };
  if (m.ctl.MaxK == 12) return -0.222 * q0(0) - 0.639 * q0(1) + 0.444 * q0(2) + 0.417 * q0(3);
  if (m.ctl.MaxK == 20)
    return -0.1667 * q0(1) - 0.5 * q0(2) - 0.3333 * q0(3) + 0.4167 * q0(4) + 0.0833 * q0(5) + 0.4167 * q0(6) +
           0.0833 * q0(7);
  return 0.0;
}

// Row `plane` of BedIJ at the grid position of column b.
double bedPlaneAtColumn(const Model& m, int plane, int b) {
  return valueAt(m.BedIJ, plane, valueAt(m.Bkooi, b), valueAt(m.Bkooj, b));
}

// Letter Z: the field that the record's third integer chooses.
double chosenField(const Model& m, int choice, int c, int b) {
  switch (choice) {
    case 100: return bedPlaneAtColumn(m, 6, b);
    case 101: return bedPlaneAtColumn(m, 7, b);
    case 102: return valueAt(m.Cconc, m.view.OutputVarIndex2, c) / (valueAt(m.Cconc, 0, c) + Tiny);
    default: return 0.0;
  }
}

// The letters whose value belongs to the water column of the cell.
double columnValue(const Model& m, char letter, int c) {
  const ColumnSums whole = sumsUpwards(m, columnBottom(m.mesh, c));
  const double depth = 2.0 * whole.halfHeight;
  switch (letter) {
    case 'A': return depth * (whole.speed * InverseWaterViscosity / (whole.cells + Tiny));
    case 'D': return whole.speedHalf / (whole.halfHeight + Tiny);
    case 'F': return whole.speed / (whole.cells * std::sqrt(Gravity * depth) + Tiny);
    default: return 0.0;
  }
}

// The letters of the cell and the cells above it.
double upwardValue(const Model& m, char letter, int c, int b) {
  const ColumnSums above = sumsUpwards(m, c);
  switch (letter) {
    case 'J': return above.largestK;
    case 'h': return valueAt(m.Broughness, b) / (2.0 * above.halfHeight + Tiny);
    case 'i': return above.cells;
    default: return 0.0;
  }
}

}  // namespace

void selectOutputVariable(Model& m, const OutputVarRec& var) {
  m.view.OutputVarIndex1 = std::max(var.int1 - 1, 0);
  m.view.OutputVarIndex2 = var.int2;
}

double sieveDiameter(const Model& m, int layer, int b, double F) {
  const int sizes = std::min(m.ctl.NoSizes, static_cast<int>(m.ctl.SedDiameter.size()) - 2);
  auto diameter = [&](int s) { return s >= 0 ? m.ctl.SedDiameter[static_cast<size_t>(s)] : 0.0; };
  auto f = [&](int s) { return valueAt(m.BSedDistrib, layer, s, b); };
  int s = sizes;
  double P = 0.0;
  while (s > 0) {
    P += f(s) / 2.0;
    if (P > F || s == 1) break;
    P += f(s) / 2.0;
    --s;
  }
  if (s == sizes) return diameter(sizes);
  if (F > P) return diameter(1);
  const double w = std::clamp(2.0 * (P - F) / (f(s) + Tiny + f(s + 1)), 0.0, 1.0);
  return diameter(s + 1) * w + (1.0 - w) * diameter(s);
}

int dominantSize(const Model& m, int layer, int b) {
  int best = 0;
  double largest = 0.0;
  for (int s = 1; s <= m.ctl.NoSizes; ++s) {
    const double f = valueAt(m.BSedDistrib, layer, s, b);
    if (f > largest) largest = f, best = s;
  }
  return best;
}

double columnOutputValue(const Model& m, const OutputVarRec& var, int b, double sieveFraction) {
  const int i1 = m.view.OutputVarIndex1, i2 = m.view.OutputVarIndex2;
  switch (var.letter) {
    case 'G': return valueAt(m.Bgroundwater, b);
    case 'L': return valueAt(m.BSedDistrib, i1, 0, b);
    case 'N': return valueAt(m.Bsolidfraction, i1, b);
    case 'O': return valueAt(m.Bconc, i2, b);
    case 'Q': return valueAt(m.Bdefect, b);
    case 'S': return reposeAngle(m, b);
    case 'U': return valueAt(m.Bedmove, b);
    case 'X': return bedPlaneAtColumn(m, 5, b);
    case 'Y': return std::fabs(valueAt(m.Bdebug, b));
    case 'a': return sieveDiameter(m, i1, b, sieveFraction);
    case 'b': return valueAt(m.Bformheight, b);
    case 'f': return valueAt(m.BSedDistrib, i1, i2, b);
    case 'j': return valueAt(m.Bcohesion, i1, b);
    case 'l': return bedThickness(m, b);
    case 'o': return dominantSize(m, 1, b);
    default: return 0.0;
  }
}

double cellOutputValue(const Model& m, const OutputVarRec& var, int c, double sieveFraction) {
  const MeshView& v = m.mesh;
  if (!v.isCell(c)) return 0.0;
  const int b = valueAt(m.Cbedcell, c);
  const int i2 = m.view.OutputVarIndex2;
  switch (var.letter) {
    case 'A': case 'D': case 'F': return columnValue(m, var.letter, c);
    case 'J': case 'h': case 'i': return upwardValue(m, var.letter, c, b);
    case 'B': return acosDegrees(valueAt(m.Fvec_z, valueAt(m.Csurfb, columnBottom(v, c))));
    case 'C': return secondaryCurrentAngle(m, c);
    case 'E': return valueAt(m.Cepsilon_res, c);
    case 'H': {
      const double x = valueAt(m.Cxvel_res, c), y = valueAt(m.Cyvel_res, c);
      return std::sqrt(x * x + y * y);
    }
    case 'I': return valueAt(m.Cgammaz, c);
    case 'K': return valueAt(m.Ckinen_res, c);
    case 'P': return valueAt(m.Cporosity, c);
    case 'R': return valueAt(m.Cpres_res, c);
    case 'T': return valueAt(m.Cstress, m.view.StressComponent, c);
    case 'V': case 'u': return speedOf(m, c);
    case 'W': return valueAt(m.Czvel_res, c);
    case 'Z': return chosenField(m, var.int3, c, b);
    case 'c': return valueAt(m.Cconc, i2, c);
    case 'd': return valueAt(m.Cgamma, c);
    case 'e': return valueAt(m.Cepsilon, c);
    case 'k': return valueAt(m.Ckinen, c);
    case 'm': return isBottomCell(m.mesh, c) ? bedShear(valueAt(m.Ckinen, c)) : 0.0;
    case 'p': return valueAt(m.Pres, c);
    case 'q': return valueAt(m.Cquality, var.int2, c);
    case 'r': {
      const double bed = valueAt(m.Broughness, b);
      return bed < 1e-15 ? valueAt(m.Croughness, c) : bed;
    }
    case 'w': return valueAt(m.Czvel, c);
    case 'x': return temperatureGradient(m, c);
    default: return columnOutputValue(m, var, b, sieveFraction);  // the letters of the cell's column
  }
}

double gridOutputValue(const Model& m, char letter, int i, int j) {
  const int K = m.ctl.MaxK;
  const double bed = valueAt(m.Zgrid, i, j, 1), water = valueAt(m.Zgrid, i, j, K);
  switch (letter) {
    case 'z': return bed;
    case 'y': return water - bed;
    case 'v': return water;
    case 't': return bed - valueAt(m.BedIJ, 3, i, j);
    case 's': return valueAt(m.BedIJ, 1, i, j);
    case 'X': return valueAt(m.BedIJ, 5, i, j);
    case 'M': return valueAt(m.BedIJ, 6, i, j);
    default: return 0.0;
  }
}

}  // namespace nivra
