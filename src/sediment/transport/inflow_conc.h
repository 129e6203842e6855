#pragma once
// Time interpolation of the inflow series (the "timei" records and the
// "inspace" steps), shared by the inflow and outflow terms of the sediment.
namespace nivra {

// Record r and weight w of record r - 1 at time t: a value is
// w V[r - 1] + (1 - w) V[r]. Before the first record the first holds, after
// the last the last; a single record always (r = 0, w = 1).
struct TimeWeight {
  int r = 0;
  double w = 1.0;
};
TimeWeight timeWeight(const double* times, int records, double t);

}  // namespace nivra
