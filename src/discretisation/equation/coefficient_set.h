#pragma once
// The equation coefficient set that every transported quantity shares: one
// linear equation per cell,
//
//   Cap φ[c] = Cae φ[E] + Caw φ[W] + Can φ[N] + Cas φ[S] + Cat φ[T] + Cab φ[B]
//              (+ second neighbours) (+ nested-side lists) + Csource,
//
// with non-negative neighbour coefficients, mass based (water density
// 1000 kg/m3, ρg = 9810). The per-cell conventions are here as inline
// functions for the assembling loops; the range operations are declared in
// discretisation.h.
//
// Order of one assembly over a cell range: select the equation (Cf and its
// aliases); zero the neighbour coefficients, which the face coefficients
// then write, and zero Cap and Csource; sources, wall laws and boundaries
// add to Cap and Csource only; add the neighbour sum to Cap; under-relax;
// measure the residual; solve.
#include "model/model.h"

namespace nivra {

// The neighbour coefficient arrays by face code are sideCoefficients and
// secondSideCoefficients (model/unstructured_arrays.h). A face gives its
// coefficient for Fcell1 to the array of Ftype1 and the one for Fcell2 to
// the array of Ftype2; every (cell, side) pair has one face, so each
// element is written by one face.

// ---- one cell ----
// Imposes the value v on cell c: Cap = H, Csource = H v, so that a point
// update returns v whatever the neighbours hold.
inline void imposeValue(UnstructuredArrays& a, int c, double v, double H = ImposedCoefficient) {
  a.Cap[c] = H;
  a.Csource[c] = H * v;
}
// The same added onto what the cell holds: Cap += H, Csource += H v.
inline void addImposedValue(UnstructuredArrays& a, int c, double v, double H = ImposedCoefficient) {
  a.Cap[c] += H;
  a.Csource[c] += H * v;
}

// The six neighbour coefficients of cell c (and the six second-neighbour
// ones when `second`), summed as the centre coefficient takes them.
inline double neighbourCoefficientSum(const UnstructuredArrays& a, int c, bool second) {
  double s = a.Cae[c] + a.Caw[c] + a.Can[c] + a.Cas[c] + a.Cat[c] + a.Cab[c];
  if (second) s += a.Caee[c] + a.Caww[c] + a.Cann[c] + a.Cass[c] + a.Catt[c] + a.Cabb[c];
  return s;
}

// Under-relaxation of cell c with factor α, φ the present value of the
// cell: Cap ← Cap / α, then Csource ← Csource + (1 − α) Cap φ with the
// relaxed Cap. A factor of 0 (or below) is the limit of that rule: the cell
// keeps its present value.
inline void relaxCell(UnstructuredArrays& a, int c, double alpha, double phi) {
  if (!(alpha > 0.0)) return imposeValue(a, c, phi);
  a.Cap[c] = a.Cap[c] / alpha;
  a.Csource[c] += (1.0 - alpha) * a.Cap[c] * phi;
}
// The velocity equations' form: Cap multiplied by the stored 1/α.
inline void relaxCellByInverse(UnstructuredArrays& a, int c, double alpha, double inverse, double phi) {
  if (!(alpha > 0.0)) return imposeValue(a, c, phi);
  a.Cap[c] = a.Cap[c] * inverse;
  a.Csource[c] += (1.0 - alpha) * a.Cap[c] * phi;
}

}  // namespace nivra
