// Terms every two-dimensional water-level equation shares: the weight of a
// neighbour column from the flow direction and a Froude number, the head
// difference towards a neighbour, and the boundary terms that hold the
// reference columns and bring in the discharges of the groups.
#include <algorithm>
#include <cmath>

#include "flow/free_surface/free_surface.h"
#include "flow/free_surface/surface_columns.h"
#include "grid/structured_grid.h"
#include "model/not_available.h"
#include "model/physics.h"

namespace nivra {

namespace {

double clamp01(double x) { return std::min(std::max(x, 0.0), 1.0); }

// The weights of the default rule. Upstream of a supercritical column
// (b > 1, a < 0) g grows with the cosine, smoothly from a = 0; downstream of
// a subcritical one q does. `surface7` is the variant of F 36 = 7.
double defaultWeight(double a, double b, bool surface7) {
  if (b > 1.0 && a < 0.0) {
    const double g = a <= -0.2 ? -a : 5.0 * a * a;
    if (!surface7) return b * g;
    return b < 2.0 ? g * (b - 1.0) : g;
  }
  if (b < 1.0 && a > 0.0) {
    double q = a >= 0.1 ? a : 10.0 * a * a;
    if (!surface7) return q / b + 0.03;
    if (b < 0.75) q *= 4.0 - 4.0 * b;
    return q + 0.03;
  }
  return 0.0;
}

// The same rules as 16 and 13 share: T, raised downstream near and below
// critical flow.
double nearCriticalWeight(double a, double b, double T, double band, double slope, double low, double factor) {
  double f = T;
  if (b > low && b < 1.1 && a > 0.0) f = std::max(f, slope * (1.1 - b));
  if (b < band && a > 0.0) f = std::max(f, factor / (b + 0.1));
  return f;
}

// The weights of F 278 = 1..20 (0 for any other value).
double tableWeight(double a, double b, int rule, double K) {
  const double T = (std::tanh(-20.0 * a) + 1.0) / 2.0;
  const double downstream = std::max(a, 0.0) + 10.0 * clamp01(b - 0.2);
  switch (rule) {
    case 1: return std::max((1.0 - b) * a, 0.0);
    case 2: return std::max((1.0 - b) * a, 0.0) + 0.1;
    case 3: return std::max((1.3 - b) * a, 0.0);
    case 4: return std::max((2.0 - b) * a, 0.0);
    case 5:
    case 9: return 1.0;
    case 6: return a >= -0.1 ? 1.0 : 0.0;
    case 7:
      if (a > -0.1 && b < 2.0) return std::min(2.0 - b, 1.0);
      if (a < -0.5 && b > 2.0) return (b - 1.0) * a * a;
      return 0.0;
    case 8: return (b > 1.0 && a < 0.0) || (b < 1.0 && a > 0.0) ? 1.0 : 0.0;
    case 10: return downstream;
    case 11: return downstream + 100.0 * clamp01(b - 1.0) * std::max(-a, 0.0);
    case 12: return b > 1.0 && a < 0.0 ? 0.0 : downstream;
    case 13: return nearCriticalWeight(a, b, T, 0.9, 5.0, 0.9, 1.0);
    case 14: return std::max(T, 1.0 / (b + 0.1));
    case 15: {
      double f = T;
      if (b > 1.0 && b < K && a > 0.0) f = std::max(f, (K - b) / ((K - 1.0) + 1e-8));
      if (b < 1.0 && a > 0.0) f = std::max(f, 1.1 / (b + 0.1));
      return f;
    }
    case 16: return nearCriticalWeight(a, b, T, 1.0, 10.0, 1.0, 1.1);
    case 17: return b < 1.0 && a > 0.0 ? std::max(T, 1.1 / (b + 0.1)) : T;
    case 18: return nearCriticalWeight(a, b, (std::tanh(-10.0 * (a + 0.1)) + 1.0) / 2.0, 1.0, 10.0, 1.0, 1.1);
    case 19:
    case 20: {
      double f = clamp01(5.0 * std::max(1.2 - b, 0.2 - a));
      if (rule == 20 && b < 1.0 && a > -0.1) f = std::max(f, 1.1 / (b + 0.1) * std::min(5.0 * (a + 0.1), 1.0));
      return f;
    }
    default: return 0.0;
  }
}

// Holds bottom cell R at v.
void hold(Model& m, int R, double v) {
  m.Csource[R] = v * LevelHoldCoefficient;
  m.Cap[R] = LevelHoldCoefficient;
}

// The surfaces of discharge group k that the record really holds (none for
// a number outside 1..9).
template <class Fn>
void forEachGroupSurface(const Model& m, int k, Fn&& fn) {
  if (k < 1 || k > 9) return;
  const DischargeGroup& g = m.flow.groups[k];
  for (int n = 1; n <= g.listedSurfaces(); ++n)
    if (const int s = g.surfaceList[n]; m.mesh.isSurface(s)) fn(s);
}

// F 36 = 9: the discharge of group k (m3/s) shared over its surfaces by
// area and spread over the bed area of each boundary column, + for an
// inflow group and - for an outflow group.
void addGroupDischarge(Model& m, int k) {
  const DischargeGroup& g = m.flow.groups[k];
  const double q = m.flow.GroupDischarge[k] * LitresToCubicMetres / (g.area + 1e-30);
  const double sign = g.inflow == 1 ? 1.0 : -1.0;
  forEachGroupSurface(m, k, [&](int s) {
    const int b = columnBottom(m.mesh, boundaryCell(m, s));
    if (b > 0) m.Csource[b] += sign * m.Farea[s] * q / m.Fareaz[m.mesh.surf[MeshView::Bottom][b]];
  });
}

}  // namespace

double directionFroudeWeight(const Model& m, double a, double b) {
  const int rule = m.ctl.F278Option, F36 = m.ctl.FreeSurfaceAlgorithm;
  double f = 0.0;
  if (rule == 0)
    f = defaultWeight(a, b, F36 == 7);
  else if (F36 != 0)
    f = tableWeight(a, b, rule, m.ctl.SurfaceField2DFactor);
  if (m.ctl.F154Value1 == 5) f += m.ctl.F154Value2;
  return f + m.ctl.F406Value;
}

double headDifference(const Model& m, int A, int B, double L) {
  const double bound = m.ctl.F246Value4;
  const double slope = std::clamp((m.Pres[B] - m.Pres[A]) / (WaterWeight * L + Tiny), -bound, bound);
  return topFaceLevel(m, A) - topFaceLevel(m, B) + L * slope;
}

double bedSlopeAngle(double nz) { return std::acos(std::clamp(nz, -1.0, 1.0)); }

void holdColumnAtLevel(Model& m, int b, double z, bool asLevel) {
  if (!m.mesh.isCell(b)) return;
  hold(m, b, asLevel ? z : z - topFaceLevel(m, columnTop(m.mesh, b)));
}

void holdGroupAtLevel(Model& m, int k, double z, bool asLevel) {
  forEachGroupSurface(m, k, [&](int s) {
    const int c = boundaryCell(m, s);
    if (isBottomCell(m.mesh, c)) holdColumnAtLevel(m, c, z, asLevel);
  });
}

int waterLevelBoundaryTerms(Model& m) {
  const ControlVars& c = m.ctl;
  const FlowState& f = m.flow;
  const bool levels = c.FreeSurfaceAlgorithm == 9;  // F 36 = 9 solves the levels themselves
  const int R = bottomCell(m, c.iPres, c.jPres);
  holdColumnAtLevel(m, R, f.ZRef, levels);
  if (c.RefCell1 > 0) holdColumnAtLevel(m, bottomCell(m, c.RefI2, c.RefJ2), f.ZRef2, levels);
  if (c.RefCell2 > 0) holdGroupAtLevel(m, c.RefCell2, f.ZRef, levels);  // the reference outflow group (G 6 #3)
  if (c.RefGroup2 > 0) holdGroupAtLevel(m, c.RefGroup2, f.ZRef2, levels);
  if (c.FreeSurfaceAlgorithm != 9) return 0;
  for (int inflow : {1, 0})
    for (int k = 1; k <= 9; ++k)
      if (f.groups[k].surfaces > 0 && (f.groups[k].inflow == 1) == (inflow == 1)) addGroupDischarge(m, k);
  // Without a second reference every column starts at or above ZRef.
  if (R > 0 && c.RefCell1 == 0)
    forEachLevelColumn(m, false, [&](int, int, int b) { m.Cf[b] = std::max(m.Cf[b], f.ZRef); });
  return 0;
}

bool cornerArraysMade(Model& m, const char* who) {
  if (!m.Caee.null() && !m.Caww.null() && !m.Cass.null() && !m.Cann.null()) return true;
  m.log.write("%s: the corner coefficients of the nine-point water-level equation were not made "
              "(F 36 was not 7 to 10 when the arrays were made)\n",
              who);
  return false;
}

void clearLevelEquation(Model& m, std::initializer_list<Array<double>*> arrays, double centre) {
  // The level equations solve into the solution's own array, never into
  // the flow variable the last three-dimensional equation pointed Cf at.
  m.Cf = m.CfStorage.data();
  const int first = std::max(m.grid.FirstCell, 0);
  for (Array<double>* a : arrays) {
    const int last = std::min<long long>(m.grid.LastCell, static_cast<long long>(a->size()) - 1);
    for (int c = first; c <= last; ++c) (*a)[c] = 0.0;
  }
  const int last = std::min<long long>(m.grid.LastCell, static_cast<long long>(m.Cap.size()) - 1);
  for (int c = first; c <= last; ++c) {
    m.Cap[c] = centre;
    m.Cf[c] = 0.0;
  }
}

void clearNinePointEquation(Model& m) {
  m.Ckdist[0] = 0.0;
  clearLevelEquation(m,
                     {&m.Caw, &m.Cas, &m.Can, &m.Cae, &m.Caww, &m.Cass, &m.Cann, &m.Caee, &m.Cat, &m.Cab,
                      &m.Csource},
                     0.0001);
  const long long i = m.ctl.iPres, j = m.ctl.jPres, k = m.ctl.MaxK + 1LL;
  const auto& Z = m.Zgrid;
  if (i >= 0 && j >= 0 && static_cast<size_t>(i) < Z.extent(0) && static_cast<size_t>(j) < Z.extent(1) &&
      static_cast<size_t>(k) < Z.extent(2))
    m.Zgrid(i, j, k) = m.flow.ZRef;
}

}  // namespace nivra
