#pragma once
// Time interpolation of the inflow series (the "timei" records and the
// "inspace" steps), shared by the inflow and outflow terms of the sediment,
// and the water each surface of an outflow group takes out.
namespace nivra {

struct Model;
struct DischargeGroup;

// Record r and weight w of record r - 1 at time t: a value is
// w V[r - 1] + (1 - w) V[r]. Before the first record the first holds, after
// the last the last; a single record always (r = 0, w = 1).
struct TimeWeight {
  int r = 0;
  double w = 1.0;
};
TimeWeight timeWeight(const double* times, int records, double t);

// The water (l/s = kg/s) leaving through surface f of outflow group k (g)
// in this step, as the flow's continuity takes it out: by area, or with a
// zero-gradient outflow F 252 of the group's discharge by the outward flux
// of the velocity of each surface's cell and the rest by area. `outward`
// is the group's outwardFlux (read only for a zero-gradient outflow).
double outflowShare(const Model& m, const DischargeGroup& g, int k, int f, double outward);
// The sum over the group's surfaces of the outward velocity flux (m3/s).
double outwardFlux(const Model& m, const DischargeGroup& g);

}  // namespace nivra
