// The shear of the wind on the water surface: a force on the top cells in
// the horizontal velocity equations, and the k and epsilon it makes there.
//
// The stress is tau = rho_air C_d F(U) with rho_air C_d = 1.2 kg/m3 x 0.001,
// F the drag law of the wind speed U (U^2 for a light wind); the momentum
// equations are mass based (1000 kg/m3 folded into the coefficients), so the
// source of a top cell is 0.0012 F times its surface area and the x or y
// factor of the wind direction.
#include <algorithm>
#include <cmath>

#include "discretisation/equation/equation.h"
#include "flow/boundaries/boundaries.h"
#include "model/model.h"
#include "model/physics.h"

namespace nivra {

namespace {

struct Wind {
  double speed, x, y;
};

// The wind of the "timei" series at the simulated time when its records
// give one, that of F 52 otherwise.
Wind windNow(const Model& m) {
  const auto& W = m.ctl.WindParams;
  auto now = [&](int k) { return timeSeriesValue(m, TimeiQuantity::Wind, m.TimeiWind, k, W[k]); };
  return {now(0), now(1), now(2)};
}

// k in the top cell under the wind, and epsilon there from it and the half
// height of the cell (equilibrium of a log layer).
double surfaceK(double F) { return 1.99998e-6 * F; }
double surfaceEpsilon(double k, double halfHeight) { return 0.4107925 * std::pow(k, 1.5) / (halfHeight + Tiny); }

}  // namespace

int WindDrag(Model& m, int equation) {
  if (equation != 1 && equation != 2 && equation != 5 && equation != 6) return 0;
  const Wind w = windNow(m);
  const double F = windDragLaw(m.ctl.WindOption, w.speed);
  const double k = surfaceK(F);
  const MeshView& v = m.mesh;
  const int last = std::min(m.grid.LastCell, v.NoCells);
  for (int c = std::max(1, m.grid.FirstCell); c <= last; ++c) {
    if (v.nbr[MeshView::Top][c] != 0) continue;
    switch (equation) {
      case 1: m.Csource[c] += 0.0012 * w.x * F * m.Farea[v.surf[MeshView::Top][c]]; break;
      case 2: m.Csource[c] += 0.0012 * w.y * F * m.Farea[v.surf[MeshView::Top][c]]; break;
      case 5:
        m.Cap[c] += ImposedCoefficient;
        m.Csource[c] += ImposedCoefficient * k;
        break;
      default:
        m.Cap[c] += ImposedCoefficient;
        m.Csource[c] += ImposedCoefficient * surfaceEpsilon(k, m.Ckdist[c]);
        break;
    }
  }
  return 0;
}

}  // namespace nivra
