// The pressure-gradient forms that compare water columns at equal levels
// (F 114 = 6, 9 and 10): the lateral pressure differences of a cell are
// taken from the pressures of the neighbouring columns at the centre level
// of the cell (columnPressureAtLevel), so that a column beside a sloping
// bed, whose cells sit at other levels, gives no false hydrostatic force.
// A missing lateral neighbour is looked for beside the bottom cell of the
// cell's own column. Each function returns the force that the caller
// subtracts from Csource of the cell.
#include <algorithm>
#include <cmath>

#include "discretisation/momentum/momentum.h"
#include "discretisation/momentum/pressure_gradient_terms.h"
#include "grid/columns.h"

namespace nivra {

using namespace gradient;

namespace {

// The lateral neighbours of cell c after the replacement of missing ones.
struct Lateral {
  int e, w, n, s;
};

// F 114 = 6: a missing neighbour becomes the cell just above the
// neighbour of the column's bottom cell on that side.
Lateral aboveBottomNeighbours(const Model& m, int c) {
  const int b = columnBottom(m, c);
  const int* up = m.mesh.nbr[Dir::Top];
  auto pick = [&](int d) {
    const int x = m.mesh.nbr[d][c];
    return x != 0 ? x : up[m.mesh.nbr[d][b]];
  };
  return {pick(Dir::East), pick(Dir::West), pick(Dir::North), pick(Dir::South)};
}

// F 114 = 9 and 10: a missing neighbour becomes the neighbour of the
// column's bottom cell on that side.
Lateral bottomNeighbours(const Model& m, int c) {
  const int b = columnBottom(m, c);
  auto pick = [&](int d) {
    const int x = m.mesh.nbr[d][c];
    return x != 0 ? x : m.mesh.nbr[d][b];
  };
  return {pick(Dir::East), pick(Dir::West), pick(Dir::North), pick(Dir::South)};
}

// The difference between the columns of L and U at the level of c.
double columnsDifference(const Model& m, int c, int L, int U) {
  const double pL = L > 0 ? columnPressureAtLevel(m, c, L) : 0.0;
  const double pU = U > 0 ? columnPressureAtLevel(m, c, U) : 0.0;
  return columnDifference(m.Pres[c], pL, pU, L > 0, U > 0);
}

double verticalDifference(const Model& m, int c) {
  return basicDifference(m.Pres.data(), c, m.mesh.nbr[Dir::Bottom][c], m.mesh.nbr[Dir::Top][c]);
}

// x component of the unit normal of the top face of c.
double topNormalX(const Model& m, int c) { return m.Fvec_x[m.mesh.surf[Dir::Top][c]]; }

// The common frame of F 114 = 9 and 10; `both` turns the column and the
// cell differences across W/E (with both neighbours present) into ΔPx and
// may change ΔPz.
template <class Both>
double slopedForce(const Model& m, int e, int c, Both both) {
  double dPz = verticalDifference(m, c);
  if (e == 3) return dPz * faceArea(m, 3, c, Dir::Top);
  if (e != 1 && e != 2) return 0.0;
  const Lateral x = bottomNeighbours(m, c);
  const double* P = m.Pres.data();
  double dPx = 0.0;
  if (x.e > 0 && x.w > 0)
    dPx = both(x, dPz);
  else if (x.e > 0)
    dPx = P[x.e] - P[c];
  else if (x.w > 0)
    dPx = P[c] - P[x.w];
  const double dPy = columnsDifference(m, c, x.s, x.n);
  return 0.5 * (pairArea(m, e, c, Dir::West, Dir::East) * dPx + pairArea(m, e, c, Dir::Bottom, Dir::Top) * dPz +
                pairArea(m, e, c, Dir::South, Dir::North) * dPy);
}

}  // namespace

double pressureDifferenceVertical(const Model& m, int e, int c) {
  if (e == 3) return verticalDifference(m, c) * faceArea(m, 3, c, Dir::Top);
  if (e != 1 && e != 2) return 0.0;
  const Lateral x = aboveBottomNeighbours(m, c);
  const double dPx = columnsDifference(m, c, x.w, x.e);
  const double dPy = columnsDifference(m, c, x.s, x.n);
  return 0.5 * (pairArea(m, e, c, Dir::West, Dir::East) * dPx + pairArea(m, e, c, Dir::South, Dir::North) * dPy);
}

double pressureDifferenceSloped(const Model& m, int e, int c) {
  const int option = m.ctl.F355Value1;
  const double k = m.ctl.F355Value2;
  return slopedForce(m, e, c, [&](const Lateral& x, double& dPz) {
    // The weight of the column pressures falls from 1 on a flat bed to 0
    // where the beds of the two columns differ by 4 k cell half-sizes.
    const int b = columnBottom(m, c);
    const double bedStep = std::fabs(m.Czcenter[columnBottom(m, x.e)] - m.Czcenter[columnBottom(m, x.w)]);
    const double w = k > 0.0 ? std::max(0.0, (k - bedStep / (4.0 * m.Cidist[b])) / k) : 0.0;
    double Pc = columnPressureAtLevel(m, c, x.e) - columnPressureAtLevel(m, c, x.w);
    const double Pd = m.Pres[x.e] - m.Pres[x.w];
    switch (option) {
      case 10: Pc = 0.5 * (Pc + Pd); break;
      case 11: dPz = (1.0 - w) * dPz; break;
      case 12: dPz = dPz * std::clamp(2.0 * (-0.7 - topNormalX(m, c)), 0.0, 1.0); break;
      default: dPz = 0.0; break;
    }
    return 0.5 * ((1.0 - w) * Pd + w * Pc);
  });
}

double pressureDifferenceF355(const Model& m, int e, int c) {
  const int option = m.ctl.F355Value1;
  const double k = m.ctl.F355Value2;
  return slopedForce(m, e, c, [&](const Lateral& x, double& dPz) {
    // The share of the cell pressures grows with the tilt of the water
    // surface against x.
    double sigma = -topNormalX(m, c);
    switch (option) {
      case 20: sigma = std::clamp(2.0 * (sigma - k), 0.0, 1.0); break;
      case 21: sigma = std::max(sigma, 0.0); break;
      case 22: break;
      default: sigma = std::fabs(sigma); break;
    }
    dPz = dPz * std::fabs(sigma);
    const double columns = columnPressureAtLevel(m, c, x.e) - columnPressureAtLevel(m, c, x.w);
    return 0.5 * ((1.0 - sigma) * columns + sigma * (m.Pres[x.e] - m.Pres[x.w]));
  });
}

}  // namespace nivra
