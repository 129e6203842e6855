// Sources of the k and epsilon equations: the production of turbulence by
// the mean velocity gradients into Csource, and the dissipation, linearised
// into the centre coefficient (rho eps Vol = (rho eps / k) Vol x k_new).
// The constants follow the turbulence model of F 24; models 2 to 7 have no
// transport equations here.
#include <cmath>

#include "discretisation/turbulence/turbulence.h"
#include "model/model.h"
#include "discretisation/equation/face_kernels.h"
#include "discretisation/walls/wall_law_terms.h"
#include "model/physics.h"

namespace nivra {

double kernels::productionRate(const Model& m, int c, int form) {
  double g[3][3];
  kernels::volumeVelocityGradient(m, c, g);
  const double vol = m.Cvol[c];
  for (auto& row : g)
    for (double& x : row) x /= vol;
  const double P0 = 2.0 * (g[0][0] * g[0][0] + g[1][1] * g[1][1] + g[2][2] * g[2][2]) +
                    (g[0][1] + g[1][0]) * (g[0][1] + g[1][0]) + (g[0][2] + g[2][0]) * (g[0][2] + g[2][0]) +
                    (g[1][2] + g[2][1]) * (g[1][2] + g[2][1]);
  if (form == 0) return P0;
  const double w2 = (g[1][0] - g[0][1]) * (g[1][0] - g[0][1]) + (g[2][0] - g[0][2]) * (g[2][0] - g[0][2]) +
                    (g[2][1] - g[1][2]) * (g[2][1] - g[1][2]);
  return std::sqrt(std::fabs(w2 * P0));
}

namespace {

// The dissipation terms of cell c for the k or the epsilon equation.
void dissipation(Model& m, int c, int equation, int model) {
  const ControlVars& ctl = m.ctl;
  const double vol = m.Cvol[c], k = m.Ckinen[c] + Tiny, eps = m.Cepsilon[c];  // eps is omega for 15, 16
  if (equation == 5) {
    m.Cap[c] = model == 16 ? 90.0 * vol * eps : WaterDensity * vol * eps / k;
    return;
  }
  const double r = eps / k;
  if (model == 15 || model == 16) {
    m.Cap[c] = 72.0 * vol * eps;
    m.Csource[c] = 0.52 * eps * m.Csource[c] / k;
  } else if (model == 1) {
    // RNG: the strain rate times k / eps reduces the dissipation.
    const double eta = std::sqrt(std::max(0.0, m.Csource[c] / (m.Cgamma[c] * vol))) * m.Ckinen[c] / (eps + Tiny);
    const double eta3 = eta * eta * eta;
    m.Cap[c] = (1.68 + 0.0845 * eta3 * (1.0 - eta / 4.38) / (1.0 + 0.012 * eta3)) * WaterDensity * eps * vol / k;
    m.Csource[c] = 1.42 * r * m.Csource[c];
  } else {
    // Cgamma of epsilon was divided by 1.3 for the diffusion; the factor
    // undoes it in the production.
    m.Csource[c] = ctl.F275Value1 * 1.3 * r * m.Csource[c];
    m.Cap[c] = ctl.F275Value2 * WaterDensity * r * vol;
  }
}

}  // namespace

void turbulenceSources(Model& m, int firstCell, int lastCell) {
  const ControlVars& c = m.ctl;
  const int model = c.TurbulenceModel;
  if (model >= 2 && model <= 7) return;
  const int form = c.F272Option;
  const int equation = m.eq.Equation;
  const bool onlyProduction = c.F121Option > 0;
  const WallRange r = wallRange(m, firstCell, lastCell);
  for (int cell = r.first; cell <= r.last; ++cell) {
    // A cell at a wall takes its production from the wall law.
    if (form == 0 || form == 1)
      m.Csource[cell] = wallFaces(m, r, cell) != 0 ? 0.0 : kernels::turbulenceProduction(m, cell, form);
    if (onlyProduction || (equation != 5 && equation != 6)) continue;
    dissipation(m, cell, equation, model);
  }
}

}  // namespace nivra
