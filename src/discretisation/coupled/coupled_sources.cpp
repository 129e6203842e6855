// Sources of the coupled fast solver, which assembles U, V, W, k and
// epsilon together into the five-row tables on one set of neighbour
// coefficients: the production and dissipation of turbulence, the pressure
// force on the velocities, and the water the inflow groups bring in. The
// driver has zeroed the centre coefficients and sources of the range.
#include <algorithm>

#include "discretisation/coupled/coupled.h"
#include "discretisation/coupled/coupled_terms.h"
#include "discretisation/equation/equation.h"
#include "discretisation/equation/face_kernels.h"
#include "discretisation/momentum/pressure_gradient_terms.h"
#include "model/physics.h"

namespace nivra {

namespace {

using namespace coupled;

// ---- pressure differences across a cell ----
// Between its lower neighbour L (west, south or below) and its upper one U;
// a negative neighbour number on either side gives no difference.
double acrossCell(const double* P, int c, int L, int U) {
  return L < 0 || U < 0 ? 0.0 : gradient::basicDifference(P, c, L, U);
}

// The same with second-order one-sided differences at an end (F 69 value
// 5): with a single neighbour the cell beyond it (UU behind U, LL behind L)
// joins in; a negative one there gives no difference.
double acrossCellSecondOrder(const double* P, int c, int L, int U, const int* lower, const int* upper) {
  if (L < 0 || U < 0) return 0.0;
  if (L > 0 && U > 0) return (P[U] - P[L]) * 0.5;
  if (U > 0) {
    const int UU = upper[U];
    return UU == 0 ? P[U] - P[c] : UU > 0 ? (4.0 * P[U] - 3.0 * P[c] - P[UU]) * 0.5 : 0.0;
  }
  if (L > 0) {
    const int LL = lower[L];
    return LL == 0 ? P[c] - P[L] : LL > 0 ? (3.0 * P[c] + P[LL] - 4.0 * P[L]) * 0.5 : 0.0;
  }
  return 0.0;
}

// ---- inflow of a discharge group ----
struct GroupInflow {
  double q = 0.0;      // mass flux per area through the group's surfaces (kg/(s m2))
  bool adds = false;   // the group brings water in now
};

// Without a time series the group's discharge (l/s, whatever its sign);
// with one the series value of the present time (m3/s), a negative value
// standing for the group's own discharge, and only water coming in counts.
GroupInflow groupInflow(const Model& m, int g) {
  const DischargeGroup& G = m.flow.groups[g];
  const double area = G.area + 1e-30;
  const SeriesPlace p = dischargePlace(m);
  if (!p.given()) return {G.discharge / area, true};
  const double Q = p.of([&](int r) { return m.TimeiDischarge(r, g); });
  const double litres = Q < 0.0 ? G.discharge : CubicMetresToLitres * Q;
  return {litres / area, litres > 0.0};
}

// The inflow through surface s into cell c: the mass flux A q leaves the
// cell's five equations through their centre coefficients and brings the
// inflow's momentum (horizontal, 0.001 q along the surface normal into the
// water), k and epsilon.
void addInflow(const Model& m, const CoupledTables& t, const DischargeGroup& G, int s, int c, double q) {
  const double flux = m.Farea[s] * q;
  for (int r = 0; r < CoupledRows; ++r) t.centre[r][c] += flux;
  t.source[U][c] += flux * (0.001 * q * m.Fvec_x[s] * m.Fsign[s]);
  t.source[V][c] += flux * (0.001 * q * m.Fvec_y[s] * m.Fsign[s]);
  t.source[K][c] += flux * G.inflowK;
  t.source[Eps][c] += flux * G.inflowEpsilon;
}

}  // namespace

void TurbulenceSourcesFast(Model& m) {
  const int model = m.ctl.TurbulenceModel;
  if (model >= 2 && model <= 7) return;
  const CoupledTables t = coupledTables(m);
  const WallRange r = cells(m, t);
  double *apK = t.centre[K], *apEps = t.centre[Eps], *bK = t.source[K], *bEps = t.source[Eps];
  for (int c = r.first; c <= r.last; ++c) {
    // A wall cell takes its production from the wall conditions.
    if (wallFaces(m, r, c) == 0) bK[c] = kernels::turbulenceProduction(m, c, 0);
    const double vol = m.Cvol[c], k = m.Ckinen[c] + Tiny, eps = m.Cepsilon[c];
    const double ratio = eps / k;
    apK[c] = WaterDensity * vol * eps / k;
    // C1 = 1.44 times the 1.3 of the unscaled viscosity, C2 = 1.92.
    bEps[c] = 1.872 * ratio * bK[c];
    apEps[c] = 1920.0 * ratio * vol;
    // The RNG model's k production (its epsilon keeps the unscaled one).
    if (model == 1) bK[c] *= 0.719;
  }
}

void PressureGradientSourcesFast(Model& m) {
  using gradient::faceArea;
  using gradient::pairArea;
  const CoupledTables t = coupledTables(m);
  const WallRange r = cells(m, t);
  const MeshView& g = m.mesh;
  const int *E = g.nbr[Dir::East], *Wn = g.nbr[Dir::West], *N = g.nbr[Dir::North], *S = g.nbr[Dir::South];
  const int *T = g.nbr[Dir::Top], *B = g.nbr[Dir::Bottom];
  const double* P = m.Pres.data();
  const bool ends = m.ctl.F69Value5 != 0;
  for (int c = r.first; c <= r.last; ++c) {
    const double dx = ends ? acrossCellSecondOrder(P, c, Wn[c], E[c], Wn, E) : acrossCell(P, c, Wn[c], E[c]);
    const double dy = ends ? acrossCellSecondOrder(P, c, S[c], N[c], S, N) : acrossCell(P, c, S[c], N[c]);
    const double dz = acrossCell(P, c, B[c], T[c]);
    t.source[U][c] -= (pairArea(m, 1, c, Dir::West, Dir::East) * dx + pairArea(m, 1, c, Dir::South, Dir::North) * dy +
                       pairArea(m, 1, c, Dir::Bottom, Dir::Top) * dz) *
                      0.5;
    t.source[V][c] -= (pairArea(m, 2, c, Dir::West, Dir::East) * dx + pairArea(m, 2, c, Dir::South, Dir::North) * dy +
                       pairArea(m, 2, c, Dir::Bottom, Dir::Top) * dz) *
                      0.5;
    t.source[W][c] -= faceArea(m, 3, c, Dir::Top) * dz;
  }
}

void GroupInflowSourcesFast(Model& m) {
  const CoupledTables t = coupledTables(m);
  const MeshView& v = m.mesh;
  const int marks = std::min(m.grid.NoCells, slotsOf(m.Cgroup) - 1);
  for (int c = 1; c <= marks; ++c) m.Cgroup[c] = 0;
  const int surfaceEnd = std::min(v.surfaceSlots, slotsOf(m.Farea, m.Fvec_x, m.Fvec_y, m.Fsign));
  for (int g = 1; g <= 9; ++g) {
    const DischargeGroup& G = m.flow.groups[g];
    if (G.surfaces <= 0 || (G.inflow != 0 && G.inflow != 1)) continue;
    const GroupInflow in = G.inflow == 1 ? groupInflow(m, g) : GroupInflow{};
    for (int i = 1; i <= G.listedSurfaces(); ++i) {
      const int s = G.surfaceList[i];
      if (s <= 0 || s >= surfaceEnd) continue;
      // The cell inside the water: Fcell1, or Fcell2 where Fcell1 is none.
      const int c = v.fcell1[s] != 0 ? v.fcell1[s] : v.fcell2[s];
      if (c <= 0) continue;
      if (c <= marks) m.Cgroup[c] = G.inflow == 1 ? g : -g;
      if (in.adds && c < t.cellEnd) addInflow(m, t, G, s, c, in.q);
    }
  }
}

}  // namespace nivra
