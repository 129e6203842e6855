// The G 50 switches that make single parallel regions serial (the piece
// scheme itself is model/pieces.h).
#include "model/model.h"
#include "model/openmp_team.h"
#include "solvers/solvers.h"

namespace nivra {

namespace {

// Value of G 50 element `element`, 0 outside the ten.
int switchValue(const Model& m, int element) {
  const auto& s = m.ctl.OpenMPSwitch;
  return element >= 0 && element < static_cast<int>(s.size()) ? s[element] : 0;
}

}  // namespace

bool serialRegion(const Model& m, int element) {
  if (!threadsRequested(m)) return true;
  const int v = switchValue(m, element);
  const bool anyValue = element == 0 || element == 2 || element == 9;
  return anyValue ? v != 0 : v == 1;
}

bool serialConcentrationSolver(const Model& m) { return !threadsRequested(m) || switchValue(m, 8) > 0; }

}  // namespace nivra
