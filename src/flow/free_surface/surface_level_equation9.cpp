// The water-level equations of F 36 = 9, whose unknown is the new level of
// every column itself: five points whose couplings are the friction
// conductances of a Strickler law linearised about the present face flow,
// an optional time term, and (F 322 #2 = 1) sources from the difference of
// the velocities across the west and south column faces.
//
// Columns of several cells: the equation of a column is held at its bottom
// cell, where the boundary terms, the solver and the level update look for
// it; the quantities that F 322 and SurfaceLevelFlag = 1 take from the top
// cell (its size, speed, bed face and its lateral neighbours) are read
// there, and a neighbour found through the top cell stands for the bottom
// cell of its column.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "flow/free_surface/free_surface.h"
#include "flow/free_surface/surface_columns.h"
#include "grid/generation.h"
#include "grid/structured_grid.h"
#include "model/physics.h"

namespace nivra {

namespace {

constexpr double SlowestFaceSpeed = 0.0001;    // m/s: the face speed never falls below it
constexpr double SpeedShare = 0.01;            // of the two cells' speeds, a lower bound of the face speed

// One lateral face of a column (west or south) and what it needs.
struct FaceSide {
  int d;                 // the side: MeshView::West or MeshView::South
  int di, dj;            // the neighbour column's offset (-1, 0) or (0, -1)
  int ei, ej;            // the edge's second grid point beside (i-1, j-1): (i-1, j) or (i, j-1)
  Array<double>* own;    // coefficient of the column: Caw or Cas
  Array<double>* other;  // the neighbour's coefficient back: Cae or Can
  const Array<double>* size;  // half cell size across the face: Cidist or Cjdist
};

FaceSide west(Model& m) { return {MeshView::West, -1, 0, -1, 0, &m.Caw, &m.Cae, &m.Cidist}; }
FaceSide south(Model& m) { return {MeshView::South, 0, -1, 0, -1, &m.Cas, &m.Can, &m.Cjdist}; }

// The cell that carries the column's quantities: its top cell for
// SurfaceLevelFlag = 1, else its bottom cell b.
int carrier(const Model& m, int b) { return m.ctl.SurfaceLevelFlag == 1 ? columnTop(m.mesh, b) : b; }

// Depth at the middle of the edge the face stands on.
double edgeDepth(const Model& m, int i, int j, const FaceSide& f) {
  return 0.5 * (pointDepth(m, i - 1, j - 1) + pointDepth(m, i + f.ei, j + f.ej));
}

// Area and flux (l/s) of the faces on side d of the cells of the column of
// bottom cell b.
struct FaceSums {
  double area = 0.0, flux = 0.0;
};
FaceSums faceSums(const Model& m, int b, int d) {
  const MeshView& v = m.mesh;
  FaceSums s;
  for (int c : cellsUp(v, b)) {
    const int f = v.surf[d][c];
    s.area += m.Farea[f];
    s.flux += m.Fflux[f];
  }
  return s;
}

double speed(const Model& m, int c) { return std::hypot(m.Cxvel[c], m.Cyvel[c]); }
double bedArea(const Model& m, int c) { return m.Fareaz[m.mesh.surf[MeshView::Bottom][c]]; }

// The conductance between column (i, j) (bottom cell b, carrier c) and its
// neighbour on side f (carrier n): d^1.33333 A M^2 / (L U).
double conductance(const Model& m, int i, int j, int b, int c, int n, const FaceSide& f) {
  const double d = std::max({edgeDepth(m, i, j, f), m.Ckdist[c], m.Ckdist[n]});
  const FaceSums s = faceSums(m, b, f.d);
  const double A = std::max(s.area, 0.1 * (std::sqrt(bedArea(m, n)) + std::sqrt(bedArea(m, c))) * d);
  double U = std::max(LitresToCubicMetres * s.flux / A, SlowestFaceSpeed);
  U = std::max(std::fabs(U), SpeedShare * (speed(m, c) + speed(m, n)));
  const double M = m.ctl.StricklerCoefficient;
  return std::pow(d, 1.33333) * A * M * M / (((*f.size)[n] + (*f.size)[c]) * U);
}

// Couples column (i, j) with its neighbour on side f, both ways.
void coupleFace(Model& m, int i, int j, int b, const FaceSide& f) {
  const int c = carrier(m, b);
  const int n = m.mesh.nbr[f.d][c];
  if (n <= 0) return;  // a closed side keeps its coefficient 0
  const int nb = columnBottom(m.mesh, n);
  const double C = conductance(m, i, j, b, c, n, f);
  (*f.own)[b] = C / m.m_armap(i, j);
  (*f.other)[nb] = C / m.m_armap(i + f.di, j + f.dj);
}

// The factor of the time term of F 322 #1.
double timeFactor(const ControlVars& c) {
  if (c.F322Value1 == 1 || c.F292Value1 == 0) return 1.0 / c.TimeStep;
  if (c.F322Value1 == 2) return 1.0 / c.F292Value2;
  if (c.F322Value1 == 3) return 1.0 / std::sqrt(c.TimeStep * c.F292Value2);
  return 0.0;
}

// The mean water level of the four corner grid points of column (i, j).
double cornerMeanLevel(const Model& m, int i, int j) {
  const int K = m.ctl.MaxK;
  double z = 0.0;
  for (int q = 1; q <= 4; ++q) z += m.Zgrid(i + ColumnCornerDi[q], j + ColumnCornerDj[q], K);
  return 0.25 * z;
}

// F 322 #2: the velocity-difference source across side f of column (i, j).
void velocitySource(Model& m, int i, int j, int b, const FaceSide& f) {
  const MeshView& v = m.mesh;
  const int c = carrier(m, b);
  const int wb = v.nbr[f.d][b];
  if (wb <= 0) return;
  const int n = v.nbr[f.d][c];
  const int face = v.surf[f.d][c];
  const double nx = m.Fvec_x[face], ny = m.Fvec_y[face];
  auto normal = [&](int x) { return x > 0 ? nx * m.Cxvel[x] + ny * m.Cyvel[x] : 0.0; };
  // The two columns level by level from their bottom cells up (no cell
  // past the top of the lower one).
  double S1 = 0.0, S2 = 0.0;
  int N1 = 0, N2 = 0;
  constexpr std::default_sentinel_t top;
  for (auto own = cellsUp(v, b).begin(), other = cellsUp(v, wb).begin(); own != top || other != top;) {
    const int x = own != top ? *own : 0, y = other != top ? *other : 0;
    if (x > 0) ++N1, S1 += normal(y), ++own;
    if (y > 0) ++N2, S2 += normal(x), ++other;
  }
  const double A = faceSums(m, b, f.d).area;
  const double D = edgeDepth(m, i, j, f) * A * (S2 / N2 - S1 / N1) / ((*f.size)[c] + (*f.size)[n > 0 ? n : wb]);
  m.Csource[b] -= D / bedArea(m, c);
  m.Csource[columnBottom(v, wb)] += D / bedArea(m, n > 0 ? n : wb);
}

}  // namespace

int levelCoefficientsOption9(Model& m) {
  clearLevelEquation(m, {&m.Caw, &m.Cas, &m.Can, &m.Cae, &m.Cat, &m.Cab, &m.Csource}, 0.0);
  const FaceSide sides[2] = {west(m), south(m)};
  forEachLevelColumn(m, false, [&](int i, int j, int b) {
    for (const FaceSide& f : sides) coupleFace(m, i, j, b, f);
  });
  const double ft = timeFactor(m.ctl);
  forEachLevelColumn(m, false, [&](int i, int j, int b) {
    m.Cap[b] = m.Cae[b] + m.Caw[b] + m.Can[b] + m.Cas[b];
    m.Cf[b] = cornerMeanLevel(m, i, j);
    if (m.ctl.F322Value1 >= 1) {
      m.Csource[b] += ft * m.Cf[b];
      m.Cap[b] += ft;
    }
    // A column coupled to nothing keeps its level (instead of 0 / 0).
    if (m.Cap[b] == 0.0) {
      m.Cap[b] = 1.0;
      m.Csource[b] = m.Cf[b];
    }
  });
  return 0;
}

int levelCoefficientsOption9b(Model& m) {
  m.Farea[0] = 0.0;
  const FaceSide sides[2] = {west(m), south(m)};
  forEachLevelColumn(m, false, [&](int i, int j, int b) {
    for (const FaceSide& f : sides) velocitySource(m, i, j, b, f);
  });
  return 0;
}

}  // namespace nivra
