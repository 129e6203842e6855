// The shared terms of the component sources and the kinetics: vertical
// transfer, time-series values, the light down a water column, the
// temperature factor and the growth of a cell over one inner iteration.
#include "waterquality/quality_terms.h"

#include <algorithm>
#include <cmath>

#include "discretisation/equation/equation.h"
#include "model/mesh_view.h"

namespace nivra::quality {

void verticalTransfer(Model& m, int i, double F) {
  if (F > 0.0) {
    const int above = m.Ccellt[i];
    if (above == 0) return;
    m.Csource[i] -= F;
    m.Csource[above] += F;
  } else if (F < 0.0) {
    m.Csource[i] += F;
    const int below = m.Ccellb[i];
    if (below != 0) m.Csource[below] -= F;
  }
}

double seriesValue(const Model& m, const Array<double>& series, TimeiQuantity q, bool& absent) {
  absent = !seriesPlace(m, q, static_cast<long long>(series.size())).given();
  return timeSeriesValue(m, q, series, 0.0);
}

double surfaceIrradiance(Model& m) {
  bool absent = false;
  const double I0 = seriesValue(m, m.TimeiWqInput, TimeiQuantity::WqInput, absent);
  if (absent && m.timei.IrradianceAbsentTold == 0) {
    m.timei.IrradianceAbsentTold = 1;
    m.log.write("Water quality: no time series gives the irradiance; it is taken as 0\n");
  }
  return I0;
}

double lightAttenuation(const Model& m, int i, double eps) {
  double z = m.Ckdist[i];
  for (int above : cellsUp(m.mesh, i))
    if (above != i) z += 2.0 * m.Ckdist[above];
  return std::min(std::exp(-eps * z), 1.0);
}

double temperatureFactor(const Model& m, int i, double theta) {
  if (m.ctl.TemperatureComponent != 1) return 1.0;
  return std::pow(theta, m.Cquality(0, static_cast<size_t>(i)) - 20.0);
}

namespace {

// The part of a time step one inner iteration stands for.
double iterationStep(const Model& m) { return m.ctl.TimeStep / std::max(m.ctl.InnerIterations, 1); }

}  // namespace

double growthSource(const Model& m, int i, double mu, double C) {
  if (mu == 0.0) return 0.0;
  return std::expm1(mu * RatePerDay * iterationStep(m)) * C * WaterDensity * m.Cvol[i] / m.ctl.TimeStep;
}

double secondOrderSource(const Model& m, int i, double p1, double theta, double Ca, double C) {
  const double r = p1 * Ca * C * RatePerDay * iterationStep(m) * temperatureFactor(m, i, theta);
  return std::expm1(r) * WaterDensity * m.Cvol[i] / m.ctl.TimeStep;
}

}  // namespace nivra::quality
