// Coefficients of cells that border several finer cells on one lateral side
// (nested grids, F 137). The face loops write one coefficient per cell
// side; here such a side gets one coefficient per neighbour in the side's
// list, its ordinary coefficient becomes 0, and (first-order scheme) each
// fine neighbour's coefficient toward the coarse cell is rewritten from the
// face they share.
#include <cmath>

#include "discretisation/convection/convection.h"
#include "model/model.h"
#include "discretisation/equation/face_kernels.h"
#include "model/physics.h"

namespace nivra {

using kernels::ListedSide;

namespace {

// The diffusion of a listed face and its power-law reduced value.
struct FaceDiffusion {
  double D, reduced;
};
FaceDiffusion listedFaceDiffusion(const Model& m, int s) {
  const double d1 = m.Fdist1[s], d2 = m.Fdist2[s], sum = Tiny + d1 + d2;
  const double D = m.Farea[s] * (d2 * m.Cgamma[m.mesh.fcell1[s]] + d1 * m.Cgamma[m.mesh.fcell2[s]]) / (sum * sum);
  return {D, kernels::powerLawFactor(m.Fflux[s], D) * D};
}

void firstOrderSide(Model& m, const ListedSide& side, int c, int n, int k, double* neighbourCoefficient) {
  const int s = side.sharedFace(m.mesh, n);
  const double F = m.Fflux[s];
  const double D = listedFaceDiffusion(m, s).reduced;
  const double intoC = side.cIsCell1 ? kernels::inflowToCell1(F) : kernels::inflowToCell2(F);
  const double intoN = side.cIsCell1 ? kernels::inflowToCell2(F) : kernels::inflowToCell1(F);
  neighbourCoefficient[n] = intoN + D;
  (m.*side.coefficients)(c, k) = intoC + D;
}

// Second-order upwind: the inflow from n is extrapolated from n and the
// cell beyond it; only c's lists change.
void secondOrderSide(Model& m, const ListedSide& side, int c, int n, int k) {
  const int s = side.sharedFace(m.mesh, n);
  const double F = m.Fflux[s];
  const FaceDiffusion fd = listedFaceDiffusion(m, s);
  const double D = side.powerLawInSecondOrder ? fd.reduced : fd.D;
  const double intoC = side.cIsCell1 ? kernels::inflowToCell1(F) : kernels::inflowToCell2(F);
  Array2<double>& second = m.*side.second;
  double entry = D, secondEntry = 0.0;
  if (intoC > 0.0) {
    const int nn = side.beyond(m.mesh, n);
    if (nn <= 0) {
      entry = D + std::fabs(F);
    } else {
      double r = (2.0 * m.Cidist[n] + m.Cidist[nn]) / (m.Cidist[n] + m.Cidist[nn]);
      secondEntry = -(r - 1.0) * std::fabs(F);
      if (side.toward(m.mesh, n) != 0) r *= 1.33;
      entry = D + r * std::fabs(F);
    }
  }
  (m.*side.coefficients)(c, k) = entry;
  if (!second.null()) second(c, k) = secondEntry;
}

}  // namespace

void MultiNeighbourCoefficients(Model& m) {
  if (m.ctl.NestedGrids == 0 || m.CnoEast.null() || m.CaeList.null()) return;
  const int e = m.eq.Equation;
  const bool secondOrder = e >= 0 && e < static_cast<int>(m.ctl.SecondNeighbourStencil.size()) &&
                           m.ctl.SecondNeighbourStencil[e] == 1;
  const int cells = slotsOf(m.CnoEast, m.Cae, m.Csurfe, m.Cidist);
  kernels::forListedNeighbours(m, cells, [&](const ListedSide& side, int c, int k, int n) {
    if (secondOrder)
      secondOrderSide(m, side, c, n, k);
    else
      firstOrderSide(m, side, c, n, k, sideCoefficients(m, side.back()).data());
  });
}

}  // namespace nivra
