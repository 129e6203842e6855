// The sediment within reach of the water: the solids of the top of a
// column's layer stack down to a given depth, and the bed-level change that
// deposition and erosion at a bed cell give in one time step.
#include <cmath>

#include "model/model.h"
#include "model/physics.h"
#include "sediment/bed/bed.h"
#include "sediment/bed/bed_exchange.h"

namespace nivra {

namespace {

// Bed-level changes below this are noise of the flux difference.
constexpr double NegligibleBedChange = 1e-20;

// Walks the layers from the top down to the depth D = -z, adding for each
// size weight(l) x (covered thickness of l) x f_l,s to sum[s].
template <class Weight>
void sumTopLayers(const Model& m, int b, double* sum, double z, Weight weight) {
  const int sizes = m.ctl.NoSizes;
  for (int s = 1; s <= sizes; ++s) sum[s] = 0.0;
  if (z > 0.0) return;
  const double depth = -z;
  double covered = 0.0;
  for (int l = m.Bnolayers[b]; l >= 0; --l) {
    const double t = m.BSedDistrib(l, 0, b);
    const double w = weight(l);
    covered += t;
    for (int s = 1; s <= sizes; ++s) sum[s] += w * t * m.BSedDistrib(l, s, b);
    if (covered > depth) {
      for (int s = 1; s <= sizes; ++s) sum[s] -= w * (covered - depth) * m.BSedDistrib(l, s, b);
      return;
    }
  }
}

}  // namespace

void sumTopBedMass(Model& m, int b, double* mass, double z) {
  sumTopLayers(m, b, mass, z, [&m, b](int l) { return m.Bsolidfraction(l, b); });
  for (int s = 1; s <= m.ctl.NoSizes; ++s) mass[s] = m.Barea[b] * WaterDensity * mass[s];
}

void sumTopBedVolume(Model& m, int b, double* volume, double z) {
  sumTopLayers(m, b, volume, z, [](int) { return 1.0; });
}

double exchangePacking(const Model& m, int b) {
  const double phi = m.Bsolidfraction(m.Bnolayers[b], b);
  return phi == 0.0 ? m.ctl.F26Value : phi;
}

void computeBedCellMove(Model& m, int b) {
  const int c = m.Bcellt[b];
  if (c <= 0) return;  // a dry column has no bed cell to exchange with the water
  m.Bedmove[b] = 0.0;
  const double phi = exchangePacking(m, b);
  const double areaZ = m.Fareaz[m.Csurfb[c]];
  const double area = m.Barea[b];
  for (int s = 1; s <= m.ctl.NoSizes; ++s) {
    const double K = settlingCoefficient(m.ctl.SedFallVelocity[s], areaZ);
    double dz = solidVolumeRate(depositionFlux(K, m.Cconc(s, c)) - m.Bsizework3(s, b)) * m.ctl.TimeStep / (area * phi);
    if (std::fabs(dz) < NegligibleBedChange) dz = 0.0;
    m.Bslide(s, b) = dz;
    m.Bedmove[b] += dz;
    m.sed.IterBedChangeMass += m.ctl.SedDensity * WaterDensity * area * phi * dz;
  }
}

}  // namespace nivra
