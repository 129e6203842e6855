// The discharge an outflow group carries when the outflow balances the
// inflow and the water the moving surface stores or releases.
#include <algorithm>

#include "discretisation/equation/equation.h"
#include "model/model.h"
#include "model/physics.h"

namespace nivra {

double balanceDischarge(const Model& m, int k) {
  const FlowState& f = m.flow;
  double S = 0.0;
  for (int g = 1; g <= 9; ++g) {
    if (g == k) continue;
    const bool subtracted = m.ctl.G7Record[g].int1 != 0;
    S += subtracted ? -f.GroupDischarge[g] : f.GroupDischarge[g];
  }
  const double interval = std::max(m.ctl.TimeStep, f.RefUpdateTime2 - f.RefUpdateTime1);
  return std::max(0.0, S + CubicMetresToLitres * f.SurfaceVolumeChange / interval);
}

}  // namespace nivra
