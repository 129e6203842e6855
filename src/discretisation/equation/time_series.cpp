// Values of the "timei" records at the simulated time, and the wind drag law.
#include <algorithm>
#include <cmath>

#include "discretisation/equation/equation.h"
#include "model/model.h"
#include "model/physics.h"

namespace nivra {

namespace {

// Records 0..n-1 of the last read, as far as the tables hold them.
int recordsInTables(const Model& m, long long records) {
  return static_cast<int>(std::min<long long>({m.timei.NoTimei, static_cast<long long>(m.TimeiTime.size()),
                                               static_cast<long long>(m.TimeiGivenBits.size()), records}));
}

bool gaveAt(const Model& m, int r, TimeiQuantity q) { return (m.TimeiGivenBits[r] & bitOf(q)) != 0; }

}  // namespace

SeriesPlace seriesPlace(const Model& m, TimeiQuantity q, long long records, BeforeFirst rule) {
  SeriesPlace p;
  if (!m.timei.gives(q)) return p;
  const int n = recordsInTables(m, records);
  const double t = m.flow.stime;
  // The first record after the first that lies beyond t, and the one
  // before it; else the last two.
  for (int k = 0; k < n; ++k) {
    if (!gaveAt(m, k, q)) continue;
    p.before = p.after < 0 ? k : p.after;
    p.after = k;
    if (p.before != k && t < m.TimeiTime[k]) break;
  }
  if (p.before == p.after) return p;
  const double t0 = m.TimeiTime[p.before], t1 = m.TimeiTime[p.after];
  // Records with the same time leave no interval to divide by: the weight
  // of the earlier record is 1 before their time and 0 from it on.
  const double w = t1 > t0 ? std::max(0.0, t1 - t) / (t1 + Tiny - t0) : (t < t1 ? 1.0 : 0.0);
  p.w = rule == BeforeFirst::Hold ? std::min(w, 1.0) : w;
  return p;
}

SeriesPlace dischargePlace(const Model& m, BeforeFirst rule) {
  if (m.TimeiDischarge.cols() < 10) return {};
  return seriesPlace(m, TimeiQuantity::GroupDischarges, static_cast<long long>(m.TimeiDischarge.rows()), rule);
}

bool groupDischarges(Model& m) {
  FlowState& f = m.flow;
  const SeriesPlace p = dischargePlace(m);
  if (!p.given()) {
    for (int k = 1; k <= 9; ++k) f.GroupDischarge[k] = f.groups[k].discharge;
    return false;
  }
  for (int k = 1; k <= 9; ++k)
    if (k <= 2 || f.groups[k].surfaces > 0)
      f.GroupDischarge[k] = CubicMetresToLitres * p.of([&](int r) { return m.TimeiDischarge(r, k); });
  return true;
}

double timeSeriesValue(const Model& m, TimeiQuantity q, const Array2<double>& table, int column, double otherwise) {
  if (column < 0 || static_cast<size_t>(column) >= table.cols()) return otherwise;
  const SeriesPlace p = seriesPlace(m, q, static_cast<long long>(table.rows()));
  return p.given() ? p.of([&](int r) { return table(r, column); }) : otherwise;
}

double timeSeriesValue(const Model& m, TimeiQuantity q, const Array<double>& series, double otherwise) {
  const SeriesPlace p = seriesPlace(m, q, static_cast<long long>(series.size()));
  return p.given() ? p.of([&](int r) { return series[r]; }) : otherwise;
}

int seriesRecordAtOrAfter(const Model& m, TimeiQuantity q) {
  if (!m.timei.gives(q)) return -1;
  const int n = recordsInTables(m, static_cast<long long>(m.TimeiTimeStep.size()));
  int last = -1;
  for (int r = 0; r < n; ++r) {
    if (!gaveAt(m, r, q)) continue;
    last = r;
    if (m.TimeiTime[r] >= m.flow.stime) break;
  }
  return last;
}

double mDataSetValue(const Model& m, int group, int entry) {
  const int order = m.ctl.mGiven(group, entry);
  const double own = m.ctl.mInflowConc(group, entry);
  return order < 0 ? own : timeSeriesValue(m, TimeiQuantity::MConcentrations, m.TimeiSedConc, order, own);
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
