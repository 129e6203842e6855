#pragma once
// Helpers shared by the kernels of the pressure-correction step (not for
// other subsystems): the face coefficient that ties the assembled equation
// to the flux correction, the top-cell tie, and tests on a cell's neighbours.
#include <algorithm>

#include "discretisation/equation/face_kernels.h"
#include "model/model.h"
#include "model/physics.h"

namespace nivra::pressure {

// The inverse centre coefficient of the U equation at face s between the
// cells c1 and c2, each cell's value weighted with the other cell's size.
inline double faceInverseAp(const Model& m, int s, int c1, int c2) {
  const double d1 = m.Fdist1[s], d2 = m.Fdist2[s];
  return (d2 * m.CinvAp[c1] + d1 * m.CinvAp[c2]) / (d1 + d2);
}
// The coefficient 1000 A^2 g of face s of area A with the inverse g.
inline double faceCoefficient(double A, double g) { return A * (g * WaterDensity * A); }
// The plain coefficient of the interior face s: the one the equation is
// assembled with and the one its flux is corrected with.
inline double faceCoefficient(const Model& m, int s) {
  return faceCoefficient(m.Farea[s], faceInverseAp(m, s, m.mesh.fcell1[s], m.mesh.fcell2[s]));
}

// The value of the correction (or pressure) of a top cell of half height h
// as a share of the value in the cell below of half height hb: the straight
// line from zero at the water surface to the centre of the cell below.
inline double topCellTie(double h, double hb) { return h / (2.0 * h + hb); }

// The last cell (at most `last`) that every per-cell array the kernels use
// holds.
inline int lastCellOf(const Model& m, int last) {
  return std::min({last, m.mesh.cellSlots - 1, slotsOf(m.Cap, m.Csource, m.Cxvel, m.Pres, m.Ckdist) - 1});
}
// The last surface (at most `last`) that the surface arrays hold.
inline int lastSurfaceOf(const Model& m, int last) {
  return std::min({last, m.mesh.surfaceSlots - 1, slotsOf(m.Fflux, m.Farea, m.Ftype1, m.Ftype2) - 1});
}

// The flux of the surface on side d of cell c (0 when there is none).
inline double sideFlux(const Model& m, int c, int d) {
  const int s = m.mesh.surf[d][c];
  return s > 0 ? m.Fflux[s] : 0.0;
}

// The discharges (l/s) of the discharge groups on the defects of their
// boundary cells by each group's rule (the part of pressure_fluxes in
// discharge_boundary_terms.cpp): on the grid, or on the coarse level
// GridLevel (2 or more) through MgCellMap. `level` is the water level of
// the time series at the present time (0 without one).
void dischargeBoundaryTerms(Model& m, double level);

using kernels::aloneInColumn;
using kernels::horizontalNeighbours;

// Half the water depth of the column of cell c: the sum of the half
// heights of its cells.
inline double columnHalfDepth(const Model& m, int c) {
  double H = 0.0;
  for (int x : cellsUp(m.mesh, columnBottom(m.mesh, c))) H += m.Ckdist[x];
  return H;
}

// All four horizontal neighbours are there (not 0).
inline bool allSides(const Model& m, int c) {
  const MeshView& v = m.mesh;
  return v.nbr[MeshView::East][c] != 0 && v.nbr[MeshView::West][c] != 0 && v.nbr[MeshView::North][c] != 0 &&
         v.nbr[MeshView::South][c] != 0;
}
// A wet cell of the flux corrections: at least half the small length F 86
// high, or with a cell above or below, or with all four horizontal
// neighbours.
inline bool wetCell(const Model& m, int c) {
  return m.Ckdist[c] >= 0.5 * m.ctl.F86Value || !aloneInColumn(m, c) || allSides(m, c);
}

}  // namespace nivra::pressure
