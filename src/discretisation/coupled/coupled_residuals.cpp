// Residuals of the coupled fast solver: how far U, V, W, k and epsilon are
// from satisfying their assembled five-row system, measured after the
// driver has inverted the centre coefficients and before the solve. The
// normalised sums go into the residual record of equations 1, 2, 3, 5 and
// 6; the continuity entry is the pressure step's.
#include <string>

#include "discretisation/coupled/coupled.h"
#include "model/c_locale.h"
#include "model/model.h"
#include "model/region_failure.h"
#include "solvers/solvers.h"

namespace nivra {

namespace {

constexpr double SmallestReference = 1e-10;  // below it the reference was never set

// The equation of the residual record of each row.
constexpr int EquationOfRow[CoupledRows] = {1, 2, 3, 5, 6};

}  // namespace

void ResidualsFast(Model& m) {
  for (int e = 1; e <= FlowEquations; ++e)
    if (!(m.eq.ResidualRef[e] >= SmallestReference)) {
      std::string message;
      appendf(message, "Error, residual not set for equation no. %d\n", e);
      endComputation(m, Failure{1, message});
      return;
    }
  Array<double>* const out[CoupledRows] = {&m.Cxvel_res, &m.Cyvel_res, &m.Czvel_res, &m.Ckinen_res, &m.Cepsilon_res};
  double sums[CoupledRows];
  coupledResiduals(m, m.grid.FirstCell, m.grid.LastCell, secondNeighbourStencil(m), out, sums);
  for (int r = 0; r < CoupledRows; ++r) {
    const int e = EquationOfRow[r];
    m.eq.MaxResidual[e] = sums[r] / m.eq.ResidualRef[e];
  }
}

}  // namespace nivra
