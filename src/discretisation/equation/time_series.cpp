// Values of the "timei" records at the simulated time, and the wind drag law.
#include <algorithm>
#include <cmath>

#include "discretisation/equation/equation.h"
#include "model/model.h"
#include "model/physics.h"

namespace nivra {

namespace {

// The value at the simulated time of a series with one value per record
// (value(r) for the records 0..records-1 the series holds): linear between
// the records around it, the last record after the end, extrapolated
// before the first. A single record holds for all times; none gives 0.
template <class Record>
double atPresentTime(const Model& m, long long records, Record&& value) {
  const int n = static_cast<int>(
      std::min<long long>({m.timei.NoTimei, static_cast<long long>(m.TimeiTime.size()), records}));
  if (n <= 0) return 0.0;
  if (n == 1) return value(0);
  const double t = m.flow.stime;
  int r = n - 1;
  for (int k = 1; k < n; ++k)
    if (t < m.TimeiTime[k]) {
      r = k;
      break;
    }
  const double t0 = m.TimeiTime[r - 1], t1 = m.TimeiTime[r];
  // Records with the same time leave no interval to divide by: the weight
  // of the earlier record, clamped to 0..1, is 1 before their time and 0
  // from it on.
  const double w = t1 > t0 ? std::max(0.0, t1 - t) / (t1 + Tiny - t0) : (t < t1 ? 1.0 : 0.0);
  return w * value(r - 1) + (1.0 - w) * value(r);
}

}  // namespace

double timeSeriesValue(const Model& m, const Array2<double>& table, int column) {
  if (column < 0 || static_cast<size_t>(column) >= table.cols()) return 0.0;
  return atPresentTime(m, static_cast<long long>(table.rows()), [&](int r) { return table(r, column); });
}

double timeSeriesValue(const Model& m, const Array<double>& series) {
  return atPresentTime(m, static_cast<long long>(series.size()), [&](int r) { return series[r]; });
}

double mDataSetValue(const Model& m, int group, int entry) {
  const int order = m.ctl.mGiven(group, entry);
  if (order < 0 || m.timei.NoTimei <= 0 || !m.timei.gives(TimeiQuantity::MConcentrations) || m.TimeiSedConc.null())
    return m.ctl.mInflowConc(group, entry);
  return timeSeriesValue(m, m.TimeiSedConc, order);
}

double windDragLaw(int option, double W) {
  switch (option) {
    case 0: {
      if (W <= 5.6) return W * W;
      const double a = 1.0 - 5.6 / W;
      return W * W * (1.0 + 1.9 * a * a);
    }
    case 1: return 1.1 * W * W;
    case 2:
      if (W < 1.0) return 1.25 * std::pow(W, 1.5);
      if (W < 15.0) return 0.5 * std::pow(W, 2.5);
      return 2.6 * W * W;
    default: return W;
  }
}

}  // namespace nivra
