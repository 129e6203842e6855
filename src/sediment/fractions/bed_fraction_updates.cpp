// The bed layers after the concentrations of a time step: the exchange at
// the bed of every water column turned into a bed-level change (Bedmove)
// and into new thicknesses and grain-size fractions of the layers.
//
// Per size s the change dz(s) (m of bulk bed) comes from the imbalance of
// the bottom cell's equation (what flows in minus what flows out, the rest
// went into the bed: sediment mode 1 and nested grids) or from deposition
// minus erosion at the bed face (mode 2); mode 3 takes the changes the
// concentration iterations made and lays them on the full layer stack.
// A bulk change dz of area A carries F26 x 1000 x A x dz of solid volume
// times water density (x SedDensity = kg).
//
// The two-layer model of modes 1 and 2: layer 1 is the active layer at the
// top (thickness tA, fractions fA), layer 0 the inactive layer under it
// (tI, fI). Erosion draws on the inactive layer, deposition feeds it.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#ifdef _OPENMP
#include <omp.h>
#endif

#include "model/c_locale.h"
#include "model/invariant.h"
#include "model/model.h"
#include "model/openmp_team.h"
#include "model/physics.h"
#include "model/region_failure.h"
#include "sediment/bed/bed.h"
#include "sediment/bed/bed_exchange.h"
#include "sediment/fractions/fractions.h"
#include "sediment/transport/transport.h"

namespace nivra {

namespace {

constexpr double ChangeBand = 1e-9;       // a net change within +-this leaves the layers alone
constexpr double EmptyLayer = 1e-15;      // an inactive layer thinner than this is none
constexpr double FractionFloor = 1e-15;   // fractions below this become 0
constexpr double SumCheckMove = 1e-8;     // a fraction sum is checked on columns that moved more
constexpr double AreaGuard = 1e-20;
constexpr int NegativeLayerExit = -44;

using SizeValues = std::array<double, MaxBedLayerSizes + 1>;

// The two layers of a column.
struct TwoLayers {
  Model& m;
  int b;
  double& tA() const { return m.BSedDistrib(1, 0, b); }
  double& tI() const { return m.BSedDistrib(0, 0, b); }
  double& fA(int s) const { return m.BSedDistrib(1, s, b); }
  double& fI(int s) const { return m.BSedDistrib(0, s, b); }
};

// The run tallies have a slot for every size (a run sizes them at its start).
void sizeTallies(Model& m) {
  const size_t n = static_cast<size_t>(m.ctl.NoSizes) + 1;
  SedimentState& sed = m.sed;
  if (sed.BedchangeSum.size() < n) sed.BedchangeSum.resize(n, 0.0);
  if (sed.BedDefectSum.size() < n) sed.BedDefectSum.resize(n, 0.0);
}

template <class Fn>
void forBedCells(const Model& m, Fn&& fn) {
  for (int b = std::max(m.grid.FirstBedCell, 1); b <= m.grid.LastBedCell; ++b) fn(b, m.Bcellt[b]);
}

// Imbalance of the bottom cell c's equation of size s: the inflow from its
// neighbours and the bed-cell source less its outflow. With nested grids
// the listed neighbours of every side add theirs.
double imbalance(const Model& m, int b, int c, int s, bool nested) {
  const double* C = m.Cconc.row(s);
  using V = MeshView;
  const auto at = [&](int d) { return C[m.mesh.nbr[d][c]]; };
  const double top = m.ctl.NoSizes == 1 ? m.Cat[c] : m.Cat_size(s, c);
  double R = m.Can[c] * at(V::North) + m.Cas[c] * at(V::South) + m.Caw[c] * at(V::West) + m.Cae[c] * at(V::East) +
             top * at(V::Top) + m.Bsizework1(s, b) - m.Bsizework2(s, b) * C[c];
  if (nested) addNestedNeighbours(m, C, c, R);
  return R;
}

enum class Source { Imbalance, NestedImbalance, BedFace };

// Bulk bed change of size s in the step (m).
double sizeChange(const Model& m, int b, int c, int s, Source from) {
  const ControlVars& ctl = m.ctl;
  const double scale = ctl.TimeStep * LitresToCubicMetres / ctl.F26Value;
  switch (from) {
    case Source::Imbalance: return scale * imbalance(m, b, c, s, false) / (m.Barea[b] + AreaGuard);
    case Source::NestedImbalance: return scale * imbalance(m, b, c, s, ctl.NestedGrids > 0) / m.Barea[b];
    case Source::BedFace: {
      const double K = settlingCoefficient(ctl.SedFallVelocity[s], m.Fareaz[m.Csurfb[c]]);
      const double net = depositionFlux(K, m.Cconc(s, c)) - m.Bsizework1(s, b);
      return scale * net / (ctl.NoSizes == 1 ? m.Barea[b] : m.Barea[b] + AreaGuard);
    }
  }
  return 0.0;
}

// dz of every size, Bedmove their sum, the tally of the solids.
void bedChanges(Model& m, int b, int c, Source from, SizeValues& dz) {
  m.Bedmove[b] = 0.0;
  for (int s = 1; s <= m.ctl.NoSizes; ++s) {
    dz[s] = sizeChange(m, b, c, s, from);
    m.Bedmove[b] += dz[s];
    m.sed.BedchangeSum[s] += m.ctl.F26Value * WaterDensity * m.Barea[b] * dz[s];
  }
}

// ---- diagnostics of the two-layer updates ----

std::string bedmoveLine(const TwoLayers& L, double d) {
  return cformat("Bedmove = %lf, bedmove = %lf, InactiveThickness = %lf\n", L.m.Bedmove[L.b], d, L.tI());
}

void logErosionBelowFixedBed(const TwoLayers& L, double depth, double d) {
  Model& m = L.m;
  logGroup(m, cformat("Warning, erosion %lf below fixed bed at i,j=%d %d\n", depth, m.Bkooi[L.b], m.Bkooj[L.b]) +
                  bedmoveLine(L, d));
}

void logSumGWarning(const TwoLayers& L, double sum, double d) {
  Model& m = L.m;
  logGroup(m, cformat("Warning, SumG = %lf at i,j=%d %d\n", sum, m.Bkooi[L.b], m.Bkooj[L.b]) + bedmoveLine(L, d));
}

void logTscError(const TwoLayers& L, int c, int s, double d, double thick2, double sum, const SizeValues& P) {
  Model& m = L.m;
  const int b = L.b;
  std::string g = cformat("TSC error, fractions: Iter=%d, b=%d, c=%d, l=%d, i=%d, j=%d\n", m.flow.Iter, b, c, s,
                          m.Bkooi[b], m.Bkooj[b]);
  appendf(g, "BSedDistrib[l=%d,b=%d] = %lf %lf %lf %lf\n", s, b, L.fA(s), L.tA(), L.fI(s), L.tI());
  appendf(g, "bedmove = %lg, thick2=%lg, SumG=%lg, midA[%d]=%lg\n", d, thick2, sum, s, P[s]);
  logGroup(m, g);
}

// ---- two-layer update, one size ----

void oneSizeLayers(const TwoLayers& L, double dz, double u) {
  double &tA = L.tA(), &tI = L.tI();
  if (dz < -ChangeBand) {
    if (tI > -dz) tI += dz;
    else if (tI < EmptyLayer) tI = 0.0, tA = std::max(tA + dz, 0.0);
    else tA = tA + dz + tI, tI = 0.0;
  } else if (dz > ChangeBand) {
    if (tI > EmptyLayer) tI += dz;
    else if (tA + dz < u) tA += dz;
    else tI = dz - u + tA, tA = u;
  }
}

// ---- two-layer update, several sizes ----

double fractionSum(const TwoLayers& L, bool active) {
  double sum = 0.0;
  for (int s = 1; s <= L.m.ctl.NoSizes; ++s) sum += active ? L.fA(s) : L.fI(s);
  return sum;
}

// Erosion d < 0 from the active layer; the amounts P sum to tA + d.
// Returns the fraction sum of the rebuilt layer (1 when normalised).
double erodeTwoLayers(const TwoLayers& L, SizeValues& P, double d, int variant, double& thick2) {
  const int sizes = L.m.ctl.NoSizes;
  double &tA = L.tA(), &tI = L.tI();
  if (tI > -d) {  // E1: the inactive layer fills the active one back up
    thick2 = -d;
    for (int s = 1; s <= sizes; ++s) L.fA(s) = (-d * L.fI(s) + P[s]) / (tA + ThicknessGuard);
    tI += d;
    return fractionSum(L, true);
  }
  double sum = 0.0;
  if (tI < EmptyLayer) {  // E2: nothing under the active layer
    tI = 0.0;
    tA = std::max(tA + d, 0.0);
    for (int s = 1; s <= sizes; ++s) sum += P[s];
    if (variant == 1 && sum < 1e-50) P[1] += 1e-50, sum += 1e-50;
    const double div = variant == 1 ? sum : sum + AreaGuard;
    for (int s = 1; s <= sizes; ++s) L.fA(s) = P[s] / div;
    return 1.0;
  }
  // E3: the active layer takes up the whole inactive layer
  tA = tA + d + tI;
  for (int s = 1; s <= sizes; ++s) sum += tI * L.fI(s) + P[s];
  for (int s = 1; s <= sizes; ++s) L.fA(s) = (tI * L.fI(s) + P[s]) / (sum + AreaGuard);
  tI = 0.0;
  return 1.0;
}

// Deposition d > 0 on the active layer of unit thickness u.
double depositTwoLayers(const TwoLayers& L, const SizeValues& P, const SizeValues& dz, double SP, double d, double u,
                        int variant) {
  const int sizes = L.m.ctl.NoSizes;
  double &tA = L.tA(), &tI = L.tI();
  if (tI > EmptyLayer) {
    // The active layer is u thick but after a slide laid its deposit
    // under it (empty, then): it can send down no more than it holds.
    const double active = std::min(tA, u);
    bool oldMaterialDown = false;
    if (variant == 1) {
      double lowest = 0.0;
      for (int s = 1; s <= sizes; ++s) lowest = std::min(lowest, dz[s] / (L.fA(s) + AreaGuard));
      oldMaterialDown = d - lowest <= active;
    }
    if (oldMaterialDown) {  // D1a: d of the old active material goes down
      for (int s = 1; s <= sizes; ++s) {
        L.fI(s) = (L.fA(s) * d + L.fI(s) * tI) / (tI + d);
        L.fA(s) = ((active - d) * L.fA(s) + dz[s]) / (tA + EmptyLayer);
      }
      tI += d;
      return fractionSum(L, true);
    }
    // D1b: d of the new mixture goes down
    for (int s = 1; s <= sizes; ++s) {
      L.fA(s) = P[s] / SP;
      L.fI(s) = (L.fA(s) * d + L.fI(s) * tI) / (tI + d);
    }
    tI += d;
    return fractionSum(L, false);
  }
  for (int s = 1; s <= sizes; ++s) L.fA(s) = P[s] / SP;
  if (tA + d < u) {
    tA += d;  // D2a
  } else {    // D2b: the surplus makes the inactive layer
    for (int s = 1; s <= sizes; ++s) L.fI(s) = L.fA(s);
    tI = d - u + tA;
    tA = u;
  }
  return 1.0;
}

void checkTwoLayers(const TwoLayers& L, int c, const SizeValues& P, double d, double sum, double thick2) {
  Model& m = L.m;
  for (int s = 1; s <= m.ctl.NoSizes; ++s) {
    if (std::fabs(L.fA(s)) < FractionFloor) L.fA(s) = 0.0;
    if (std::fabs(L.fI(s)) < FractionFloor) L.fI(s) = 0.0;
  }
  if (L.tA() + d < 0.0) logErosionBelowFixedBed(L, L.tA() + d, d);
  if ((sum < 0.99 || sum > 1.01) && std::fabs(m.Bedmove[L.b]) > SumCheckMove) logSumGWarning(L, sum, d);
  for (int s = 1; s <= m.ctl.NoSizes; ++s)
    if (L.fA(s) > 1.0 || L.fA(s) < 0.0) logTscError(L, c, s, d, thick2, sum, P);
}

void severalSizeLayers(const TwoLayers& L, int c, SizeValues& dz, double u, int variant, double& thick2) {
  Model& m = L.m;
  const int sizes = m.ctl.NoSizes;
  SizeValues P{};
  double SP = 0.0;
  for (int s = 1; s <= sizes; ++s) SP += P[s] = std::max(dz[s] + L.tA() * L.fA(s), 0.0);
  const double d = SP - L.tA();
  m.sed.NonmovableDefect += m.ctl.SedDensity * WaterDensity * m.Barea[L.b] * (m.Bedmove[L.b] - d) * m.ctl.F26Value;
  double sum = 1.0;
  if (d < -ChangeBand) sum = erodeTwoLayers(L, P, d, variant, thick2);
  else if (d > ChangeBand) sum = depositTwoLayers(L, P, dz, SP, d, u, variant);
  checkTwoLayers(L, c, P, d, sum, thick2);
}

// The per-size work values of a column live on the stack.
bool sizesInReach(Model& m, const char* function) {
  return require(m, m.ctl.NoSizes <= MaxBedLayerSizes, "Error in function %s: %d sediment sizes, at most %d\n", function,
                 m.ctl.NoSizes, MaxBedLayerSizes);
}

int twoLayerUpdate(Model& m, double u, Source from, int variant) {
  if (!sizesInReach(m, variant == 1 ? "morphology1_fractions" : "morphology2_fractions")) return 0;
  sizeTallies(m);
  SizeValues dz{};
  double thick2 = 0.0;
  forBedCells(m, [&](int b, int c) {
    if (c <= 0) {
      m.Bedmove[b] = 0.0;
      return;
    }
    bedChanges(m, b, c, from, dz);
    const TwoLayers L{m, b};
    if (m.ctl.NoSizes == 1) oneSizeLayers(L, m.Bedmove[b], u);
    else severalSizeLayers(L, c, dz, u, variant, thick2);
  });
  return 0;
}

// ---- TSC1: nested grids ----

// F 134 = 2: the two layers take the net change d of the active layer.
double tscTwoLayers(const TwoLayers& L, const SizeValues& P, double SP, double d, double u, double& thick2) {
  const int sizes = L.m.ctl.NoSizes;
  double &tA = L.tA(), &tI = L.tI();
  double sumG = 0.0;
  if (d > ChangeBand) {
    double surplus = d;
    if (tA < u) {
      const double grown = std::min(u, tA + d);
      surplus = d - (grown - tA);
      tA = grown;
    }
    for (int s = 1; s <= sizes; ++s) L.fA(s) = P[s] / (SP + ThicknessGuard);
    if (surplus > ChangeBand) {
      double sum = 0.0;
      for (int s = 1; s <= sizes; ++s) sum += L.fI(s) = (L.fI(s) * tI + L.fA(s) * surplus) / (tI + surplus);
      for (int s = 1; s <= sizes; ++s) L.fI(s) /= sum;
      tI += surplus;
    }
  } else if (d < -ChangeBand) {
    thick2 = std::min(tI, -d);
    tA += std::min(tI + d, 0.0);
    tI = std::max(tI + d, 0.0);
    for (int s = 1; s <= sizes; ++s) sumG += L.fA(s) = std::min(1.0, (L.fI(s) * thick2 + P[s]) / (tA + ThicknessGuard));
  }
  return sumG;
}

// Other layer counts: the per-size changes laid on the stack as the full
// layer model does, so the stack keeps its mass and its layer count.
void tscStack(Model& m, int b, const SizeValues& dz) {
  if (!require(m, !m.Bslide.null() && !m.Bsolidfraction.null(),
               "Error in TSC1: %d bed layers need the layer stack of F 37 = 3\n", m.ctl.NoLayers))
    return;
  for (int s = 1; s <= m.ctl.NoSizes; ++s) m.Bslide(s, b) = dz[s], m.Bsizework4(s, b) = 0.0;
  ChangeLayers(m, b, m.Bedmove[b]);
}

void tscChecks(Model& m, int b, int c, int top, const SizeValues& P, double d, double thick2, double sumG) {
  const double tA = m.BSedDistrib(top, 0, b);
  if (tA < 0.0)
    endComputation(m, Failure{NegativeLayerExit,
                              cformat("Error, negative bed layer at i,j=%d %d\n", m.Bkooi[b], m.Bkooj[b])});
  std::string g;
  for (int s = 1; s <= m.ctl.NoSizes; ++s) {
    const double fA = m.BSedDistrib(top, s, b);
    if (!(fA > 1.0 || fA < 0.0)) continue;
    appendf(g, "Error in TSC1: Iter=%d, b=%d, c=%d, l=%d, i=%d, j=%d\n", m.flow.Iter, b, c, s, m.Bkooi[b], m.Bkooj[b]);
    appendf(g, "BSedDistrib[%d,%d] = %lf %lf %lf %lf\n", s, b, fA, tA, m.BSedDistrib(0, s, b), m.BSedDistrib(0, 0, b));
    appendf(g, "dummy = %lg, thick2=%lg, SumG=%lg, midA[%d]=%lg\n", d, thick2, sumG, s, P[s]);
  }
  if (!g.empty()) logGroup(m, g);
}

void tscColumn(Model& m, int b, int c, double u, SizeValues& dz, double& thick2) {
  bedChanges(m, b, c, Source::NestedImbalance, dz);
  const int sizes = m.ctl.NoSizes;
  if (sizes == 1) return;
  const bool two = m.ctl.NoLayers == 2;
  const int top = two ? 1 : m.Bnolayers[b];
  SizeValues P{};
  double SP = 0.0;
  const double t = m.BSedDistrib(top, 0, b);
  for (int s = 1; s <= sizes; ++s) SP += P[s] = std::max(dz[s] + t * m.BSedDistrib(top, s, b), 0.0);
  const double d = SP - t;
  double sumG = 0.0;
  if (two) sumG = tscTwoLayers(TwoLayers{m, b}, P, SP, d, u, thick2);
  else tscStack(m, b, dz);
  tscChecks(m, b, c, two ? 1 : m.Bnolayers[b], P, d, thick2, sumG);
}

// ---- the full layer stack (sediment mode 3) ----

double stackThickness(const Model& m, int b, int top) {
  double t = 0.0;
  for (int l = top; l >= 0; --l) t += m.BSedDistrib(l, 0, b);
  return t;
}

// Solid fraction of every layer from the spread of its grain sizes (F 264 =
// -1); each layer keeps its solids.
void packingFromSpread(Model& m, int b, int top) {
  for (int l = top; l >= 0; --l) {
    const double packing = packingOfGrading(m, l, b);
    m.BSedDistrib(l, 0, b) *= m.Bsolidfraction(l, b) / packing;
    m.Bsolidfraction(l, b) = packing;
  }
}

void settleStack(Model& m, int b, double u) {
  const int mode = m.ctl.F264Option;
  const int T = m.Bnolayers[b];
  if (mode == -2) {
    for (int l = 0; l <= T; ++l) m.Bsolidfraction(l, b) = m.ctl.F26Value;
  } else if (mode == -1) {
    packingFromSpread(m, b, T);
  } else if (mode > 0 && T >= 1 && stackThickness(m, b, T) > u) {
    const double e = m.BSedDistrib(T, 0, b) - u;
    if (e > 0.0) moveLayerThickness(m, e, T, T - 1, b);
    if (e < 0.0) moveLayerThickness(m, -e, T - 1, T, b);
  }
}

void debugCheckStack(Model& m, int b) {
  std::string g;
  for (int l = m.Bnolayers[b]; l >= 0; --l) {
    double sum = 0.0;
    for (int s = 1; s <= m.ctl.NoSizes; ++s) sum += m.BSedDistrib(l, s, b);
    const double t = m.BSedDistrib(l, 0, b);
    if (!(((sum > 1.01 || sum < 0.99) && t > 1e-5) || t < -1e-10)) continue;
    appendf(g, "Error after function morphology3_fractions sum of grain sizes active layer = %lf for bedcell %d\n", sum,
            b);
    for (int s = 1; s <= m.ctl.NoSizes; ++s) appendf(g, "size=%d, fraction=%lg\n", s, m.BSedDistrib(l, s, b));
    appendf(g, "Thickness of layer %d: %lg meters\n", l, t);
  }
  if (!g.empty()) logGroup(m, g);
}

// One column of the full-stack update; the tallies go to the given sums.
void stackColumn(Model& m, int b, double u, double* bedchange, double* defect) {
  const int sizes = m.ctl.NoSizes;
  for (int s = 1; s <= sizes; ++s) m.Bsizework4(s, b) = 0.0;
  if (m.Bcellt[b] > 0) {
    const int N = m.Bnolayers[b];
    const double packing = exchangePacking(m, b);
    for (int s = 1; s <= sizes; ++s) bedchange[s] += m.Bslide(s, b) * WaterDensity * m.Barea[b] * packing;
    const double dz = m.Bedmove[b];
    m.Bedmove[b] = -stackThickness(m, b, N);
    ChangeLayers(m, b, dz);
    settleStack(m, b, u);
    if (m.ctl.RunLetter == 'D') debugCheckStack(m, b);
    m.Bedmove[b] += stackThickness(m, b, m.Bnolayers[b]);
  }
  for (int s = 1; s <= sizes; ++s) defect[s] += m.Barea[b] * WaterDensity * m.ctl.SedDensity * m.Bsizework4(s, b);
}

}  // namespace

int morphology1_fractions(Model& m, double u) { return twoLayerUpdate(m, u, Source::Imbalance, 1); }

int morphology2_fractions(Model& m, double u) { return twoLayerUpdate(m, u, Source::BedFace, 2); }

int TSC1(Model& m, double u) {
  if (!sizesInReach(m, "TSC1")) return 0;
  sizeTallies(m);
  SizeValues dz{};
  double thick2 = 0.0;
  forBedCells(m, [&](int b, int c) {
    if (c <= 0) m.Bedmove[b] = 0.0;
    else tscColumn(m, b, c, u, dz, thick2);
  });
  return 0;
}

void morphology3_cell(Model& m, int b, double u) {
  sizeTallies(m);
  stackColumn(m, b, u, m.sed.BedchangeSum.data(), m.sed.BedDefectSum.data());
}

int morphology3_fractions(Model& m, double u) {
  sizeTallies(m);
  const int first = std::max(m.grid.FirstBedCell, 1), last = m.grid.LastBedCell;
  if (!threadsRequested(m)) {
    for (int b = first; b <= last; ++b) morphology3_cell(m, b, u);
    return 0;
  }
  // Each thread sums its own tallies; they are added in thread order after
  // the loop, so no addition is lost and the sum does not depend on timing.
  const int width = m.ctl.NoSizes + 1;
  int team = 1;
#ifdef _OPENMP
  team = omp_get_max_threads();
#endif
  std::vector<double> partial(static_cast<size_t>(2 * team * width), 0.0);
#pragma omp parallel
  {
    int t = 0;
#ifdef _OPENMP
    t = omp_get_thread_num();
#endif
    double* bedchange = partial.data() + static_cast<size_t>(2 * t * width);
    double* defect = bedchange + width;
#pragma omp for schedule(static)
    for (int b = first; b <= last; ++b) stackColumn(m, b, u, bedchange, defect);
  }
  raiseRegionFailure(m);
  for (int t = 0; t < team; ++t)
    for (int s = 1; s < width; ++s) {
      m.sed.BedchangeSum[s] += partial[static_cast<size_t>(2 * t * width + s)];
      m.sed.BedDefectSum[s] += partial[static_cast<size_t>((2 * t + 1) * width + s)];
    }
  return 0;
}

}  // namespace nivra
