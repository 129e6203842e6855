#pragma once
// Whether every sediment size of G 1 has its diameter, asked by every
// computation of the sizes (the bed concentrations of letter I, the
// sediment run).
#include <algorithm>

#include "model/control_vars.h"

namespace nivra {

// The first size of G 1 without a diameter (no S data set of it, or one
// of 0), 0 when every size has one: a grain of no diameter has no bed
// concentration and no transport.
inline int firstSizeWithoutDiameter(const ControlVars& c) {
  const int last = std::min(c.NoSizes, static_cast<int>(c.SedDiameter.size()) - 1);
  for (int s = 1; s <= last; ++s)
    if (!(c.SedDiameter[s] > 0.0)) return s;
  return 0;
}

}  // namespace nivra
