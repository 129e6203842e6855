#pragma once
// Channels and fields of the momentum tests (pressure gradient, momentum
// sources, transient terms, velocity step) on the generated box channel.
#include <cmath>
#include <functional>

#include "model/model.h"
#include "support/box_channel.h"

namespace nivra::test {

// A channel of columnsX x columnsY columns of `cells` cells, 1 m by 1 m in
// plan, water from the bed (at 0, falling by `bedSlope` per metre of x) to
// level 1; `controls` as beforeAllocation.
inline BoxChannelShape momentumShape(int columnsX, int columnsY, int cells, double bedSlope = 0.0,
                                     std::function<void(ControlVars&)> controls = {}) {
  BoxChannelShape s = boxShape(columnsX, columnsY, cells, 1.0, 1.0, 1.0, std::move(controls));
  s.bedSlope = bedSlope;
  return s;
}

// Pres of every cell from its centre.
inline void setPressure(Model& m, const std::function<double(double x, double y, double z)>& P) {
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Pres[c] = P(m.Cxcenter[c], m.Cycenter[c], m.Czcenter[c]);
}

// The water of a lake at rest with its surface at level zs.
inline double hydrostatic(double zs, double z) { return 9810.0 * (zs - z); }

// Cap and Csource of every cell.
inline void fillCentreAndSource(Model& m, double cap, double source) {
  for (int c = 1; c <= m.grid.NoCells; ++c) m.Cap[c] = cap, m.Csource[c] = source;
}

// The cell has neighbours on all four lateral sides.
inline bool lateralInterior(const Model& m, int c) {
  return m.Ccelle[c] > 0 && m.Ccellw[c] > 0 && m.Ccelln[c] > 0 && m.Ccells[c] > 0;
}

}  // namespace nivra::test
