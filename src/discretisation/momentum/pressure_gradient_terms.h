#pragma once
// What the pressure-gradient files share (internal to the discretisation):
// the differences of a cell field across a cell, and the projected areas of
// a cell's faces that turn a pressure difference into a force.
//
// A difference across cell c between its lower neighbour L (west, south or
// below) and its upper neighbour U (east, north or above) is taken per cell
// spacing: with both neighbours the central half difference, with one the
// one-sided difference towards it, with none 0.
#include "model/model.h"

namespace nivra::gradient {

using Dir = MeshView::Direction;

// The basic difference of f across c between L and U (0 = none).
inline double basicDifference(const double* f, int c, int L, int U) {
  if (L > 0 && U > 0) return 0.5 * (f[U] - f[L]);
  if (U > 0) return f[U] - f[c];
  if (L > 0) return f[c] - f[L];
  return 0.0;
}

// The same with the pressures of the neighbouring water columns at the
// centre level of c (pL, pU), the cell's own pressure Pc.
inline double columnDifference(double Pc, double pL, double pU, bool hasL, bool hasU) {
  if (hasL && hasU) return 0.5 * (pU - pL);
  if (hasU) return pU - Pc;
  if (hasL) return Pc - pL;
  return 0.0;
}

// The area-vector component of the equation (1 x, 2 y, 3 z) of the face of
// cell c on side d (0 where the cell has no face there).
inline double faceArea(const Model& m, int equation, int c, int d) {
  const int s = m.mesh.surf[d][c];
  const double* A = equation == 1 ? m.Fareax.data() : equation == 2 ? m.Fareay.data() : m.Fareaz.data();
  return A[s];
}
// The sum over the two faces of a direction pair.
inline double pairArea(const Model& m, int equation, int c, int lo, int hi) {
  return faceArea(m, equation, c, lo) + faceArea(m, equation, c, hi);
}

// The bottom cell of the water column of cell c (0 when c is in none).
inline int columnBottom(const Model& m, int c) { return m.Bcellt[m.Cbedcell[c]]; }

}  // namespace nivra::gradient
