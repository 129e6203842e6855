#pragma once
// The channels of the velocity-step tests (discretisation and water flow):
// the generated box channel ready for the momentum step, and one with a
// flow worth solving.
#include <cmath>
#include <functional>
#include <memory>

#include "discretisation/discretisation.h"
#include "discretisation/flow_fields.h"
#include "discretisation/momentum_box.h"
#include "model/model.h"

namespace nivra::test {

// A channel ready for the velocity step: the whole grid is the range, the
// residual references are set and the walls are slip walls (F 15 = 1: the
// wall laws only clear their cells). The boundary conditions are the
// water flow's; without discharge groups they add nothing.
struct VelocityBox {
  explicit VelocityBox(const test::BoxChannelShape& s) : box(s), m(box.m) {
    wholeRange(m);
    for (int e = 1; e <= 6; ++e) m.eq.ResidualRef[e] = 1.0;
    m.ctl.WallLawMode = 1;
  }
  test::BoxChannel box;
  Model& m;
};


// A channel with a flow worth solving: a sloping bed, rough walls, a
// transient run, a pressure with a slope and a vertical part, velocities
// and k varying from cell to cell.
inline std::unique_ptr<VelocityBox> flowingChannel(const std::function<void(ControlVars&)>& more = {}) {
  auto b = std::make_unique<VelocityBox>(momentumShape(6, 4, 3, 0.05, [more](ControlVars& c) {
    c.TimeStep = 20.0;
    c.F171Option = 1;  // CinvAp2 as well
    if (more) more(c);
  }));
  Model& m = b->m;
  m.ctl.WallLawMode = 0;  // rough walls and bed
  m.ctl.SolverSweeps[1] = m.ctl.SolverSweeps[2] = m.ctl.SolverSweeps[3] = 3;
  m.ctl.OpenMPSwitch[8] = 1;  // the same serial solve in every form: the forms differ in the assembly only
  for (int c = 1; c <= m.grid.NoCells; ++c) {
    const double x = m.Cxcenter[c], y = m.Cycenter[c], z = m.Czcenter[c];
    m.Cxvel[c] = 0.5 + 0.1 * std::sin(x + 2.0 * y) + 0.05 * z;
    m.Cyvel[c] = 0.05 * std::cos(3.0 * x - y);
    m.Czvel[c] = 0.01 * std::sin(x * y);
    m.Cxvel_old[c] = 0.9 * m.Cxvel[c], m.Cyvel_old[c] = 0.9 * m.Cyvel[c], m.Czvel_old[c] = 0.0;
    m.Ckinen[c] = 1e-3 * (1.0 + 0.3 * std::sin(x));
    m.Cepsilon[c] = 1e-4;
    m.Pres[c] = hydrostatic(1.0, z) - 20.0 * x + 3.0 * y;
    m.CinvAp[c] = 1e-3;
  }
  RhieChowFluxes(m, 1, m.grid.NoSurfaces);
  return b;
}

}  // namespace nivra::test
