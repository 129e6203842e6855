#pragma once
// The terms the source passes and the kinetics of the water-quality
// components share (internal to this folder).
//
// Notation for cell i and component c being assembled:
//   C            the component itself in cell i
//   Ca, Cb, Cc   the components named by the record's integers i1, i2, i3
//   V, At, Ab    the cell volume and the areas of its top and bottom faces
//   dt, N        the time step and the inner iterations of a time step
//   T0           component 0, the water temperature (deg C) with F 67 = 1
// Rates are given per day and turned into rates per second with
// RatePerDay; volumes and areas are turned into masses of water with the
// water density, as in the storage term 1000 V / dt.
#include <algorithm>
#include <cmath>

#include "model/controls_letters.h"
#include "model/model.h"
#include "model/physics.h"

namespace nivra::quality {

// Turns a rate per day into a rate per second (the program's own factor,
// slightly above 1 / 86400).
inline constexpr double RatePerDay = 1.182033e-5;
// Keeps a saturation intensity or a load's area sum from dividing by 0.
inline constexpr double NoDivisionByZero = 1e-30;

// The record of a Q data set with its values by their names.
struct Reaction {
  const WaterQualityRecord& r;
  int i(int n) const { return r.ints[static_cast<size_t>(n - 1)]; }      // i1 .. i6
  double p(int n) const { return r.reals[static_cast<size_t>(n - 1)]; }  // p1 .. p10
};

// The component being assembled and what the formulas read of cell i.
struct QualityCell {
  const Model& m;
  int c;
  double C(int i) const { return m.Cquality(static_cast<size_t>(c), static_cast<size_t>(i)); }
  double of(int component, int i) const {
    return m.Cquality(static_cast<size_t>(component), static_cast<size_t>(i));
  }
  double V(int i) const { return m.Cvol[i]; }
  double At(int i) const { return m.Farea[m.Csurft[i]]; }
  double Ab(int i) const { return m.Farea[m.Csurfb[i]]; }
  bool top(int i) const { return m.Ccellt[i] == 0; }
  bool bed(int i) const { return m.Ccellb[i] == 0; }
};

// A Monod term x / (k + x); 0 when the denominator is 0 (no nutrient and a
// constant of 0).
inline double monod(double x, double k) {
  const double d = k + x;
  return d == 0.0 ? 0.0 : x / d;
}

// Moves the amount F (kg/s) of cell i vertically: F > 0 upwards into the
// cell above (nothing at a top cell), F < 0 downwards into the cell below
// (out through the bed at a bed cell).
void verticalTransfer(Model& m, int i, double F);

// The value of a series with one value per "timei" record at the present
// time; `absent` tells that the records of the last read did not give
// quantity q.
double seriesValue(const Model& m, const Array<double>& series, TimeiQuantity q, bool& absent);

// The irradiance at the water surface now: the time series, or 0 when the
// run has none (told once per run in "boogie").
double surfaceIrradiance(Model& m);

// The attenuation exp(-eps z) of the light at the centre of cell i, z the
// depth of the centre below the surface, limited to 1.
double lightAttenuation(const Model& m, int i, double eps);

// The light saturation 1 - exp(-I / Is).
inline double lightSaturation(double I, double Is) { return 1.0 - std::exp(-I / (Is + NoDivisionByZero)); }

// theta^(T0 - 20) with F 67 = 1, 1 otherwise.
double temperatureFactor(const Model& m, int i, double theta);

// What one reaction record sees in cell i: the concentrations, the light
// there from the surface irradiance I0, and the temperature factor.
struct RecordCell {
  const Model& m;
  const QualityCell& q;
  const Reaction& r;
  int i;
  double I0;
  double C() const { return q.C(i); }
  double a(int n) const { return q.of(r.i(n), i); }  // the component of i1, i2, i3
  double light(double eps) const { return I0 * lightAttenuation(m, i, eps); }
  double positiveLight(double eps) const { return std::max(light(eps), 0.0); }
  double theta(int n) const { return temperatureFactor(m, i, r.p(n)); }
  double mass() const { return WaterDensity * q.V(i); }
  double dt() const { return m.ctl.TimeStep; }
};

// The growth of C in cell i at the rate mu per day over one inner iteration
// of a time step, as a source (kg/s): (exp(mu K dt / N) - 1) C 1000 V / dt,
// with the difference formed by expm1 so that a steady run's tiny time step
// keeps it.
double growthSource(const Model& m, int i, double mu, double C);

// The exponential second-order reaction of C with Ca in cell i as a source
// (kg/s): (exp(r) - 1) 1000 V / dt with r = p1 Ca C K dt / N, times
// theta^(T0 - 20) with F 67 = 1.
double secondOrderSource(const Model& m, int i, double p1, double theta, double Ca, double C);

// The growth, uptake and light-limited kinetics of component Equation - 8
// (after the reactions of every cell, before the remaining ones).
int waterQualityKinetics(Model& m);

// The light fields, light histories, colony densities, relaxations and
// vertical migrations among the kinetics (types 6100, 132, 133, 113, 151,
// 161, 282, 81, 221, 131 and 51): whether `type` is one of them, and one
// record of it over every cell.
bool lightMigrationType(int type);
void applyLightMigration(Model& m, const QualityCell& q, const Reaction& r);

// The heat exchange of the water (component 0) with the atmosphere through
// the top cells, from the weather of the time series (type 1060).
void surfaceHeatBalance(Model& m, const QualityCell& q, const Reaction& r);

// The state model of a component at the bed, one per bed column in three
// rows of the bed table, solved by a fixed-point iteration (type 2149).
// A and B are the running values that carry over from one column and one
// record to the next within one assembly.
struct BedRunning {
  double A = 0.0, B = 0.0;
};
// One column's iteration from the iterate X with the sums S1, S2 and S3.
struct BedIterate {
  double X = 0.0;  // the last iterate
  double D = 0.0;  // the exchange rate of the last iteration
  int iterations = 0;
};
BedIterate bedIteration(const Reaction& r, double X, double S1, double S2, double S3, BedRunning& run);
void bedExchange(Model& m, const QualityCell& q, const Reaction& r, BedRunning& run);

}  // namespace nivra::quality
