// Pieces of the bed concentration shared by the van Rijn family and the
// transport formulas by letter: the Shields curves, the normal
// distribution, the grain sizes of the top layer, the dune height and the
// bed roughness, and two walks over a column and its neighbours.
#include <algorithm>
#include <cmath>

#include "model/mesh_view.h"
#include "model/model.h"
#include "sediment/transport/bed_concentration.h"

namespace nivra {

double shieldsCurve(int curve, double R) {
  if (curve >= 1 && curve <= 3) {
    const double r = std::clamp(R, 0.01, 100000.0);
    const double e = 1.0 - 0.699 * std::exp(-0.015 * r);
    if (curve == 1) return 0.03 * e + 0.075 / (r + 0.5);
    if (curve == 2) return 0.075 * e + 0.028 / (r + 1.2);
    return 0.0475 * e + 0.188 / (r + 1.0);
  }
  if (R > 500.0) return 0.0624927;
  if (R < 0.2) return 0.6;
  const double l = std::log10(R);
  const double E = ((0.54283631 - 0.084544063 * l) * l - 0.92539586) * l - 0.99863612;
  return std::pow(10.0, E);
}

double normalDistribution(double x) {
  constexpr double p = 0.2316419;
  constexpr double b1 = 0.319381530, b2 = -0.356563782, b3 = 1.781477937, b4 = -1.821255978, b5 = 1.330274429;
  constexpr double invSqrt2Pi = 0.3989422804014327;
  const double t = 1.0 / (1.0 + p * x);
  const double poly = t * (b1 + t * (b2 + t * (b3 + t * (b4 + t * b5))));
  return 1.0 - invSqrt2Pi * std::exp(-0.5 * x * x) * poly;
}

namespace {

// Walks the sizes from the finest up, half a fraction at a time, to the
// first size whose midpoint passes `level`; `found` tells whether the
// running sum reached it. Returns the size.
int sizeAtLevel(const double* f, int sizes, double level, double& sum, bool& found) {
  sum = 0.0;
  found = false;
  for (int s = sizes; s >= 1; --s) {
    sum += 0.5 * f[s];
    if (sum > level || s == 1) {
      found = sum >= level;
      return s;
    }
    sum += 0.5 * f[s];
  }
  return 1;
}

// Diameter between size s and the next finer one at the running sum.
double interpolated(const double* f, const double* d, int s, int sizes, double sum, double level) {
  const double fNext = s + 1 <= sizes ? f[s + 1] : 0.0;
  const double r = 2.0 * (sum - level) / (fNext + f[s]);
  return r * d[s + 1] + (1.0 - r) * d[s];
}

}  // namespace

TopLayerSizes topLayerSizes(const double* f, const double* d, int sizes) {
  if (sizes <= 1) return {d[1], d[1], d[1]};
  TopLayerSizes t;
  for (int s = 1; s <= sizes; ++s) t.dm += d[s] * f[s];
  double sum = 0.0;
  bool found = false;
  int s = sizeAtLevel(f, sizes, 0.9, sum, found);
  if (!found) t.d90 = d[1];
  else if (s == sizes) t.d90 = d[s];
  else t.d90 = interpolated(f, d, s, sizes, sum, 0.9);
  s = sizeAtLevel(f, sizes, 0.5, sum, found);
  t.d50 = interpolated(f, d, s, sizes, sum, 0.5);
  return t;
}

double bedFormHeight(double Tm, double h, double dm, double layers) {
  double height = 0.0;
  if (Tm <= 25.0) height = 0.11 * h * std::pow(dm / h, 0.3) * (1.0 - std::exp(-0.5 * Tm)) * (25.0 - Tm);
  return std::min({height, 0.5 * layers, 3.0 * h});
}

double bedRoughness(const Model& m, double d90, double formHeight, double h, double layers, bool rijnThinBed) {
  const ControlVars& c = m.ctl;
  if (c.BedroughMode < 2 || c.BedroughMode > 6) return -1.0;
  if (layers <= d90) {  // the bed is thinner than its coarse grains
    switch (c.F103Option) {
      case 1: return c.Roughness;
      case 0:
      case 2:
        if (rijnThinBed) return std::max(std::min(c.Roughness, d90), c.F398Value * layers);
        return std::max(c.Roughness, c.F398Value * layers);
      case 3: return std::max(c.Roughness, c.F398Value * layers);
      default: return -1.0;
    }
  }
  if (c.F103Option < 0 || c.F103Option > 3) return -1.0;
  const double ks0 = c.F398Value * d90;
  if (c.BedroughMode == 2) return ks0;
  return ks0 + 1.1 * formHeight * (1.0 - std::exp(-25.0 * formHeight / (7.3 * h)));
}

int wallCount(const Model& m, int block, int b) {
  const Block& blk = m.grid.blocks[block];
  const int i = m.Bkooi[b], j = m.Bkooj[b];
  const int di[4] = {1, -1, 0, 0}, dj[4] = {0, 0, 1, -1};
  int w = 0;
  for (int k = 0; k < 4; ++k) {
    const int ii = i + di[k], jj = j + dj[k];
    if (ii < blk.istart || ii > blk.iend || jj < blk.jstart || jj > blk.jend) continue;
    if (ii < 0 || jj < 0 || static_cast<size_t>(ii) >= m.Zgrid.extent(0) ||
        static_cast<size_t>(jj) >= m.Zgrid.extent(1))
      continue;
    if (m.Zgrid(ii, jj, 0) == 0.0) ++w;
  }
  return w;
}

double columnHalfDepth(const Model& m, int c) {
  double half = 0.0;
  for (int k : cellsUp(m.mesh, c)) half += m.Ckdist[k];
  return half;
}

}  // namespace nivra
