#pragma once
// What the tests of the pressure-correction step set up on the generated
// box channel: the computation range, discharge groups on the boundary
// faces, random fields, the assembled equation as a dense system and its
// direct solution.
#include <cmath>
#include <random>
#include <vector>

#include "flow_fields.h"
#include "model/model.h"
#include "support/box_channel.h"

namespace nivra::test {

// A box channel whose whole grid is the range of the computation.
struct RangedBox {
  explicit RangedBox(const BoxChannelShape& shape = {}) : box(shape), m(box.m) { wholeRange(m); }
  BoxChannel box;
  Model& m;
  // The cells of column b, bed first.
  std::vector<int> column(int b) const {
    std::vector<int> cells;
    for (int x : cellsUp(m.mesh, m.Bcellt[b])) cells.push_back(x);
    return cells;
  }
};

// The boundary faces of the grid on side d (direction code, as seen from
// their one cell), in surface order.
inline std::vector<int> boundaryFaces(const Model& m, int d) {
  std::vector<int> faces;
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) {
    const bool onCell1 = m.Fcell1[s] > 0 && m.Fcell2[s] == 0 && m.Ftype1[s] == d;
    const bool onCell2 = m.Fcell2[s] > 0 && m.Fcell1[s] == 0 && m.Ftype2[s] == d;
    if (onCell1 || onCell2) faces.push_back(s);
  }
  return faces;
}
// The cell behind a boundary face.
inline int cellBehind(const Model& m, int s) { return m.Fcell1[s] > 0 ? m.Fcell1[s] : m.Fcell2[s]; }

// Discharge group k over the given faces: inflow or outflow, discharge Q
// (l/s), area the sum of the face areas.
inline DischargeGroup& setGroup(Model& m, int k, bool inflow, const std::vector<int>& faces, double Q) {
  DischargeGroup& g = m.flow.groups[k];
  g.inflow = inflow ? 1 : 0;
  g.surfaces = 0;
  g.surfaceList.clear(), g.surfaceLevel.clear();
  for (int s : faces) g.appendSurface(s);
  g.discharge = Q;
  g.area = 0.0;
  for (int s : faces) g.area += m.Farea[s];
  return g;
}

// Random fluxes (kg/s) in [-scale, scale] through the interior faces, none
// through the boundary.
inline void randomInteriorFluxes(Model& m, unsigned seed, double scale) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> r(-scale, scale);
  for (int s = 1; s <= m.grid.NoSurfaces; ++s)
    m.Fflux[s] = isInteriorFace(m.mesh, s) ? r(gen) : 0.0;
}
// A random inverse centre coefficient in [lo, hi] in every cell.
inline void randomInverseAp(Model& m, unsigned seed, double lo, double hi) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> r(lo, hi);
  for (int c = 1; c <= m.grid.NoCells; ++c) m.CinvAp[c] = r(gen);
}

// The correction p' (the array behind Cf).
inline double* correction(Model& m) { return m.Cf; }

// Cap = the sum of the six neighbour coefficients, as the drivers form it.
inline void neighbourSum(Model& m) {
  for (int c = 1; c <= m.grid.NoCells; ++c)
    m.Cap[c] = m.Cae[c] + m.Caw[c] + m.Can[c] + m.Cas[c] + m.Cat[c] + m.Cab[c];
}

// The assembled cell equations Cap p = sum a_nb p_nb + Csource, solved
// directly (Gaussian elimination with partial pivoting) into Cf. The cells
// of `pinned` get p = 0 in place of their equation: a system whose
// boundaries all impose discharges fixes p' only up to a constant, and
// when the sources sum to zero any one equation follows from the others.
inline void solveDensely(Model& m, const std::vector<int>& pinned) {
  const int n = m.grid.NoCells;
  std::vector<double> A(static_cast<size_t>(n) * n, 0.0), b(n, 0.0);
  auto at = [&](int r, int c) -> double& { return A[static_cast<size_t>(r) * n + c]; };
  for (int c = 1; c <= n; ++c) {
    const int r = c - 1;
    at(r, r) = m.Cap[c];
    for (int d = 1; d <= 6; ++d)
      if (const int nb = m.mesh.nbr[d][c]; nb > 0) at(r, nb - 1) -= sideCoefficients(m, d)[c];
    b[r] = m.Csource[c];
  }
  for (int c : pinned) {
    for (int k = 0; k < n; ++k) at(c - 1, k) = 0.0;
    at(c - 1, c - 1) = 1.0;
    b[c - 1] = 0.0;
  }
  for (int col = 0; col < n; ++col) {
    int pivot = col;
    for (int r = col + 1; r < n; ++r)
      if (std::fabs(at(r, col)) > std::fabs(at(pivot, col))) pivot = r;
    for (int k = 0; k < n; ++k) std::swap(at(col, k), at(pivot, k));
    std::swap(b[col], b[pivot]);
    for (int r = col + 1; r < n; ++r) {
      const double f = at(r, col) / at(col, col);
      if (f == 0.0) continue;
      for (int k = col; k < n; ++k) at(r, k) -= f * at(col, k);
      b[r] -= f * b[col];
    }
  }
  for (int r = n - 1; r >= 0; --r) {
    double s = b[r];
    for (int k = r + 1; k < n; ++k) s -= at(r, k) * m.Cf[k + 1];
    m.Cf[r + 1] = s / at(r, r);
  }
}

// The largest magnitude of the face fluxes and of the cell sources.
inline double largestFlux(const Model& m) {
  double F = 0.0;
  for (int s = 1; s <= m.grid.NoSurfaces; ++s) F = std::max(F, std::fabs(m.Fflux[s]));
  return F;
}
inline double largestDefect(const Model& m) {
  double D = 0.0;
  for (int c = 1; c <= m.grid.NoCells; ++c) D = std::max(D, std::fabs(m.Csource[c]));
  return D;
}

// The cell of column (i, j) at level k (all from 0) of a box of plan cells
// dx by dy.
inline int cellAt(const Model& m, int i, int j, int k, double dx = 1.0, double dy = 1.0) {
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    const CellPosition p = cellPosition(m, c, dx, dy);
    if (p.i == i && p.j == j && p.k == k) return c;
  }
  return 0;
}

}  // namespace nivra::test
