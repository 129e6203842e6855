// The surface heat balance of the water temperature and the state model of
// a component at the bed.
//
// Heat: the water takes up a share of the irradiance and the long-wave
// radiation of the air (Brunt's emissivity), and loses its own radiation,
// heat by conduction and by evaporation, both driven by the wind
// function W. The temperature of the water is always component 0.
//
// Bed: each bed column keeps three values in the bed table; the exchange
// rate D of the column follows from a fixed-point iteration on the iterate
// X, and the component at the bed loses 1000 p2 Ab D.
#include <algorithm>
#include <cmath>

#include "discretisation/equation/equation.h"
#include "waterquality/quality_terms.h"

namespace nivra::quality {

namespace {

constexpr double Kelvin = 273.0;
// The radiation constant of the balance (0.0049 T^4).
constexpr double Radiation = 0.0049;
constexpr int BedIterationsMax = 100;
constexpr double BedTolerance = 0.01;

double fourth(double T) {
  const double t = (T + Kelvin) * (T + Kelvin);
  return t * t;
}

// The saturation vapour pressure over water at Tw deg C.
double saturationPressure(double Tw) { return 4.596 * std::exp(17.27 * Tw / (237.3 + Tw)); }

bool weatherAbsent(Model& m) {
  // The air temperature comes from the series' M or N records alone.
  if (seriesPlace(m, TimeiQuantity::CompConc, static_cast<long long>(m.TimeiCompConc.size())).given()) return false;
  if (m.timei.WeatherAbsentTold == 0) {
    m.timei.WeatherAbsentTold = 1;
    m.log.write("Water quality: no time series gives the weather; the surface heat balance (Q 1060) is left out\n");
  }
  return true;
}

// The bed cell of column b (0 for a dry column).
int bedCellOf(const Model& m, int b) {
  if (static_cast<size_t>(b) >= m.Bcellt.size()) return 0;
  const int j = m.Bcellt[b];
  return m.mesh.isCell(j) ? j : 0;
}

bool rowsFit(const Model& m, const Reaction& r) {
  const int rows = static_cast<int>(m.Bcomp.rows());
  for (int n = 2; n <= 4; ++n)
    if (r.i(n) < 0 || r.i(n) >= rows) return false;
  return true;
}

}  // namespace

void surfaceHeatBalance(Model& m, const QualityCell& q, const Reaction& r) {
  if (weatherAbsent(m)) return;
  const double Ta = timeSeriesValue(m, TimeiQuantity::CompConc, m.TimeiCompConc, 0.0);
  // No irradiance in the series is darkness; no wind in it that of F 52.
  const double Is = timeSeriesValue(m, TimeiQuantity::WqInput, m.TimeiWqInput, 0.0);
  const double W = timeSeriesValue(m, TimeiQuantity::Wind, m.TimeiWind, 0, m.ctl.WindParams[0]);
  const double Qin =
      r.p(1) * Is + Radiation * (1.0 - r.p(4)) * (r.p(2) + 0.031 * std::sqrt(r.p(3))) * fourth(Ta);
  for (int i = 1; i <= m.grid.NoCells; ++i) {
    if (!q.top(i)) continue;
    const double Tw = q.of(0, i);
    const double Qb = Radiation * r.p(5) * fourth(Tw);
    const double Qc = r.p(6) * W * (Tw - Ta);
    const double Qe = W * (saturationPressure(Tw) - r.p(3));
    m.Csource[i] += WaterDensity * q.At(i) * (Qin - Qb - Qc - Qe);
  }
}

BedIterate bedIteration(const Reaction& r, double X, double S1, double S2, double S3, BedRunning& run) {
  const double c0 = 0.5 * r.p(5) / r.p(4);
  BedIterate it{X, 0.0, 0};
  while (it.iterations < BedIterationsMax) {
    ++it.iterations;
    const double f = c0 / (r.p(2) * X + c0 + 0.5 * r.p(5) / X);
    run.B = S2 - r.p(1) * run.B;
    run.A = S1 + (f - 1.0) * c0 * run.A / r.p(4);
    it.D = (r.p(9) * run.B + r.p(8) * r.p(3) * run.A) * f * X;
    it.X = S3 / it.D;
    if ((it.X - X) / (X + it.X) < BedTolerance) break;
    X = it.X;
  }
  return it;
}

void bedExchange(Model& m, const QualityCell& q, const Reaction& r, BedRunning& run) {
  if (!rowsFit(m, r)) return;
  const size_t rowB = static_cast<size_t>(r.i(2)), rowA = static_cast<size_t>(r.i(3)),
               rowX = static_cast<size_t>(r.i(4));
  const int columns = std::min(m.grid.NoColumns, static_cast<int>(m.Bcomp.cols()) - 1);
  for (int b = 1; b <= columns; ++b) {
    const int j = bedCellOf(m, b);
    if (j == 0) continue;
    const double X = m.Bcomp(rowX, b) > 0.0 ? m.Bcomp(rowX, b) : 1.0;  // a column without a value yet
    const double Ca = q.of(r.i(1), j);
    const double S1 = r.p(3) * r.p(1) * Ca + m.Bcomp(rowA, b);
    const double S2 = r.p(7) * Ca / r.p(4) + m.Bcomp(rowB, b);
    const BedIterate it = bedIteration(r, X, S1, S2, r.p(5) * q.C(j), run);
    m.Bcomp(rowB, b) = run.B;
    m.Bcomp(rowA, b) = run.A;
    m.Bcomp(rowX, b) = it.X;
    m.Csource[j] -= WaterDensity * r.p(2) * q.Ab(j) * it.D;
  }
}

}  // namespace nivra::quality
