// Values of the "timei" records at the simulated time, and the wind drag law.
#include <cmath>

#include "discretisation/discretisation.h"
#include "model/model.h"

namespace nivra {

double timeSeriesValue(const Model& m, const Array2<double>& table, int column) {
  const int n = m.timei.NoTimei;
  if (n <= 0 || table.null()) return 0.0;
  // A single record holds for all times.
  if (n == 1) return table(0, column);
  const double t = m.flow.stime;
  int r = n - 1;
  for (int k = 1; k < n; ++k)
    if (t < m.TimeiTime[k]) {
      r = k;
      break;
    }
  const double w = std::max(0.0, m.TimeiTime[r] - t) / (m.TimeiTime[r] + 1e-20 - m.TimeiTime[r - 1]);
  return w * table(r - 1, column) + (1.0 - w) * table(r, column);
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
