// The kinetics whose component is a light field, a light history or a
// colony density, the relaxations, and the vertical migration of a
// component: buoyancy after Stokes' law, or steered by the light.
//
// An imposed value v is either assigned (the cell's equation becomes
// 1e30 C = 1e30 v, whatever was added to it before) or added (1e30 more on
// both sides). Migration moves the component's own amount between a cell
// and its neighbour above or below, so a closed column keeps its mass
// except what leaves through the bed.
#include <algorithm>
#include <cmath>

#include "waterquality/quality_terms.h"

namespace nivra::quality {

namespace {

constexpr double Imposed = 1e30;
// g / 18 of the Stokes velocity, g = 9.81 m/s2.
constexpr double StokesFactor = 0.545;
constexpr double ColonyLower = 0.7, ColonyUpper = 1.5;

void assign(Model& m, int i, double v) {
  m.Cap[i] = Imposed;
  m.Csource[i] = Imposed * v;
}

void add(Model& m, int i, double v) {
  m.Cap[i] += Imposed;
  m.Csource[i] += Imposed * v;
}

double clamp(double x, double lower, double upper) { return std::min(std::max(x, lower), upper); }

// The kinematic viscosity of water (m2/s) at T deg C.
double viscosity(double T) { return 1e-6 * std::exp(0.55234 - 0.026668 * T); }

// The rise velocity (m/s) of a particle of size d and form factor s with
// the relative density rho in water of viscosity nu.
double stokesVelocity(double d, double s, double rho, double nu) {
  return StokesFactor * d * (d / s) * (1.0 - rho) / nu;
}

// The relaxation weight of time scale T over a time step: 1 for T = 0.
double relaxation(double dt, double T) { return std::min(dt / T, 1.0); }

// What one record sees in cell i, with the density and flux of the
// colony and migration types.
struct At : RecordCell {
  // The density after one time step of the light term (saturating with
  // k), the constant loss and the loss `last`.
  double density(double gain, double k, double loss, double last, double I) const {
    return C() + dt() * (gain * I / (k + NoDivisionByZero + I) - loss - last);
  }
  // The upward flux of the cell's own amount at the velocity w.
  double flux(double w) const { return WaterDensity * q.At(i) * std::max(C(), 0.0) * w; }
};

// 6100: the surface light dimmed by up to five shading components.
double shadedLight(const At& x) {
  const int n = std::clamp(x.r.i(1), 0, 5);
  double a = 1.0;
  for (int k = 0; k < n; ++k) {
    const double eps = x.r.p(2 * k + 1) * x.q.of(x.r.i(k + 2), x.i) + x.r.p(2 * k + 2);
    a = std::min(a * lightAttenuation(x.m, x.i, eps), 1.0);
  }
  return std::max(a * x.I0, 0.0);
}

// The light fields, relaxations and colony densities of cell i.
void lightOrDensity(Model& m, const At& x) {
  const Reaction& r = x.r;
  const int i = x.i;
  switch (r.r.type) {
    case 6100: add(m, i, shadedLight(x)); break;
    case 132: {
      const double b = relaxation(x.dt(), r.p(3));
      assign(m, i, b * x.positiveLight(r.p(1) * x.a(1) + r.p(2)) + (1.0 - b) * x.C());
      break;
    }
    case 133:
      m.Csource[i] +=
          x.mass() * (x.positiveLight(r.p(1) * x.a(1) + r.p(2)) - x.C()) * relaxation(x.dt(), r.p(3)) / x.dt();
      break;
    case 113: m.Csource[i] += x.mass() * (x.a(1) - x.C()) * relaxation(x.dt(), r.p(1)) / x.dt(); break;
    case 151: {
      const double I = x.positiveLight(r.p(1));
      assign(m, i, clamp(x.density(r.p(2), r.p(5), r.p(4), r.p(3) * I, I), ColonyLower, ColonyUpper));
      break;
    }
    case 161: {
      const double I = x.positiveLight(r.p(1) * x.a(1) + r.p(2));
      assign(m, i, clamp(x.density(r.p(3), r.p(6), r.p(5), r.p(4) * I, I), ColonyLower, ColonyUpper));
      break;
    }
    case 282: {
      const double I = x.positiveLight(r.p(1) * x.a(1) + r.p(2));
      assign(m, i, clamp(x.density(r.p(3), r.p(6), r.p(5), r.p(4) * x.a(2), I), r.p(7), r.p(8)));
      break;
    }
    default: break;
  }
}

// 51: up where the light is below p3, down where it is above, at up to the
// speed p4 (a scale p5 of 0 gives the full speed either way).
double lightSteering(const At& x) {
  const Reaction& r = x.r;
  const double d = r.p(3) - x.positiveLight(r.p(1) * x.C() + r.p(2));
  if (r.p(5) == 0.0) return d > 0.0 ? 1.0 : (d < 0.0 ? -1.0 : 0.0);
  return clamp(d / r.p(5), -1.0, 1.0);
}

// The upward flux (kg/s) of the migrating types in cell i; nu131 is the
// viscosity at the fixed temperature of a 131 record.
double migration(const At& x, double nu131) {
  const Reaction& r = x.r;
  switch (r.r.type) {
    case 81: {
      const double I = x.positiveLight(r.p(1) * x.C() + r.p(2));
      const double rho = clamp(x.density(r.p(3), r.p(6), r.p(5), r.p(4) * I, I), ColonyLower, ColonyUpper);
      const double nu = x.m.ctl.TemperatureComponent == 1 ? viscosity(x.q.of(0, x.i)) : 1e-6;
      return x.flux(stokesVelocity(r.p(7), r.p(8), rho, nu));
    }
    case 221: return x.flux(stokesVelocity(r.p(1), r.p(2), x.a(1), viscosity(x.a(2))));
    case 131: {
      const double limit = 2.0 * x.m.Ckdist[x.i] / (x.dt() + NoDivisionByZero);
      return x.flux(clamp(stokesVelocity(r.p(1), r.p(2), x.a(1), nu131), -limit, limit));
    }
    case 51: return r.p(4) * x.flux(lightSteering(x));
    default: return 0.0;
  }
}

bool migrates(int type) { return type == 81 || type == 221 || type == 131 || type == 51; }

bool usesLight(int type) {
  return type == 6100 || type == 132 || type == 133 || type == 151 || type == 161 || type == 282 ||
         type == 81 || type == 51;
}

}  // namespace

bool lightMigrationType(int type) {
  return migrates(type) || usesLight(type) || type == 113;
}

void applyLightMigration(Model& m, const QualityCell& q, const Reaction& r) {
  const double I0 = usesLight(r.r.type) ? surfaceIrradiance(m) : 0.0;
  const double nu131 = r.r.type == 131 ? viscosity(r.p(3)) : 0.0;
  for (int i = 1; i <= m.grid.NoCells; ++i) {
    const At x{{m, q, r, i, I0}};
    if (migrates(r.r.type))
      verticalTransfer(m, i, migration(x, nu131));
    else
      lightOrDensity(m, x);
  }
}

}  // namespace nivra::quality
