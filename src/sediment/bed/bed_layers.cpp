// The stack of sediment layers under every water column. Erosion takes
// material from the top and mixes the layers it reaches into one active
// layer, deposition lays a new layer on top, and the number of layers stays
// within NoLayers by merging the two most similar neighbours before a
// deposit on a full column and by splitting thick layers when there is room.
//
// Solid volume per unit bed area of layer l: t(l) sf(l); of size s in it:
// t(l) sf(l) f(l,s). Every operation reads and writes column b only and
// keeps its per-size work values on the stack, so the threads of the
// fraction update may run them side by side.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "model/c_locale.h"
#include "model/invariant.h"
#include "model/model.h"
#include "model/region_failure.h"
#include "sediment/bed/bed.h"

namespace nivra {

namespace {

// Guard of a solid volume that may be 0 (a thickness: ThicknessGuard).
constexpr double SolidVolumeGuard = 1e-20;
// An erosion remainder above this counts as supplied.
constexpr double SuppliedRemainder = -1e-15;
// Search bound of the most similar pair of layers.
constexpr double NoPairYet = 10000000.0;
// Packing of a well-sorted bed and its growth with the spread of the
// grading (variance of log2 of the diameter), within the bounds of real beds.
constexpr double SortedPacking = 0.64, PackingPerVariance = 0.06;
constexpr double LoosestPacking = 0.05, DensestPacking = 0.99;

// The layer tables of one column, addressed as t(l), f(l,s), sf(l).
struct Column {
  Model& m;
  int b;
  double& t(int l) const { return m.BSedDistrib(l, 0, b); }
  double& f(int l, int s) const { return m.BSedDistrib(l, s, b); }
  double& sf(int l) const { return m.Bsolidfraction(l, b); }
  int& top() const { return m.Bnolayers[b]; }
};

// Whether the stack of column b can be worked on: the arrays are there, the
// column and the layer and size counts lie inside them. Only a fault of
// this program breaks it.
bool stackInReach(const Model& m, int b) {
  const bool ok = !m.BSedDistrib.null() && !m.Bsolidfraction.null() && !m.Bnolayers.null() && b > 0 &&
                  static_cast<size_t>(b) < m.Bnolayers.size() && static_cast<size_t>(b) < m.BSedDistrib.extent(2) &&
                  m.ctl.NoLayers + 1 <= static_cast<long long>(m.BSedDistrib.extent(0)) &&
                  m.ctl.NoSizes + 1 <= static_cast<long long>(m.BSedDistrib.extent(1)) &&
                  m.Bnolayers[b] >= 0 && m.Bnolayers[b] <= m.ctl.NoLayers;
  NV_ASSERT(ok, "bed-layer stack of a column outside the arrays");
  return ok;
}

// How deep the step takes a size's removal: through the layers the water
// reached, which the concentrations let erode each size from the top of the
// stack down to the mixing depth below the bed the step leaves, or with
// F 412 = 1 on down to layer 0. The first layer under the ones the step
// works on is always in reach.
struct Reach {
  double depth;  // below the bed as the step found it (m): the mixing depth less the step's bed change
  bool deep;     // F 412 = 1
};

// Removes the solid volume e (< 0) of size s from layer `first` down, the
// top of `first` lying `top` metres below the bed as the step found it;
// returns what the layers in reach cannot supply.
double erodeBelow(Model& m, int b, int first, double top, const Reach& r, int s, double e) {
  for (int l = first; l >= 0; --l) {
    top += m.BSedDistrib(l, 0, b);
    e = erodeLayer(m, b, l, s, e);
    if (e > SuppliedRemainder || (!r.deep && top >= r.depth)) break;
  }
  return e;
}

// Lays the deposit of the step on the stack as a new top layer of packing
// F 26; sizes with a removal take it from the stack from its top down.
// Bslide is bulk bed at the packing of the top layer the water found (the
// exchange's own measure), so the deposit keeps the solids the water left.
void depositLayer(Model& m, const Column& c, double topPacking, const Reach& r) {
  const int sizes = m.ctl.NoSizes;
  const double packing = m.ctl.F26Value;
  const double toDeposit = topPacking / packing;
  const int top = c.top();
  double sum = 0.0;
  for (int s = 1; s <= sizes; ++s) {
    double& ms = m.Bslide(s, c.b);
    ms *= toDeposit;
    if (ms < 0.0) ms = erodeBelow(m, c.b, top, 0.0, r, s, ms * packing) / packing;
    sum += std::max(0.0, ms);
  }
  const int T = ++c.top();
  c.t(T) = sum;
  for (int s = 1; s <= sizes; ++s) {
    double& ms = m.Bslide(s, c.b);
    if (ms < 0.0) {
      m.Bsizework4(s, c.b) = packing * ms;
      ms = 0.0;
    }
    c.f(T, s) = ms / (sum + ThicknessGuard);
  }
  c.sf(T) = packing;
}

// Erodes the bulk depth -dz: the layers it reaches and the one it ends in
// become one mixed top layer holding what the step leaves of each size.
// The bulk changes of Bslide are turned into solids with the packing of the
// top layer as the call found it; a size the mixed layers cannot give comes
// from the layers under them, as far as the reach goes.
void erodeStack(Model& m, const Column& c, double topPacking, double dz, const Reach& r) {
  const int sizes = m.ctl.NoSizes;
  std::array<double, MaxBedLayerSizes + 1> removed{};  // solid volume the step takes, per size
  std::array<double, MaxBedLayerSizes + 1> held{};     // solid volume of the mixed layers, per size
  for (int s = 1; s <= sizes; ++s) removed[s] = -m.Bslide(s, c.b) * topPacking;

  double depth = 0.0;
  int L = 0;
  for (int l = c.top(); l >= 0; --l) {
    for (int s = 1; s <= sizes; ++s) held[s] += c.t(l) * c.sf(l) * c.f(l, s);
    depth += c.t(l);
    if (depth > -dz) {
      L = l;
      break;
    }
    c.t(l) = 0.0;
  }
  c.top() = L;

  double total = 0.0;
  for (int s = 1; s <= sizes; ++s) {
    double rest = held[s] - removed[s];
    if (rest < 0.0) {
      if (L >= 1) rest = erodeBelow(m, c.b, L - 1, depth, r, s, rest);
      if (rest < 0.0) m.Bsizework4(s, c.b) = rest;
      held[s] = 0.0;
    } else {
      held[s] = rest;
      total += rest;
    }
  }
  c.t(L) = total / c.sf(L);
  for (int s = 1; s <= sizes; ++s) c.f(L, s) = held[s] / (total + ThicknessGuard);
}

// Logs layer l when its fractions do not sum to 1 (a layer of more than
// 1e-5 m) or its thickness is negative; the run goes on.
void checkLayer(Model& m, const Column& c, int l, double dz, const char* function) {
  const int sizes = m.ctl.NoSizes;
  double sum = 0.0;
  for (int s = 1; s <= sizes; ++s) sum += c.f(l, s);
  const double thickness = c.t(l);
  if (!(((sum > 1.01 || sum < 0.99) && thickness > 1e-5) || thickness < -1e-10)) return;
  std::string g = cformat("Error in function %s: sum of grain sizes active layer = %lf for bedcell %d\n", function,
                          sum, c.b);
  for (int s = 1; s <= sizes; ++s) appendf(g, "size=%d, fraction=%lg\n", s, c.f(l, s));
  appendf(g, "Thickness of active layer: %lg meters, movement = %lg meters.\n", thickness, dz);
  logGroup(m, g);
}

}  // namespace

double unitLayerThickness(const Model& m) {
  const ControlVars& c = m.ctl;
  if (c.MinLayerThickness > 0.0) return c.MinLayerThickness;
  const int sizes = std::min<int>(c.NoSizes, static_cast<int>(c.SedDiameter.size()) - 1);
  double u = 0.0;
  for (int s = 1; s <= sizes; ++s) u = std::max(u, c.SedDiameter[s]);
  return u;
}

double packingOfGrading(const Model& m, int l, int b) {
  const int sizes = m.ctl.NoSizes;
  double mean = 0.0;
  for (int s = 1; s <= sizes; ++s) mean += m.BSedDistrib(l, s, b) * std::log2(m.ctl.SedDiameter[s]);
  double variance = 0.0;
  for (int s = 1; s <= sizes; ++s) {
    const double d = std::log2(m.ctl.SedDiameter[s]) - mean;
    variance += m.BSedDistrib(l, s, b) * d * d;
  }
  return std::clamp(SortedPacking + PackingPerVariance * variance, LoosestPacking, DensestPacking);
}

void moveLayerThickness(Model& m, double d, int from, int to, int b) {
  if (!stackInReach(m, b)) return;
  const Column c{m, b};
  const double movedSolids = c.sf(from) * d;
  const double toSolids = c.sf(to) * c.t(to);
  c.sf(to) = (movedSolids + toSolids) / (c.t(to) + d);
  for (int s = 1; s <= m.ctl.NoSizes; ++s)
    c.f(to, s) = (c.f(to, s) * toSolids + c.f(from, s) * movedSolids) / ((c.t(to) + d) * c.sf(to) + SolidVolumeGuard);
  c.t(from) -= d;
  c.t(to) += d;
}

double erodeLayer(Model& m, int b, int l, int s, double e) {
  const Column c{m, b};
  const double V = c.t(l) * c.sf(l);
  const double Vs = c.f(l, s) * V;
  const double Vnew = std::max(V - std::min(Vs, -e), ThicknessGuard);
  for (int k = 1; k <= m.ctl.NoSizes; ++k)
    if (k != s) c.f(l, k) *= V / Vnew;
  c.f(l, s) = std::max(Vs + e, 0.0) / Vnew;
  c.t(l) = Vnew / c.sf(l);
  return std::min(Vs + e, 0.0);
}

void mergeLayer(Model& m, int b, int l) {
  if (!stackInReach(m, b)) return;
  const Column c{m, b};
  l = std::max(l, 1);
  const int top = c.top();
  NV_ASSERT(l <= top, "merge of a layer above the top of the column");
  if (l > top) return;
  const double t1 = c.t(l), t0 = c.t(l - 1);
  // The fractions are of the solids, so each layer weighs with its solids:
  // with two packings a mean by thickness would move sand between sizes.
  const double v1 = t1 * c.sf(l), v0 = t0 * c.sf(l - 1);
  for (int s = 1; s <= m.ctl.NoSizes; ++s) c.f(l - 1, s) = (c.f(l - 1, s) * v0 + c.f(l, s) * v1) / (v1 + SolidVolumeGuard + v0);
  // Thickness x packing of the merged layer is the solids of both; of two
  // empty layers the lower keeps its packing.
  if (t0 + t1 > 0.0) c.sf(l - 1) = (v0 + v1) / (t0 + t1);
  c.t(l - 1) = t0 + t1;
  for (int k = l; k <= top - 1; ++k) {
    for (int s = 0; s <= m.ctl.NoSizes; ++s) c.f(k, s) = c.f(k + 1, s);
    c.sf(k) = c.sf(k + 1);
  }
  for (int s = 0; s <= m.ctl.NoSizes; ++s) c.f(top, s) = 0.0;
  c.top() = top - 1;
}

int findSimilarLayers(const Model& m, int b) {
  const int n = m.Bnolayers[b];
  NV_ASSERT(n >= 1, "similar layers searched in a column of one layer");
  if (n < 1 || !stackInReach(m, b)) return 1;
  if (1.5 * unitLayerThickness(m) > m.BSedDistrib(n - 1, 0, b)) return n;
  double smallest = NoPairYet;
  int pair = 1;
  for (int k = 1; k <= n; ++k) {
    double difference = 0.0;
    for (int s = 1; s <= m.ctl.NoSizes; ++s) difference += std::fabs(m.BSedDistrib(k, s, b) - m.BSedDistrib(k - 1, s, b));
    if (difference < smallest) {
      smallest = difference;
      pair = k;
    }
  }
  return pair;
}

void addLayer(Model& m, int b) {
  if (!stackInReach(m, b)) return;
  const Column c{m, b};
  const int n = c.top();
  if (n >= m.ctl.NoLayers) return;
  const double u = unitLayerThickness(m);
  int L = n;
  while (L >= 0 && !(c.t(L) > 3.0 * u)) --L;
  if (L < 0) return;
  c.top() = n + 1;
  // Every layer from L up moves one row up with its thickness, composition
  // and packing, so the split neither makes nor loses solids.
  for (int j = n + 1; j >= L + 1; --j) {
    for (int s = 0; s <= m.ctl.NoSizes; ++s) c.f(j, s) = c.f(j - 1, s);
    c.sf(j) = c.sf(j - 1);
  }
  c.t(L + 1) = u;
  c.t(L) -= u;
}

void ChangeLayers(Model& m, int b, double dz) {
  if (!require(m, m.ctl.NoSizes <= MaxBedLayerSizes,
               "Error in function ChangeLayers: %d sediment sizes, the bed layers hold at most %d\n", m.ctl.NoSizes,
               MaxBedLayerSizes))
    return;
  if (!stackInReach(m, b)) return;
  NV_ASSERT(!m.Bslide.null() && !m.Bsizework4.null(), "bed-layer change without its per-size tables");
  if (m.Bslide.null() || m.Bsizework4.null()) return;
  const Column c{m, b};
  const int N = c.top();
  const double topPacking = exchangePacking(m, b);
  const int full = m.ctl.NoLayers - 1;

  if (dz > 0.0 && N == full) mergeLayer(m, b, findSimilarLayers(m, b));
  if (c.top() < m.ctl.NoLayers - 2) addLayer(m, b);
  const Reach reach{unitLayerThickness(m) - dz, m.ctl.F412Option == 1};
  if (dz > 0.0) depositLayer(m, c, topPacking, reach);
  if (dz < 0.0) erodeStack(m, c, topPacking, dz, reach);

  checkLayer(m, c, c.top(), dz, "ChangeLayers");
  checkLayer(m, c, std::max(c.top() - 1, 0), dz, "ErosionLayers");
}

}  // namespace nivra
