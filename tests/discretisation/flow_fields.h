#pragma once
// Fields and measures the discretisation tests put on the generated box
// channel: structured positions of the cells, net outflows, and the piece
// scheme of the parallel regions.
#include <cmath>

#include "model/model.h"

namespace nivra::test {

// The structured position of cell c: column (i, j) counted from the box
// corner and level k counted from the bed, all from 0.
struct CellPosition {
  int i, j, k;
};
inline CellPosition cellPosition(const Model& m, int c, double dx = 1.0, double dy = 1.0) {
  int k = 0;
  for (int b = m.Ccellb[c]; b > 0; b = m.Ccellb[b]) ++k;
  return {static_cast<int>(std::floor(m.Cxcenter[c] / dx)), static_cast<int>(std::floor(m.Cycenter[c] / dy)), k};
}

// The six surfaces of cell c, by direction code 1..6.
inline int surfaceOf(const Model& m, int c, int d) { return m.mesh.surf[d][c]; }

// Net mass outflow of cell c through its faces (kg/s).
inline double netOutflow(const Model& m, int c) {
  double out = 0.0;
  for (int d = 1; d <= 6; ++d) {
    const int s = surfaceOf(m, c, d);
    if (s <= 0) continue;
    out += m.Fcell1[s] == c ? m.Fflux[s] : -m.Fflux[s];
  }
  return out;
}

// Every face of cell c lies between two cells.
inline bool interiorCell(const Model& m, int c) {
  for (int d = 1; d <= 6; ++d) {
    const int s = surfaceOf(m, c, d);
    if (s <= 0 || m.Fcell1[s] <= 0 || m.Fcell2[s] <= 0) return false;
  }
  return true;
}

// Runs fn(first, last) on the P pieces of first..last in an OpenMP team the
// way the parallel regions split a range: pieces of (last - first + 1) / P,
// the last one taking the remainder.
template <class Fn>
void inPieces(int first, int last, int P, Fn&& fn) {
  const int n = (last - first + 1) / P;
#pragma omp parallel for schedule(static) num_threads(P)
  for (int k = 1; k <= P; ++k) fn(first + (k - 1) * n, k == P ? last : first + k * n - 1);
}

}  // namespace nivra::test
