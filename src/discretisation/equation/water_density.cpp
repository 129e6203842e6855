// The density of fresh water from its temperature: one law for the
// stratification damping, the Richardson numbers of the eddy viscosity and
// the density pressure terms.
#include <cmath>

#include "discretisation/equation/equation.h"
#include "model/model.h"
#include "model/physics.h"

namespace nivra {

namespace {
constexpr double DensityAtMaximum = 999.9726;  // kg/m3 at the temperature of maximum density
constexpr double TemperatureOfMaximum = 4.029325;  // deg C
constexpr double Curvature = 9.297173e-6;
constexpr double Exponent = 1.894816;
}  // namespace

double densityAnomaly(double theta) { return std::pow(std::fabs(theta - TemperatureOfMaximum), Exponent); }

double waterDensity(double theta) { return DensityAtMaximum * (1.0 - Curvature * densityAnomaly(theta)); }

double relativeDensityDifference(double thetaA, double thetaB) {
  return DensityAtMaximum / WaterDensity * Curvature * (densityAnomaly(thetaB) - densityAnomaly(thetaA));
}

}  // namespace nivra
